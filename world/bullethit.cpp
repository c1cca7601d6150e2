/*
 * Computes the geometry and effects of a bullet hit on a sphere. Callers first get the hit point
 * from BulletEntryPoint, derive the normal from it, and then pass both the hit and the relative
 * velocity on to the sound and spark helpers. Nothing here changes the bullet or the body; only
 * the spark container is written to.
 */
#include "world/bullethit.h"

#include "utils/colorramp.h"
#include "utils/intersect.h"

namespace {

constexpr int kHitSparks = 40;
constexpr int32_t kHitSparkLifetime = 600;
constexpr float kMaxBlipSpeed = 80.0f;

}  // namespace

math3::Vec3<float> Reflect(const math3::Vec3<float>& w, const math3::Vec3<float>& n) {
  // With w = (0, 0, -10) and n = (0, 0, 1) the result is (0, 0, 10). A normal that is not of unit
  // length would distort the speed.
  return w - n * (2 * Dot(w, n));
}

math3::Vec3<float> BulletEntryPoint(const Bullets::Bullet& bullet, const math3::Vec3<double>& centre,
                                    float radius) {
  const math3::Vec3<double> from(bullet.old_pos), to(bullet.pos);
  const math3::Vec3<double> u = (to - from).SafeNormalized();
  double entry = 0, exit = 0;
  RaySphereIntersect(from - centre, u, entry, exit, radius);
  return math3::Vec3<float>(from + u * entry);
}

math3::Vec3<float> BlipVelocity(const math3::Vec3<float>& w, const math3::Vec3<float>& normal) {
  // A w of length 1000 gives 100, which is then cut to 80 with its direction kept.
  math3::Vec3<float> q = Reflect(w, normal) * 0.1f;
  const float length = q.Length();
  if (length > kMaxBlipSpeed) q *= kMaxBlipSpeed / length;
  return q;
}

void AddHitSparks(Sparks& sparks, const Bullets::Bullet& bullet, const math3::Vec3<double>& centre,
                  const math3::Vec3<float>& hit_point, const math3::Vec3<float>& w) {
  const math3::Vec3<float> c(centre);
  for (int i = 0; i < kHitSparks; ++i) {
    // Dividing by one less than the count makes f reach both ends of the path: 0 for the first
    // spark, 1 for the last.
    const float f = static_cast<float>(i) / (kHitSparks - 1);
    const math3::Vec3<float> p = bullet.old_pos + (bullet.pos - bullet.old_pos) * f;
    const math3::Vec3<float> m = (p - c).SafeNormalized();
    math3::Vec3<float> v = Reflect(w, m) * 0.5f;
    if (i % 2 == 0) v = -v;
    // v has half the length of w, so a w of 200 gives 5 * 10000 + 50000 = 100000 here.
    const math3::Color<float> k = BlackbodyColor(5 * Dot(v, v) + 50000);
    const math3::Color<float> ramp = ColorRamp(f);
    sparks.Add(hit_point, v, {k.r * ramp.r, k.g * ramp.g, k.b * ramp.b}, kHitSparkLifetime);
  }
}

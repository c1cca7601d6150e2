/*
 * Gives the bot classes their common drawing, hit effects and turning arithmetic. For steering,
 * TurnOnto uses TransposeTimes to bring world vectors into the object's frame and describes the
 * turn needed, while StepTurnServos converts servo accelerations into a new angular velocity.
 * Nothing is stored here between calls: the servos, generator and world that change belong to the
 * caller.
 */
#include "bots/objectpattern.h"

#include <GL/glew.h>

#include <cmath>

#include "audio/soundbuffers.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scripthooks.h"
#include "utils/colorramp.h"
#include "world/bullethit.h"
#include "world/gameobject.h"
#include "world/objectview.h"
#include "world/soundobject.h"
#include "world/world.h"

math3::Vec3<double> InterpolatedPosition(const GameObject& object, const ObjectView& view) {
  // Weight 0 gives the old position, 1 the current one and 0.5 the midpoint.
  return object.old_pos + (object.pos - object.old_pos) * view.interp_weight;
}

void DrawHUDMarker(ObjectView& view, const GameObject& object, const std::string& box_image,
                   const math3::Color<float>& colour, float size) {
  view.DrawHUDBox(InterpolatedPosition(object, view), box_image, {0, 0, 0}, colour, "", size, 1.0f);
}

void BotHitEffects(World* world, const Bullets::Bullet& bullet, const math3::Vec3<double>& centre,
                   const math3::Vec3<float>& hit, const math3::Vec3<float>& normal,
                   const math3::Vec3<float>& rel, float health, const math3::Vec3<float>& bot_vel) {
  constexpr int kSparks = 60;
  constexpr int32_t kSparkLifetime = 600;
  // The script hook goes first, and the blip is added only when it returns false. The last
  // argument rises as health falls: 3 at health 95, 30 at health 5.
  if (!CallSoundOnChaserHit(*GetCoreLua(), health, hit, bot_vel, bullet.vel))
    AddEffectSound(world, hit, GetBlipSoundBuffer(), GetBlipSoundSeconds(), BlipVelocity(rel, normal),
                   3.0 / 70.0, 0.05f, 300 / (health + 5));
  const math3::Vec3<float> c(centre);
  for (int i = 0; i < kSparks; ++i) {
    const float f = static_cast<float>(i) / (kSparks - 1);
    const math3::Vec3<float> p = bullet.old_pos + (bullet.pos - bullet.old_pos) * f;
    math3::Vec3<float> v = Reflect(rel, (p - c).SafeNormalized()) * 0.17f;
    if (i % 2 == 0) v = -v;
    const math3::Color<float> k = BlackbodyColor(5 * Dot(v, v) + 60000);
    const math3::Color<float> ramp = ColorRamp(f);
    world->sparks->Add(hit, v, {k.r * ramp.r, k.g * ramp.g, k.b * ramp.b}, kSparkLifetime);
  }
}

math3::Vec3<float> TransposeTimes(const math3::Matrix3<float>& m, const math3::Vec3<float>& v) {
  // Each component is the dot product of v with one column of m, whose elements are stored row by
  // row.
  return {m.m[0] * v.x + m.m[3] * v.y + m.m[6] * v.z, m.m[1] * v.x + m.m[4] * v.y + m.m[7] * v.z,
          m.m[2] * v.x + m.m[5] * v.y + m.m[8] * v.z};
}

NoseTurn TurnOnto(const math3::Matrix3<float>& m, const math3::Vec3<float>& nose,
                  const math3::Vec3<float>& direction, const math3::Vec3<float>& angular_vel) {
  using Vec3f = math3::Vec3<float>;
  const Vec3f d = TransposeTimes(m, direction).SafeNormalized();
  NoseTurn t;
  t.w = TransposeTimes(m, angular_vel);
  const Vec3f fn = nose.SafeNormalized();
  // The vector halfway between nose and target, so the angle from fn to h is half the turn. For a
  // 90 degree turn, sine and cosine are both 0.707, atan2 gives 45 degrees, and doubling restores
  // 90.
  const Vec3f h = (fn + d).SafeNormalized();
  const Vec3f axis = Cross(fn, h);
  const float c = Dot(fn, h);
  // The small term keeps the division finite when the nose is already on target; n is then zero
  // instead of a unit vector.
  t.n = axis / std::sqrt(Dot(axis, axis) + 1e-10f);
  t.angle = 2 * std::atan2(axis.Length(), c);
  // Near ±1 the axis is almost the y axis and the roll is taken as 0, which also keeps a value
  // rounded past 1 out of asin.
  t.roll_error = std::fabs(t.n.y) < 0.99999f ? std::asin(t.n.y) : 0.0f;
  t.sign = Sign(t.n.x);
  return t;
}

void SetServoLimits(Servo& servo, float velocity, float acceleration, float jerk, float lookahead) {
  servo.velocity.min = -velocity;
  servo.velocity.max = velocity;
  servo.acceleration.min = -acceleration;
  servo.acceleration.max = acceleration;
  servo.jerk.min = -jerk;
  servo.jerk.max = jerk;
  servo.lookahead = lookahead;
}

math3::Vec3<float> StepTurnServos(Servo& roll, Servo& pitch, Servo& yaw, const math3::Vec3<float>& w,
                                  float sg, double dt) {
  const float step = static_cast<float>(dt);
  // The servos must be updated first, because the return line reads the accelerations they have
  // just computed.
  roll.Update(step);
  pitch.Update(step);
  yaw.Update(step);
  return {w.x + pitch.acceleration.value * step, w.y + yaw.acceleration.value * step,
          w.z + sg * roll.acceleration.value * step};
}

float Sign(float x) {
  // Zero and NaN fail both comparisons and give 0.
  return static_cast<float>((x > 0) - (x < 0));
}

double UnitDraw(MT19937& random) {
  return random() / 4294967295.0;
}

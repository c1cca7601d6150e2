/*
 * Bends and speeds up bullets near the ring, and draws it as shader-animated points. A bullet
 * reaches TreatBullet by one of two routes chosen by use_coldet: TestCollision in the collision
 * pass, or the scan of the player's bullets in Update. Update also refreshes the axis that
 * TreatBullet steers by and restores health, which bullets crossing the wrong way use up.
 */
#include "world/acceleratorsegment.h"

#include <GL/glew.h>

#include <cmath>

#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"
#include "utils/check.h"
#include "utils/colorramp.h"
#include "utils/rgbe.h"
#include "world/meshbuffers.h"
#include "world/objectview.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace {

using Vec3f = math3::Vec3<float>;

constexpr int32_t kBoostedLifetime = 1400;

}  // namespace

// Dividing by 2^32 scales a 32-bit draw to between 0 and 300; a draw of 2^31 gives 150.
AcceleratorSegment::AcceleratorSegment()
    : time_delta(static_cast<float>(SecondRandomGenerator()() * 300.0 / 4294967296.0)) {}

void AcceleratorSegment::TreatBullet(Bullets::Bullet& bullet, double dt) {
  const Vec3f r = bullet.pos - Vec3f(pos);
  const float q = Dot(r, r);
  const float outer2 = outer_radius * outer_radius;
  if (q >= outer2) return;
  const Vec3f v = bullet.vel;
  const float u = Dot(v, axis);
  if (u <= 0) {
    health = static_cast<float>(health - 0.12 * dt);
    return;
  }
  // Tested after the wear above, so a ring this worn still loses health but boosts nothing.
  if (health <= 0.1f) return;

  const float inner2 = inner_radius * inner_radius;
  const float damping = static_cast<float>(std::exp(-100 * dt));
  const Vec3f along = axis * u;
  const Vec3f side = v - along;
  const Vec3f off_axis = r - axis * Dot(r, axis);
  // Falls linearly in squared distance: with radii 1.5 and 3, q = 5.625 gives 3.375 / 6.75 = 0.5.
  const float weight = q < inner2 ? 1.0f : (outer2 - q) / (outer2 - inner2);
  const float pull = static_cast<float>(dt * 3333.3335) * weight;
  const float speed_before = v.Length();
  // off_axis points from the axis to the bullet, so subtracting it pulls inward. While axis has
  // unit length, both sideways terms are perpendicular to it, and the length divided by below is
  // at least u.
  Vec3f boosted = along + side * damping - off_axis * pull;
  // The turn keeps the speed; the push along the axis adds to it.
  boosted = boosted / boosted.Length() * speed_before;
  boosted += axis * static_cast<float>(5 * dt);

  bullet.vel = boosted;
  bullet.lifetime = kBoostedLifetime;
  const math3::Color<float> k = BlackbodyColor(speed_before * 500.00003f);
  bullet.color = PackColorRGBE({0.3f * 0.5f * k.r, 0.5f * k.g, 2.5f * 0.5f * k.b});
}

void AcceleratorSegment::Update(World* world, double dt) {
  old_pos = pos;
  old_orientation = orientation;
  const math3::Matrix3<float> m = math3::QuaternionToMatrix3(orientation);
  // The matrix's third column is local z in world space; it must be set before the scan, which
  // uses it.
  axis = {m(0, 2), m(1, 2), m(2, 2)};
  collision_radius = 3.0f;
  if (health > 0 && !use_coldet) {
    for (Bullets::Bullet& b : world->player_bullets->bullets) TreatBullet(b, dt);
  }
  health = health >= 1 ? 1.0f : static_cast<float>(health + 0.1 * dt);
}

void AcceleratorSegment::AddToCollisionDetector(World* world, CollisionDetector* detector) {
  if (use_coldet && health > 0) GameObject::AddToCollisionDetector(world, detector);
}

bool AcceleratorSegment::TestCollision(Bullets::Bullet* bullet, int) {
  VCHECK(bullet != nullptr, "bullet");
  const Vec3f r = bullet->pos - Vec3f(pos);
  if (Dot(r, r) >= outer_radius * outer_radius) return false;
  TreatBullet(*bullet, GetWorld()->dt);
  // True for a bullet within reach even when TreatBullet left its velocity alone.
  return true;
}

void AcceleratorSegment::Draw3D(ObjectView* drawer) {
  if (health < 0) return;
  ProgramObject* program = GetAccelRingShader();
  if (!program->IsOk()) return;
  glPushMatrix();
  MultMatrixPosOri(GetDrawPose(drawer));
  glScalef(scale, scale, scale);
  glUseProgram(program->id);
  glUniform1f(glGetUniformLocation(program->id, "brightness"),
              static_cast<float>(health * scale * scale * drawer->point_brightness * brightness));
  glUniform1f(glGetUniformLocation(program->id, "t"),
              static_cast<float>(speed * (static_cast<double>(drawer->step_clock) * 0.000001 + time_delta)));
  GLColorRGBE(BlackbodyColor(50000));
  DrawGlobePoints();
  glPopMatrix();
}

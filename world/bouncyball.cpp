/*
 * Runs a ball that handles bullet hits by itself. Each Update sweeps the player's bullets against
 * the ball, lets Absorb turn every hit into push, sound, sparks and heat, and removes those
 * bullets. Only then does it cool, move and slow the ball, so all hits of a step are tested
 * against the same position. Drawing blends old_pos and pos, which is why both are kept.
 */
#include "world/bouncyball.h"

#include <GL/glew.h>

#include <cmath>

#include "audio/soundbuffers.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"
#include "utils/colorramp.h"
#include "utils/intersect.h"
#include "world/bullethit.h"
#include "world/meshbuffers.h"
#include "world/objectview.h"
#include "world/soundobject.h"
#include "world/world.h"

namespace {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

}  // namespace

void BouncyBall::Update(World* world, double dt) {
  old_pos = pos;
  old_orientation = orientation;
  std::vector<Bullets::Bullet>& bullets = world->player_bullets->bullets;
  for (size_t i = 0; i < bullets.size();) {
    const Bullets::Bullet& b = bullets[i];
    if (!SphereSegmentIntersect(pos, Vec3d(b.old_pos), Vec3d(b.pos), radius)) {
      ++i;
      continue;
    }
    // b refers to slot i, so it must be used before the slot is overwritten below.
    Absorb(world, b);
    // The last record moves into the hole and is tested in its turn.
    bullets[i] = bullets.back();
    bullets.pop_back();
  }
  // The excess over min_temperature decays exponentially, whatever the step length: 6000 with a
  // minimum of 3000 is about 4104 after one second.
  temperature = static_cast<float>(std::exp(-dt) * (temperature - min_temperature) + min_temperature);
  pos += Vec3d(vel) * dt;
  collision_radius = radius;
  vel *= static_cast<float>(std::exp(-0.1 * dt));
}

void BouncyBall::Absorb(World* world, const Bullets::Bullet& bullet) {
  const Vec3f w = bullet.vel - vel;
  const Vec3f hit = BulletEntryPoint(bullet, pos, radius);
  // The hit point lies on the surface, so dividing by the radius gives a unit normal.
  const Vec3f normal = (hit - Vec3f(pos)) / radius;
  // An incoming bullet has a negative dot product, so the push points into the ball: 500 units per
  // second head-on adds 0.4 of speed.
  vel += normal * (0.0008f * Dot(w, normal));
  AddEffectSound(world, hit, GetBlipSoundBuffer(), GetBlipSoundSeconds(), BlipVelocity(w, normal), 1.0 / 70.0,
                 0.5f, temperature / min_temperature + 1);
  AddHitSparks(*world->sparks, bullet, pos, hit, w);
  // Heat comes last, so the sound above uses the temperature before this hit. A relative speed of
  // 600 adds about 500.
  temperature += w.Length() * 0.8333334f;
}

void BouncyBall::Draw3D(ObjectView* drawer) {
  const Vec3d x = old_pos + (pos - old_pos) * drawer->interp_weight;
  if (!drawer->SphereInFrustum(math3::Vec3<float>(x), radius)) return;
  ProgramObject* program = GetTestShader();
  if (!program->IsOk()) return;
  glUseProgram(program->id);
  glPushMatrix();
  MultMatrixPosOri(GetDrawPose(drawer));
  glScalef(radius, radius, radius);
  GLColorRGBE(BlackbodyColor(temperature) * 20.0f);
  DrawGlobePoints();
  glPopMatrix();
}

void BouncyBall::DrawHUD(ObjectView* drawer, bool flag) {
  if (flag)
    glColor3f(0, 0, 1);
  else
    glColor3f(0, 1, 1);
  const Vec3d x = old_pos + (pos - old_pos) * drawer->interp_weight;
  drawer->DrawHUDText(x, GetHUDLabel(), "", {0, 0, 0}, false, 0, 32, true, {1, 1, 1}, false);
}

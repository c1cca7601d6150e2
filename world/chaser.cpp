/*
 * Flies an enemy that heads for where the player is going to be, fires aimed bursts and releases
 * short-lived copies of itself. Update drives it in a fixed order: expiry, death, shockwaves,
 * steering, movement, firing, spawning and orientation. Bullet hits come in separately through
 * TestCollision, which only lowers health; the death effects wait until an Update finds it below
 * 0. Lua hooks can replace the death effects and the hit sound. The shooting flag set by Fire
 * feeds both the HUD colour and the sound priority.
 */
#include "world/chaser.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/soundbuffers.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/pushedmatrix.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scripthooks.h"
#include "settings/settings.h"
#include "utils/check.h"
#include "utils/colorramp.h"
#include "utils/intersect.h"
#include "utils/log.h"
#include "utils/rgbe.h"
#include "world/bullethit.h"
#include "world/meshbuffers.h"
#include "world/objectview.h"
#include "world/pointbudget.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;
using Quatf = math3::Quaternion<float>;

constexpr int32_t kChaserMagazine = 60;
constexpr int32_t kChaserBulletLifetime = 350;
// The square of 30 units, compared with squared distances to avoid a root.
constexpr float kChaserShockwaveRange2 = 900.0f;

const uint32_t kChaserBulletColor = PackColorRGBE(BlackbodyColor(30000));

// Bullet speed by difficulty; 0 means the chaser cannot fire.
float ChaserBulletSpeed(int difficulty) {
  // Difficulties 1 to 3 give 5, 10 and 15; 4 jumps to 30.
  return difficulty == 4 ? 30.0f : 5.0f * static_cast<float>(difficulty);
}

}  // namespace

// Toughness is drawn at random for each chaser. The constructor also reads the world's clock, so
// the world must exist before any chaser is made.
Chaser::Chaser() : health(static_cast<float>(UniformDraw(FirstRandomGenerator()) * 300)) {
  faction = -1;
  al_buffer = GetEngineSoundBuffer();
  sound_flags = 1;  // looping
  sound_gain = 0.2f;
  playback_start = GetWorld()->time;
}

void Chaser::Update(World* world, double dt) {
  lifetime = static_cast<float>(lifetime - dt);
  // Running out of time is a silent end: it returns before the hooks, the score and the explosion.
  if (lifetime < 0) {
    alive = false;
    return;
  }
  old_pos = pos;
  old_orientation = orientation;

  if (health < 0) {
    alive = false;
    LuaMachine& lua = *GetCoreLua();
    // The hook runs first and can take over the whole aftermath, yet the kill is scored either
    // way.
    const bool handled = CallOnDeath(lua, kChaserDeathHooks, pos, vel);
    if (lifetime > 0) world->player->score_keeper.AddEvent(kScoreEnemiesShot, 1);
    if (handled) return;
    if (LeaveExplosionOrPod(world)) VLOG("kaboom");
    if (CallSoundOnDeath(lua, kChaserDeathHooks, pos, vel)) return;
    AddEffectSound(world, Vec3f(pos), GetClickSoundBuffer(), GetClickSoundSeconds(), vel, 20.0 / 70.0, 2.5f,
                   static_cast<float>(0.5 + UniformDraw(FirstRandomGenerator())));
    VLOG("kaboom");
    return;
  }

  const FlightView& view = world->player->flight_view;
  const Vec3f target(view.current.position), target_vel(view.velocity);
  if (shockwave_damage_scale > 0) TakeShockwaves(world, dt);
  Pursue(target, target_vel, dt);
  // Cleared each step because Fire returns early in several cases and sets it only for a bullet
  // actually fired.
  shooting = false;
  // Moving before firing makes bullets start from the chaser's new position.
  pos += Vec3d(vel) * dt;
  Fire(world, target, target_vel, dt);
  Spawn(world, dt);
  Orient();

  UpdateSoundPriority(world);
  collision_radius = size;
}

// Damage falls with the square of the distance: 10 units away (s = 100) it is 9 times
// shockwave_damage_scale, near 30 units about 1 times.
void Chaser::TakeShockwaves(World* world, double dt) {
  const Vec3f here(pos);
  for (const Explosions::Explosion& e : world->explosions->explosions) {
    const Vec3f d = here - e.pos;
    const float s = Dot(d, d);
    const float front = static_cast<float>(e.radius + dt);
    // Only the front passing over the chaser in this step, within 30 units.
    if (s > e.radius * e.radius && s < front * front && s < kChaserShockwaveRange2)
      health += shockwave_damage_scale * -kChaserShockwaveRange2 / s;
  }
}

void Chaser::Pursue(const Vec3f& target, const Vec3f& target_vel, double dt) {
  const Vec3f here(pos);
  const double t =
      std::max(0.0, RaySphereHitFraction(Vec3d(here), Vec3d(target), Vec3d(target_vel), max_speed));
  const Vec3f aim = target + target_vel * static_cast<float>(t);
  const Vec3f wanted = (aim - here).SafeNormalized() * max_speed;
  const float step = static_cast<float>(acceleration * dt);
  const float s0 = vel.Length();
  // The velocity changes by a limited step towards the wanted one, so the chaser swings round in
  // curves rather than turning at once.
  vel += (wanted - vel).SafeNormalized() * step;
  const float s1 = vel.Length();
  // With max_speed 20, step 0.1 and an old speed of 30, the new speed becomes 29.9: excess speed
  // bleeds off gradually. From rest s1 is no more than step, so the division by s0 is not reached
  // with s0 = 0.
  if (s1 > max_speed + step)
    vel *= (1 - step / s0) * (s0 / s1);  // an overspeed falls by one step's acceleration
  else if (s1 > max_speed)
    vel *= max_speed / s1;
}

void Chaser::Fire(World* world, const Vec3f& target, const Vec3f& target_vel, double dt) {
  // An empty magazine waits for the timer to reach 0.5 and is then refilled with the timer back at
  // 1, so later reloads take half a second. The refilling step itself fires nothing.
  if (bullet_counter < 1) {
    reload_timer = static_cast<float>(reload_timer - dt);
    if (reload_timer <= 0.5f) {
      bullet_counter = kChaserMagazine;
      reload_timer = 1.0f;
    }
    return;
  }
  const float k = ChaserBulletSpeed(game_difficulty.Get());
  // No bullet speed, no firing solution.
  if (!(k > 0)) return;
  const Vec3f here(pos);
  // Bullets inherit the chaser's velocity, so aiming uses the target's motion relative to the
  // chaser.
  const Vec3f w = target_vel - vel;
  // The lead is shortened by the time a bullet needs for two sizes: 0.2 seconds at size 1 and
  // speed 10.
  const double t = RaySphereHitFraction(Vec3d(here), Vec3d(target), Vec3d(w), k) - 2 * size / k;
  // Written as a negated range so that a NaN time is refused too.
  if (!(t > 0 && t < 5)) return;
  const Vec3f aim = target + w * static_cast<float>(t);
  Bullets::Bullet b;
  b.pos = b.old_pos = here;
  b.vel = (aim - here).SafeNormalized() * k + vel;
  b.color = kChaserBulletColor;
  b.lifetime = kChaserBulletLifetime;
  // The owner id is what keeps TestCollision from counting the chaser's own bullets as hits.
  b.owner = id;
  b.power = 1.0f;
  world->enemy_bullets->bullets.push_back(b);
  --bullet_counter;
  shooting = true;
}

void Chaser::Spawn(World* world, double dt) {
  if (spawn_countdown >= 0) {
    spawn_countdown = static_cast<float>(spawn_countdown - dt);
    return;
  }
  spawn_countdown = spawn_interval;
  StrongPtr<Chaser> copy = new Chaser();
  const Vec3f u = vel.SafeNormalized();
  // The copy starts one size ahead along the flight path and, by the next line, flies 10 units per
  // second faster, so it pulls away from its parent.
  copy->pos = copy->old_pos = pos + Vec3d(u * size);
  copy->vel = u * 10.0f + vel;
  copy->acceleration = 10;
  copy->reload_timer = 0;
  // Fragile on purpose of the damage rule in TestCollision: one hit at a relative speed above 60
  // takes health 1 below 0.
  copy->health = 1;
  copy->max_speed = 20;
  copy->shockwave_damage_scale = 0;
  // Four seconds of life, the last two of which Draw3D uses to fade it out.
  copy->lifetime = 4;
  world->objects->Add(copy);
}

// Turns the body so that its axis points along the velocity. The half-way vector h between axis
// and flight direction yields the quaternion directly: the dot product is the cosine of half the
// angle and the cross product has its sine as length. For a turn of 90 degrees both are about
// 0.707.
void Chaser::Orient() {
  const float speed = vel.Length();
  const Vec3f axis = shape ? shape->colour_drift : Vec3f(0, 0, -1);
  const Vec3f a = (math3::QuaternionToMatrix3(orientation) * axis).SafeNormalized();
  const Vec3f sum = (speed > 0 ? vel / speed : Vec3f()) + a;
  // At rest, or flying straight against the axis, there is no half-way direction to turn through.
  if (!(speed > 0) || !(Dot(sum, sum) > 0)) return;
  const Vec3f h = sum.Normalized();
  const Vec3f c = Cross(a, h);
  // Renormalising each step stops rounding errors from building up in the orientation.
  orientation = Normalized(Multiply({Dot(a, h), c.x, c.y, c.z}, orientation));
}

// Returns true only when fireworks were set off. The pod becomes rarer with difficulty: for draws
// uniform between 0 and 1, the chance is 0.3 / 1.0 = 30% at difficulty 1 and 0.3 / 1.3, about 23%,
// at 4.
bool Chaser::LeaveExplosionOrPod(World* world) {
  MT19937& random = FirstRandomGenerator();
  const Vec3f here(pos);
  const double d = game_difficulty.Get();
  if ((0.9 + 0.1 * d) * UniformDraw(random) >= 0.3) {
    world->Explosion(here, 1000, 1.0f, 1.0f);
    return false;
  }
  world->SpawnBonusPod(pos);
  if (visual_fancy_explosions.Get() == 0) {
    world->Explosion(here, 1000, 1.0f, 1.0f);
    return false;
  }
  world->Fireworks(here, {0, 0, 0});
  AddEffectSound(world, here, "$$data/spawn1.wav", vel, 10.0, 2.5f,
                 static_cast<float>(0.5 + UniformDraw(random)));
  return true;
}

bool Chaser::TestCollision(Bullets::Bullet* bullet, int) {
  VCHECK(bullet != nullptr, "bullet");
  // A bullet already spent on another body in this step has a lifetime of -1 and must not hit
  // twice.
  if (bullet->owner == id || bullet->lifetime <= 0) return false;
  if (!SphereSegmentIntersect(pos, Vec3d(bullet->old_pos), Vec3d(bullet->pos), size)) return false;

  World* world = GetWorld();
  const Vec3f w = bullet->vel - vel;
  const Vec3f hit = BulletEntryPoint(*bullet, pos, size);
  const Vec3f normal = (hit - Vec3f(pos)).SafeNormalized();
  // Health is still the value before this hit. The last sound argument rises as the chaser
  // weakens: 1 at health 295, 10 at health 25.
  if (!CallSoundOnChaserHit(*GetCoreLua(), health, hit, vel, bullet->vel))
    AddEffectSound(world, hit, GetBlipSoundBuffer(), GetBlipSoundSeconds(), BlipVelocity(w, normal),
                   3.0 / 70.0, 0.2f, 300 / (5 + health));
  AddHitSparks(*world->sparks, *bullet, pos, hit, w);
  // Marks the bullet as spent without removing it, since removal would reorder the array while ids
  // are in use; the next Advance drops it.
  bullet->lifetime = -1;
  // A relative speed of 120 costs 2 health.
  health -= w.Length() / 60;
  return true;
}

void Chaser::Draw3D(ObjectView* drawer) {
  const Vec3d x = old_pos + (pos - old_pos) * drawer->interp_weight;
  // Four sizes, because the shape is drawn at four times the body's scale.
  if (!drawer->SphereInFrustum(math3::Vec3<float>(x), 4 * size)) return;
  const Vec3d e = x - GetWorld()->player->flight_view.current.position;
  const int n = PointBudget(5, drawer->viewport_width, drawer->field_of_view, size, Dot(e, e));
  // Full brightness until two seconds remain, then linear: 0.5 with one second left.
  const float fade = lifetime > 2 ? 1.0f : lifetime / 2;
  const float size2 = size * size;

  PushedMatrix body;
  MultMatrixPosOri(GetDrawPose(drawer));
  glScalef(size, size, size);
  if (!shape) {
    ProgramObject* program = GetTestShader();
    if (!program->IsOk()) return;
    glUseProgram(program->id);
    GLColorRGBE(math3::Color<float>(1, 0.2f, 0.1f) * (fade * 100 * size2));
    DrawGlobePoints();
    return;
  }
  ProgramObject* program = GetTestAutocolorShader();
  if (!program->IsOk()) return;
  glUseProgram(program->id);
  const double clock = static_cast<double>(drawer->step_clock) * 0.000001;
  float colour[16];
  // Worked on as a copy, so the doubling and the drift below do not accumulate in the shared
  // shape.
  for (int i = 0; i < 16; ++i) colour[i] = shape->colour_matrix[i];
  colour[0] *= 2;
  colour[5] *= 2;
  colour[10] *= 2;
  const Vec3f drift = shape->colour_drift * static_cast<float>(clock);
  // Elements 12 to 14 are the translation of a column-major matrix, so the colours slide steadily
  // with the clock.
  colour[12] += drift.x;
  colour[13] += drift.y;
  colour[14] += drift.z;
  const GLint brightness = glGetUniformLocation(program->id, "brightness");
  glUniformMatrix4fv(glGetUniformLocation(program->id, "color_matrix"), 1, GL_FALSE, colour);
  GLColorRGBE(math3::Color<float>(3, 0.6f, 0.3f) * size2);
  glUniform1f(brightness, static_cast<float>(size2 * 3 * fade * drawer->point_brightness));
  DrawGlobePoints();
  // Dividing by the point count keeps the total light about equal when the budget changes: twice
  // the points, each half as bright.
  glUniform1f(brightness, static_cast<float>(48000 * drawer->point_brightness * size2 * fade / n));
  glScalef(4, 4, 4);
  shape->Draw(n);
}

void Chaser::DrawHUD(ObjectView* drawer, bool flag) {
  // A chaser that fired in its last step stands out at full brightness; otherwise its label is
  // dimmed to a fifth.
  const float b = shooting ? 1.0f : 0.2f;
  if (flag)
    glColor3f(b, 0, 0);
  else
    glColor3f(b, b, 0);
  const Vec3d x = old_pos + (pos - old_pos) * drawer->interp_weight;
  drawer->DrawHUDText(x, GetHUDLabel(), "", {0, 0, 0}, false, 0, 32, true, {1, 1, 1}, false);
}

void Chaser::UpdateSoundPriority(const World* world) {
  if (shooting && world->player) {
    // While shooting, the priority falls with the squared distance: a gain of 0.2 at 10 units
    // gives 0.002. A silent gun gives -1, below any shooting chaser with a positive gain.
    const Vec3d d = pos - world->player->pos;
    // On the player (distance 0) the priority is the largest float rather than infinite.
    sound_priority = static_cast<float>(
        std::min(sound_gain / Dot(d, d), static_cast<double>(std::numeric_limits<float>::max())));
  } else {
    sound_priority = -1;
  }
}

/*
 * Steers a creature after the player, rewards the player for touching it and lets it be shot or
 * eaten. Update drives each step: contact, lifetime, death, shockwaves, then Steer. Bullets come
 * in through TestCollision and bites through OnEatenBy; both lower health and record last_hitter,
 * which OnDeath reads for the score. Draw3D generates the shape from seed_id, and Steer takes the
 * flight direction from that shape. Once alive is false, Update only counts down meetup_time.
 */
#include "bots/fighter.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "audio/soundbuffers.h"
#include "bots/objectpattern.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/pushedmatrix.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scripthooks.h"
#include "utils/intersect.h"
#include "utils/log.h"
#include "utils/pi.h"
#include "world/bullethit.h"
#include "world/meshbuffers.h"
#include "world/objectview.h"
#include "world/pointbudget.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

GAME_OBJECT_CLASS_VALUES(Fighter);

namespace {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;
using Mat3f = math3::Matrix3<float>;

constexpr float kMeetupInterval = 180.0f;
constexpr float kFuelOnMeetup = 20.0f;
// Squared: shockwaves reach 30 units.
constexpr float kFighterShockwaveRange2 = 900.0f;
constexpr float kBiteDamage = 0.2f;

ProgramObject* GetWiggleShader() {
  return GetShaderProgram("$$data/wiggle1_v.glsl", "$$data/test_f.glsl", "");
}

void SetFighterUniform(const ProgramObject* program, const char* name, double value) {
  glUniform1f(glGetUniformLocation(program->id, name), static_cast<float>(value));
}

}  // namespace

Fighter::Fighter() {
  size = 0.75f * size;
  // Speed and seed come from the same generator in this order; swapping the draws would change
  // both. A unit draw of 0.5 leaves the speed as it was.
  MT19937& random = FirstRandomGenerator();
  max_speed = static_cast<float>(max_speed * (0.95 + 0.1 * UnitDraw(random)));
  health = 100;
  // Keeps the shockwave loop in Update switched off unless this is raised later.
  shockwave_damage_scale = 0;
  const uint32_t seeds = static_cast<uint32_t>(GetWorld()->shape_maker.seeds.size());
  seed_id = static_cast<int32_t>(UniformIndex(random, 100 * seeds));
  SetServoLimits(roll_servo, 0.2f, 0.05f, 0.25f, 0.35f);
  SetServoLimits(pitch_servo, 8, 0.05f, 0.25f, 0.35f);
  SetServoLimits(yaw_servo, 0.2f, 0.025f, 0.125f, 0.35f);
}

Fighter::~Fighter() {
  VLOG("Fighter::~Fighter()");
}

void Fighter::Update(World* world, double dt) {
  meetup_time = static_cast<float>(meetup_time - dt);
  if (!alive) return;
  if (world->player) MeetPlayer(world, dt);
  old_wiggle_time = wiggle_time;
  wiggle_time = static_cast<float>(wiggle_time + dt);
  lifetime = static_cast<float>(lifetime - dt);
  // Running out of lifetime bypasses OnDeath, so it brings no score, script hook, explosion or
  // sound.
  if (lifetime < 0) {
    alive = false;
    return;
  }
  old_pos = pos;
  old_orientation = orientation;
  if (health < 0) OnDeath(world);

  if (shockwave_damage_scale > 0) {
    const Vec3f here(pos);
    for (const Explosions::Explosion& e : world->explosions->explosions) {
      const Vec3f d = here - e.pos;
      const float q = Dot(d, d);
      // The front hits only in the step in which it passes. With radius 9 growing by 2, a fighter
      // at distance 10 is hit (81 < 100 < 121) and loses 900 / 100 = 9 times the scale.
      const float front = static_cast<float>(e.radius + e.growth * dt);
      if (e.radius * e.radius < q && q < front * front && q < kFighterShockwaveRange2)
        health += shockwave_damage_scale * -kFighterShockwaveRange2 / q;
    }
  }
  Steer(world, dt);
  shooting = false;
  sound_priority = -1;
  // Comes after Steer because it needs the new velocity: the size plus the distance flown in one
  // step.
  collision_radius = static_cast<float>(vel.Length() * dt + size);
}

// The caller makes sure there is a player. The score event comes at most once in 180 seconds, but
// fuel and healing apply in every step of contact. Player health below 1 rises by 1 a second and
// stops at 1; the fighter's own jumps to max_health.
void Fighter::MeetPlayer(World* world, double dt) {
  Player& player = *world->player;
  const Vec3d d = pos - player.pos;
  if (Dot(d, d) >= 4.0 * size * size) return;
  if (meetup_time <= 0) {
    player.score_keeper.AddEvent(kScoreGhostsMet, 1);
    meetup_time = kMeetupInterval;
  }
  float& fuel = player.bonus_time[Player::kFuel];
  fuel = std::max(fuel, kFuelOnMeetup);
  if (player.health < 1) player.health = std::min(1.0f, static_cast<float>(player.health + dt));
  health = std::max(health, max_health);
}

void Fighter::Steer(World* world, double dt) {
  // The shape is missing until Draw3D makes it, and until then the nose is -z.
  const Vec3f nose = shape ? shape->colour_drift : Vec3f(0, 0, -1);
  const Mat3f m = math3::QuaternionToMatrix3(orientation);
  vel = m * nose * max_speed;
  const Vec3f to_player = world->player ? Vec3f(world->player->flight_view.current.position - pos) : Vec3f();

  const float spin = angular_vel.Length();
  // The threshold prevents a division by zero. A quaternion takes half the angle: 2 radians per
  // second over 0.02 seconds gives half = 0.02, a turn of 0.04.
  if (spin * spin > 1e-20f && !locked) {
    const float half = static_cast<float>(spin * dt / 2);
    const Vec3f axis = angular_vel / spin * std::sin(half);
    orientation = Multiply({std::cos(half), axis.x, axis.y, axis.z}, orientation);
  }

  // The turn from the nose onto the player, in the fighter's own frame.
  const NoseTurn turn = TurnOnto(m, nose, to_player, angular_vel);
  const Vec3f& w = turn.w;
  const Vec3f& n = turn.n;
  const float angle = turn.angle, roll_error = turn.roll_error, sg = turn.sign;

  // When the x and y parts of n are small, together below about 0.32, the roll servo is given no
  // error.
  roll_servo.position.value = n.x * n.x + n.y * n.y >= 0.1f ? -roll_error : 0.0f;
  roll_servo.velocity.value = sg * w.z;
  pitch_servo.position.value = -angle * n.x;
  pitch_servo.velocity.value = w.x;
  yaw_servo.position.value = -angle * n.y;
  yaw_servo.velocity.value = w.y;
  // Reads the servo values set above. The result is in the fighter's own frame, so m takes it back
  // to world coordinates; it turns the fighter in the next step.
  const Vec3f turned = StepTurnServos(roll_servo, pitch_servo, yaw_servo, w, sg, dt);
  angular_vel = m * turned;
  orientation = Normalized(orientation);
  if (!locked) pos += Vec3d(vel) * dt;
}

bool Fighter::TestCollision(Bullets::Bullet* bullet, int) {
  if (!alive || bullet->owner == id || bullet->lifetime <= 0) return false;
  // Tests the bullet's whole path in this step, so a fast one cannot skip over the fighter.
  if (!SphereSegmentIntersect(pos, Vec3d(bullet->old_pos), Vec3d(bullet->pos), size)) return false;

  World* world = GetWorld();
  const Vec3f rel = bullet->vel - vel;
  const Vec3f hit = BulletEntryPoint(*bullet, pos, size);
  const Vec3f normal = (hit - Vec3f(pos)).SafeNormalized();
  // A script that returns true replaces the sound. Both use the health before this hit: 300 /
  // (health + 5) is 2.9 at 100 and 20 at 10.
  if (!CallSoundOnChaserHit(*GetCoreLua(), health, hit, vel, bullet->vel))
    AddEffectSound(world, hit, GetBlipSoundBuffer(), GetBlipSoundSeconds(), BlipVelocity(rel, normal),
                   3.0 / 70.0, 0.2f, 300 / (health + 5));
  AddHitSparks(*world->sparks, *bullet, pos, hit, rel);
  // Marks the bullet as spent, so the lifetime test at the top refuses it from now on.
  bullet->lifetime = -1;
  last_hitter = bullet->owner;
  // A relative speed of 300 costs 5 health.
  health -= rel.Length() / 60;
  if (health < 0) OnDeath(world);
  return true;
}

// A bite costs 0.2, so 100 health lasts about 500 bites. Death here clears alive directly instead
// of calling OnDeath: no explosion and no death hook. The first test keeps a finished meal from
// scoring twice.
void Fighter::OnEatenBy(GameObject* eater) {
  if (health < 0) return;
  World* world = GetWorld();
  last_hitter = eater->id;
  health -= kBiteDamage;
  AddEffectSound(world, Vec3f(pos), GetBlipSoundBuffer(), GetBlipSoundSeconds(), vel, 1.0 / 7.0, 0.001f,
                 std::exp(((10 + health) * 0.01f - 0.8f) * 4));
  wiggle_time = static_cast<float>(wiggle_time + world->dt);
  if (alive && health < 0) {
    if (world->player) world->player->score_keeper.AddEvent(kScoreAlliesEaten, 1);
    alive = false;
  }
}

void Fighter::OnDeath(World* world) {
  if (!alive) return;
  // Cleared before the hooks run, so a nested call returns at once.
  alive = false;
  // The player's bullets carry the player's own id, whichever id the level gave it.
  if (world->player && last_hitter == world->player->id)
    world->player->score_keeper.AddEvent(kScoreAlliesShot, 1);
  LuaMachine& lua = *GetCoreLua();
  // This hook can replace both explosion and sound, the later one just the sound. The score is
  // already counted by then.
  if (CallOnDeath(lua, kChaserDeathHooks, pos, vel)) return;
  const Vec3f here(pos);
  world->Explosion(here, 1000, 1, 1);
  if (CallSoundOnDeath(lua, kChaserDeathHooks, pos, vel)) return;
  AddEffectSound(world, here, GetClickSoundBuffer(), GetClickSoundSeconds(), vel, 2.0 / 7.0, 2.5f,
                 static_cast<float>(0.5 + UnitDraw(FirstRandomGenerator())));
  VLOG("kaboom");
}

void Fighter::Draw3D(ObjectView* drawer) {
  World* world = GetWorld();
  if (!shape) shape = world->shape_maker.GenShape(seed_id);
  const Vec3d p = InterpolatedPosition(*this, *drawer);
  // The radius matches the scale of 4 used for the shape below.
  if (!drawer->SphereInFrustum(Vec3f(p), 4 * size)) return;
  const Vec3d e = world->player ? p - world->player->flight_view.current.position : Vec3d();
  const float size2 = size * size;

  // Pops the matrix when it leaves scope, so the early returns below stay balanced.
  PushedMatrix body;
  MultMatrixPosOri(GetDrawPose(drawer));
  glScalef(size, size, size);
  // Points per mirrored half.
  const int n = PointBudget(5, drawer->viewport_width, drawer->field_of_view, size, Dot(e, e));
  if (shape) {
    ProgramObject* wiggle = GetWiggleShader();
    ProgramObject* autocolor = GetTestAutocolorShader();
    if (!wiggle->IsOk() || !autocolor->IsOk()) return;
    // The colours drift slowly with the game clock.
    const double clock = static_cast<double>(drawer->frame_time);
    // A copy, so that doubling and drift do not pile up in the shape from draw to draw.
    float colour[16];
    std::copy(shape->colour_matrix, shape->colour_matrix + 16, colour);
    colour[0] *= 2;
    colour[5] *= 2;
    colour[10] *= 2;
    colour[12] = static_cast<float>(colour[12] + 2e-7 * clock);
    colour[13] = static_cast<float>(colour[13] + 3e-7 * clock);
    colour[14] = static_cast<float>(colour[14] + 1e-6 * clock);

    glUseProgram(wiggle->id);
    glUniformMatrix4fv(glGetUniformLocation(wiggle->id, "color_matrix"), 1, GL_FALSE, colour);
    GLColorRGBE(math3::Color<float>(3, 0.6f, 0.3f) * size2);
    const double length = 6.0 * size;
    // The size cancels out, leaving about 4.19 for every fighter.
    SetFighterUniform(wiggle, "wiggle_freq", 4.0 * size * 2 * kPi / length);
    SetFighterUniform(wiggle, "wiggle_amplitude", wiggle_depth);
    SetFighterUniform(wiggle, "wiggle_phase", wiggle_time * max_speed * 6.911503987700356 / length);
    SetFighterUniform(wiggle, "turn", pitch_servo.velocity.value * -2.0 * (4.0 * size) / max_speed);
    // Dividing by n keeps the total light about the same when the point budget changes.
    SetFighterUniform(wiggle, "brightness", 48000 * drawer->point_brightness * size2 / n);
    {
      PushedMatrix mirrored;
      glScalef(4, 4, 4);
      shape->Draw(n);
      glScalef(-1, 1, 1);
      shape->Draw(n);
    }
    glUseProgram(autocolor->id);
    glUniformMatrix4fv(glGetUniformLocation(autocolor->id, "color_matrix"), 1, GL_FALSE, colour);
    SetFighterUniform(autocolor, "brightness", 3 * size2 * drawer->point_brightness);
  } else {
    ProgramObject* plain = GetTestShader();
    if (!plain->IsOk()) return;
    glUseProgram(plain->id);
    GLColorRGBE(math3::Color<float>(100, 20, 10) * size2);
  }
  DrawGlobePoints();
  glUseProgram(0);
}

void Fighter::DrawHUD(ObjectView* drawer, bool) {
  DrawHUDMarker(*drawer, *this, "$$data/neutral_hud_box.png", {0.04f, 0.1f, 0.24f}, 2.5f * size);
}

void RegisterFighter(GameObjectFactoryList* list) {
  GameObjectFactoryAbstract* f = RegisterGameObjectClass<Fighter>(list, "Fighter", "Chaser");
  ADD_DATA_MEMBER(f, Fighter, locked, "locked");
  // The shape itself is not registered. Draw3D makes it from seed_id only while it is missing, so
  // a later change of seed_id does not alter it.
  ADD_DATA_MEMBER(f, Fighter, seed_id, "seed_id");
  ADD_DATA_MEMBER(f, Fighter, angular_vel, "angular_vel");
  ADD_DATA_MEMBER(f, Fighter, bullet_brightness, "bullet_brightness");
  ADD_DATA_MEMBER(f, Fighter, wiggle_time, "wiggle_time");
  ADD_DATA_MEMBER(f, Fighter, old_wiggle_time, "old_wiggle_time");
  ADD_DATA_MEMBER(f, Fighter, wiggle_depth, "wiggle_depth");
  ADD_DATA_MEMBER(f, Fighter, max_health, "max_health");
  ADD_DATA_MEMBER(f, Fighter, meetup_time, "meetup_time");
}

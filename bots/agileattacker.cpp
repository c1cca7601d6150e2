/*
 * Simulates and draws a hostile bot. Each update copies the player's position and velocity, finds
 * the lead time for a bullet at the current difficulty's speed, then turns, fires, moves and lays
 * trail in that order, all from the attitude the step began with. The turn worked out in one step
 * is stored as angular_vel and rotates the bot in the next. Hits only lower health; the following
 * update sees a negative value and runs the death, which scripts can take over whole or just for
 * its sound.
 */
#include "bots/agileattacker.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/soundbuffers.h"
#include "bots/objectpattern.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scripthooks.h"
#include "settings/settings.h"
#include "utils/colorramp.h"
#include "utils/intersect.h"
#include "utils/log.h"
#include "utils/rgbe.h"
#include "world/bullethit.h"
#include "world/hashwords.h"
#include "world/meshbuffers.h"
#include "world/objectview.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

GAME_OBJECT_CLASS_VALUES(AgileAttacker);

namespace {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;
using Quatf = math3::Quaternion<float>;
using Mat3f = math3::Matrix3<float>;

constexpr float kAimAngle = 0.08726646259971647f;  // 5 degrees
constexpr int32_t kAttackerBulletLifetime = 490;
constexpr int kFireEvery = 6;
// Stored in x of the first remembered vertex to mean that no segment has been laid yet. It is
// tested for exact equality, so it must be stored unchanged.
constexpr float kNoTrailVertex = 1e20f;

const uint32_t kAttackerBulletColor = PackColorRGBE(BlackbodyColor(60000));

// The speed and acceleration limits of each state, by row.
struct AttackerStateLimits {
  // Pointers to members rather than values, so a limit changed on one bot takes effect at that
  // bot's next update.
  float AgileAttacker::*speed;
  float AgileAttacker::*acceleration;
};
const AttackerStateLimits kAttackerStateLimits[] = {
    {&AgileAttacker::state_attacking_speed_limit, &AgileAttacker::state_attacking_accel_limit},
};
// Taken from the table, so the clamp in Update widens when a row is added. With a single row,
// every state reads row 0.
constexpr int32_t kStateRows = sizeof(kAttackerStateLimits) / sizeof(kAttackerStateLimits[0]);

TrailVertex MakeTrailVertex(const Vec3f& p, uint32_t colour, float t) {
  TrailVertex v = {};
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
  v.colour = colour;
  v.vertex_t = t;
  return v;
}

}  // namespace

AgileAttacker::AgileAttacker() {
  size = 1;
  max_speed = 8;
  acceleration = 0.5f;
  shockwave_damage_scale = 0;
  MT19937& second = SecondRandomGenerator();
  do {
    // The mask gives 0 to 2047, and values above 2000 are drawn again, which leaves 0 to 2000
    // equally likely. The generator is shared, so the number of draws here also shifts what its
    // later users get.
    fire_phase = static_cast<int32_t>(second() & 0x7ff);
  } while (fire_phase > 2000);
  time_offset = static_cast<float>(FirstRandomGenerator()() * 150.0 / 4294967295.0);
  SetServoLimits(roll_servo, 20, 1, 3, 0.35f);
  SetServoLimits(pitch_servo, 8, 0.2f, 1, 0.3f);
  SetServoLimits(yaw_servo, 0.2f, 0.1f, 0.5f, 0.35f);
  last_trail_vertices[0].x = kNoTrailVertex;
}

void AgileAttacker::UpdateTarget(World* world) {
  target = world->player;
  if (!target) return;
  if (!target->alive) {
    target = nullptr;
    aimed = false;
    return;
  }
  // Fly works from these copies and does not look at target, so it needs no null test when the
  // player is gone.
  target_pos = Vec3f(target->pos);
  target_vel = target->vel;
}

void AgileAttacker::Update(World* world, double dt) {
  UpdateTarget(world);
  old_pos = pos;
  old_orientation = orientation;
  // Health of exactly 0 still lives.
  if (health < 0) {
    OnDeath(world);
    return;
  }

  const float s = 10.0f * static_cast<float>(game_difficulty.Get());
  const AttackerStateLimits& row = kAttackerStateLimits[std::clamp(state, 0, kStateRows - 1)];
  // Both are overwritten in each step: the constructor's 8 and 0.5 last only until the first
  // update, which sets 20 and 5 by default. A lasting change belongs in the state's limit members.
  max_speed = this->*row.speed;
  acceleration = this->*row.acceleration;
  // The velocity is relative because Fire adds the bot's own velocity to the bullet. Here vel is
  // still that of the previous step.
  const double t = RaySphereHitFraction(pos, Vec3d(target_pos), Vec3d(target_vel - vel), s);
  if (!locked) Fly(world, dt, s, t);

  UpdateSoundPriority(world);
  collision_radius = size;
  // Comes after the move, so the check value takes in the position this step ends with.
  HashWords(world->check_value, &pos, sizeof pos);
}

void AgileAttacker::Fly(World* world, double dt, float s, double t) {
  const Vec3f nose = shape ? shape->colour_drift : Vec3f(0, 0, -1);
  // Taken before the rotation below, so servos, velocity, shot and trail share one attitude. The
  // rotated orientation first counts in the next step.
  const Mat3f m = math3::QuaternionToMatrix3(orientation);
  const Vec3f aim = target_pos + target_vel * static_cast<float>(t);
  const Vec3f to_aim = aim - Vec3f(pos);
  const float dist = to_aim.Length();

  const float spin = angular_vel.Length();
  // Builds the quaternion of this step's rotation from its half angle; angular_vel is in world
  // coordinates, so it multiplies from the left. The test avoids dividing by a spin of 0.
  if (spin * spin > 1e-20f) {
    const float half = static_cast<float>(spin * dt / 2);
    const Vec3f axis = angular_vel / spin * std::sin(half);
    orientation = Normalized(Multiply({std::cos(half), axis.x, axis.y, axis.z}, orientation));
  }

  // The turn from the nose onto the aim direction, in the bot's own frame.
  const NoseTurn turn = TurnOnto(m, nose, to_aim, angular_vel);
  const Vec3f& w = turn.w;
  const Vec3f& n = turn.n;
  const float angle = turn.angle, roll_error = turn.roll_error, sg = turn.sign;
  aimed = angle < kAimAngle;

  // Far off target, the servos only brake the rotation; the allowance shrinks as the target nears.
  if (angle >= 0.1f * pitch_servo.velocity.max * dist / max_speed) {
    // Distance over speed is the flight time to the aim point: 100 units at speed 20 take 5 s,
    // which allows an angle of half the pitch servo's maximum velocity.
    roll_servo.position.value = 0;
    pitch_servo.position.value = 0;
    yaw_servo.position.value = 0;
  } else {
    // Positions hold the remaining turn with its sign reversed, so 0 means on target. The axis n
    // splits the angle: 0.5 rad about (0.6, 0.8) gives a pitch of -0.3 and a yaw of -0.4.
    roll_servo.position.value = -roll_error;
    pitch_servo.position.value = -angle * n.x;
    yaw_servo.position.value = -angle * n.y;
  }
  roll_servo.velocity.value = sg * w.z;
  pitch_servo.velocity.value = w.x;
  yaw_servo.velocity.value = w.y;
  const Vec3f turned = StepTurnServos(roll_servo, pitch_servo, yaw_servo, w, sg, dt);
  angular_vel = m * turned;
  orientation = Normalized(orientation);

  // Velocity is set outright, so the flight path follows the nose without drifting.
  vel = m * nose * max_speed;
  if (aimed && fire_phase % kFireEvery == 0) {
    Fire(world, m, nose, s);
    shooting = true;
  } else {
    shooting = false;
  }
  // Counts whether or not a shot was fired, so a firing step missed for lack of aim is skipped,
  // not postponed.
  ++fire_phase;
  ++trail_counter;
  pos += Vec3d(vel) * dt;
  LayTrail(world, dt, m);
}

void AgileAttacker::Fire(World* world, const Mat3f& m, const Vec3f& nose, float s) {
  // Successive firing steps change sides: phase 12 gives 2, even, so -0.05; phase 18 gives 3, odd,
  // so 0.05.
  const float side = (fire_phase / kFireEvery) % 2 != 0 ? 0.05f : -0.05f;
  Bullets::Bullet b;
  b.pos = b.old_pos = Vec3f(pos) + m * Vec3f(side, 0, -1);
  b.vel = m * nose * s + vel;
  b.color = kAttackerBulletColor;
  b.lifetime = kAttackerBulletLifetime;
  b.owner = id;
  b.power = 1.0f;
  world->enemy_bullets->bullets.push_back(b);
}

void AgileAttacker::LayTrail(World* world, double dt, const Mat3f& m) {
  if (trail_counter < trail_interval) return;
  trail_counter = 0;
  if (trail_length == 0) return;
  // Created at the first segment with the length set by then; later segments reuse it.
  if (!trail) trail = new TrailsBuffer(trail_length);
  const Vec3f wing = Vec3f(m.m[0], m.m[3], m.m[6]) * size;
  const uint32_t colour = PackColorRGBE(trail_color);
  // A segment takes four vertices, so the stamp lies ahead by the time needed to lay trail_length
  // / 4 of them, less 1: 1024 vertices, interval 1 and dt 0.01 give time + 1.56.
  const float stamp = static_cast<float>(world->time - 1 + (trail_length / 4) * trail_interval * dt);
  const Vec3f here(pos);
  const TrailVertex now[2] = {MakeTrailVertex(here - wing, colour, stamp),
                              MakeTrailVertex(here + wing, colour, stamp)};
  if (last_trail_vertices[0].x != kNoTrailVertex) {
    // Two separate lines, old to new: the left wing tip's pair, then the right's.
    const TrailVertex lines[4] = {last_trail_vertices[0], now[0], last_trail_vertices[1], now[1]};
    trail->Append(lines, 4);
  }
  last_trail_vertices[0] = now[0];
  last_trail_vertices[1] = now[1];
}

bool AgileAttacker::TestCollision(Bullets::Bullet* bullet, int) {
  World* world = GetWorld();
  if (!world->FiredByPlayer(*bullet) || bullet->lifetime <= 0) return false;
  if (!SphereSegmentIntersect(pos, Vec3d(bullet->old_pos), Vec3d(bullet->pos), size)) return false;

  const Vec3f rel = bullet->vel - vel;
  const Vec3f hit = BulletEntryPoint(*bullet, pos, size);
  BotHitEffects(world, *bullet, pos, hit, (hit - Vec3f(pos)).SafeNormalized(), rel, health, vel);
  // A spent bullet fails the lifetime test above, so it cannot hit this bot twice.
  bullet->lifetime = -1;
  // A relative speed of 60 costs 1 health.
  health -= rel.Length() / 60;
  return true;
}

void AgileAttacker::OnDeath(World* world) {
  if (!alive) return;
  alive = false;
  LuaMachine& lua = *GetCoreLua();
  const bool handled = CallOnDeath(lua, kAgileAttackerDeathHooks, pos, vel);
  // Scored before the script's answer is acted on, so a scripted death counts too.
  if (lifetime > 0 && world->player) world->player->score_keeper.AddEvent(kScoreEnemiesShot, 1);
  if (handled) return;

  MT19937& random = FirstRandomGenerator();
  const double u = random() / 4294967295.0;
  const Vec3f here(pos);
  if (death_bonus_spawn_probability > u) {
    world->SpawnBonusPod(pos);
    if (visual_fancy_explosions.Get() != 0)
      world->Fireworks(here, {0, 0, 0});
    else
      world->Explosion(here, 1000, 10, 1);
    AddEffectSound(world, here, "$$data/spawn1.wav", vel, 10, 2.5f,
                   static_cast<float>(0.5 + random() / 4294967295.0));
    VLOG("kaboom");
    return;
  }
  world->Explosion(here, 100, 3, 0.3f);
  if (CallSoundOnDeath(lua, kAgileAttackerDeathHooks, pos, vel)) return;
  AddEffectSound(world, here, GetClickSoundBuffer(), GetClickSoundSeconds(), vel, 10, 4.5f,
                 static_cast<float>((random() / 4294967295.0 + 0.6) * 0.3));
  VLOG("kaboom");
}

void AgileAttacker::Draw3D(ObjectView* drawer) {
  // Drawn ahead of the frustum test, since the trail can be in view when the body is not.
  if (trail) {
    trail->brightness = 40;
    trail->Draw(drawer->frame_time, drawer->point_brightness);
  }
  if (!drawer->SphereInFrustum(Vec3f(InterpolatedPosition(*this, *drawer)), size)) return;
  ProgramObject* program = GetBasicLineShader();
  if (!program->IsOk()) return;
  glPushMatrix();
  MultMatrixPosOri(GetDrawPose(drawer));
  // Scaling comes before the rotation below, so body_scale applies to the bot's own axes and not
  // to the circle's.
  glScalef(body_scale.x * size, body_scale.y * size, body_scale.z * size);
  glUseProgram(program->id);
  glUniform1f(glGetUniformLocation(program->id, "brightness"),
              static_cast<float>(40 * drawer->point_brightness));
  GLColorRGBE(color * size);
  glRotatef(90, 1, 0, 0);
  DrawCircle1();
  glUseProgram(0);
  glPopMatrix();
}

void AgileAttacker::DrawHUD(ObjectView* drawer, bool) {
  // The firing colour is five times the idle one and shows only for steps that fired.
  const math3::Color<float> colour =
      shooting ? math3::Color<float>(1.2f, 0.5f, 0.2f) : math3::Color<float>(0.24f, 0.1f, 0.04f);
  DrawHUDMarker(*drawer, *this, "$$data/enemy_hud_box.png", colour, 1.5f * size);
}

void RegisterAgileAttacker(GameObjectFactoryList* list) {
  GameObjectFactoryAbstract* f = RegisterGameObjectClass<AgileAttacker>(list, "AgileAttacker", "Chaser");
  ADD_DATA_MEMBER(f, AgileAttacker, locked, "locked");
  ADD_DATA_MEMBER(f, AgileAttacker, trail_length, "trail_length");
  ADD_DATA_MEMBER(f, AgileAttacker, trail_interval, "trail_interval");
  ADD_DATA_MEMBER(f, AgileAttacker, trail_counter, "trail_counter");
  ADD_DATA_MEMBER(f, AgileAttacker, color, "color");
  ADD_DATA_MEMBER(f, AgileAttacker, trail_color, "trail_color");
  ADD_DATA_MEMBER(f, AgileAttacker, time_offset, "time_offset");
  ADD_DATA_MEMBER(f, AgileAttacker, angular_vel, "angular_vel");
  ADD_DATA_MEMBER(f, AgileAttacker, deceleration, "deceleration");
  ADD_DATA_MEMBER(f, AgileAttacker, state, "state");
  ADD_DATA_MEMBER(f, AgileAttacker, state_attacking_speed_limit, "state_attacking_speed_limit");
  ADD_DATA_MEMBER(f, AgileAttacker, state_attacking_accel_limit, "state_attacking_accel_limit");
  ADD_DATA_MEMBER(f, AgileAttacker, gun_inaccuracy, "gun_inaccuracy");
}

/*
 * Runs the craft's step: Update takes over vel, runs the timers, fires, tests the track, heals or
 * kills, then flies the flight view and copies its pose back into pos and vel. TestCollision works
 * on the same health, flight view and impact list when a bullet hits. Firing and the track test
 * come before the flight, so they use the pose the last step ended with. Bonus times, in seconds,
 * change bullet speed, aiming and flight speed.
 */
#include "world/player.h"

#include "arena/pointtree.h"
#include "audio/soundbuffers.h"
#include "settings/settings.h"
#include "utils/check.h"
#include "utils/colorramp.h"
#include "utils/intersect.h"
#include "utils/log.h"
#include "utils/rgbe.h"
#include "world/controller.h"
#include "world/flightinputs.h"
#include "world/hashwords.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace {

using math3::Vec3d;
using math3::Vec3f;

constexpr float kBonusLimit = 20.0f;
constexpr float kCollisionRadius = 0.1f;
constexpr int32_t kPlayerBulletLifetime = 600;
// Chord between two unit vectors 10 degrees apart: 2 sin 5 degrees.
constexpr float kAimCone = 0.17431147f;
// Impact marks last 35 steps, half a second.
constexpr int32_t kImpactSteps = 35;
const Vec3d kGuns[2] = {{-0.035, -0.035, -0.25}, {0.035, -0.035, -0.25}};

const uint32_t kPlayerBulletColor = [] {
  const math3::Color<float> c = BlackbodyColor(30000);
  // Weights the ramp colour towards blue: the factors come to 0.075 for red, 0.25 for green and
  // 0.625 for blue.
  return PackColorRGBE({c.r * 0.3f * 0.25f, c.g * 0.25f, c.b * 2.5f * 0.25f});
}();

void AppendBullet(World* world, const Vec3d& gun, const Vec3d& v, double dt, int32_t owner) {
  Bullets::Bullet b;
  b.pos = Vec3f(gun);
  // Placed one step back along its velocity, so the bullet's first segment ends at the gun with
  // the length of a normal step.
  b.old_pos = Vec3f(gun - v * dt);
  b.vel = Vec3f(v);
  b.color = kPlayerBulletColor;
  b.lifetime = kPlayerBulletLifetime;
  b.owner = owner;
  b.power = 1.0f;
  world->player_bullets->bullets.push_back(b);
}

}  // namespace

Player::Player() {
  al_buffer = GetEngineSoundBuffer();
  sound_gain = 0.01f;
  sound_flags = 1;  // looping
  collision_radius = kCollisionRadius;
  // Within the constructor this virtual call runs Player's own Reset, not an override in a derived
  // class.
  Reset();
}

void Player::Reset() {
  VLOG("Reset");
  screen_effects = ScreenEffects();
  health = 1.0f;
  time_since_last_impact = 1000.0f;
  death_timer = std::numeric_limits<float>::infinity();
  gun_paralysis_timer = 0;
  alive = true;
  impacts.clear();
  flight_view.velocity = {0, 0, 0};
  ClampBonusTimes();
}

void Player::ClampBonusTimes() {
  for (float& t : bonus_time) {
    if (t > kBonusLimit) t = kBonusLimit;
  }
  // Also returns a collision radius that was changed elsewhere to 0.1.
  collision_radius = kCollisionRadius;
}

void Player::OnEatenBy(GameObject*) {
  utils::OutLine("Player::OnEatenBy");
}

void Player::Update(World* world, double dt) {
  score_keeper.Update(dt);
  score = score_keeper.windows[1].current[kScoreTotal];
  highscore = score_keeper.windows[1].best[kScoreTotal];
  // A script that wrote vel changes the player's motion.
  flight_view.velocity = Vec3d(vel);
  // Scores and the velocity taken from vel are already up to date here; timers, shots, healing,
  // flight and the check value below stand still.
  if (disable_control) return;

  if (health < 0.000001f) VLOG("player: small health");
  // Infinity minus a step stays infinity, so a living player never gets below 0. Once Die sets the
  // timer to 1, it takes 4 seconds to run out.
  death_timer -= static_cast<float>(0.25 * dt);
  if (death_timer < 0) alive = false;
  if (gun_paralysis_timer > 0) {
    gun_paralysis_timer -= static_cast<float>(dt);
  } else {
    gun_paralysis_timer = 0;
  }
  time_since_last_impact += static_cast<float>(dt);

  // For a craft that is not local, shooting keeps the value it was given from outside.
  if (local) shooting = GlobController()->GetShoot();
  if (gun_paralysis_timer > 0) {
    shooting = false;
  } else if (shooting) {
    Fire(world, dt);
  }

  off_track = !OnTrack(world);
  // Heals 0.05 per second on the track, so going from 0.5 to full takes 10 seconds.
  if (!off_track) health += static_cast<float>(0.05 * dt);
  if (health > 1.0f) health = 1.0f;

  if (health > 0.0001f) {
    ScreenEffects& e = screen_effects;
    // Needs both a hit within the last quarter of a second and health below 0.33; otherwise the
    // else branch switches the effect off and sets its phases back.
    if (time_since_last_impact < 0.25f && health < 0.33f) {
      e.effect_a = true;
      e.phase_1 = 0;
      e.running_1 = false;
      e.running_2 = true;
    } else {
      e.effect_a = false;
      e.phase_2 = 0;
      e.phase_1 = 0;
      e.running_1 = false;
      e.running_2 = false;
    }
  } else {
    Die();
  }

  // Fuel triples the speeds on and off the track alike: the default 10 becomes 30, and 5 becomes
  // 15.
  const float boost = bonus_time[kFuel] > 0 ? 3.0f : 1.0f;
  const float speed_a = boost * (off_track ? speed_off_track : speed_on_track);
  const float speed_b = boost * (off_track ? reverse_off_track : reverse_on_track);
  const FlightInputs inputs = TakeFlightInputs(flight_view);
  flight_view.Update(inputs.steer && health >= -0.001f, inputs.game_mode, dt, speed_a, speed_b,
                     inputs.mouse_motion, inputs.steering_source);

  old_pos = pos;
  // The flight view owns the position, so a pos written from outside lasts only until here, while
  // a written vel is picked up at the start of the next Update.
  pos = flight_view.current.position;
  vel = Vec3f(flight_view.velocity);

  // Counted down after firing and flight, so a bonus still works in the step that uses up its last
  // time.
  for (float& t : bonus_time) {
    t -= static_cast<float>(dt);
    if (t < 0) t = 0;
  }
  // The looping engine sound is heard only while the guns fire.
  sound_priority = shooting ? 0.1f : 0.0f;
  while (!impacts.empty() && impacts.front().expires_at < world->frame_in_level) impacts.pop_front();
  // Hashes the raw bytes of the new position, so even a change in its last bit alters the check
  // value.
  HashWords(world->check_value, &pos, sizeof pos);
}

bool Player::OnTrack(World* world) const {
  const SceneFractal& arena = world->arena;
  // Until the arena is finished the player counts as off track, with the lower speeds and no
  // healing.
  if (!arena.finished || arena.nodes.empty()) return false;
  // The tree is searched in the arena's own coordinates, so both position and distance are scaled:
  // at scale 10, a track_distance of 2 becomes 0.2.
  const Vec3d p = (pos - arena.offset) * arena.inv_scale;
  try {
    // The search reports a point in range by throwing PointFinder; returning normally means there
    // is none.
    arena.SearchPointTree(0, arena.bounds_min, arena.bounds_max, p, track_distance * arena.inv_scale);
  } catch (const PointFinder&) {
    return true;
  }
  return false;
}

void Player::Die() {
  // With death type 0 the player is healed at once and death_timer stays untouched, but the death
  // is still counted below.
  if (game_death_type.Get() == 0) {
    health = 1.0f;
  } else if (death_timer > 2.0f) {
    death_timer = 1.0f;
    ScreenEffects& e = screen_effects;
    if (been_toasted <= 0) {
      e.effect_b = true;
      e.effect_a = true;
    } else {
      MT19937& random = SecondRandomGenerator();
      // Draws again while all three effects are off, which happens with probability 0.1 * 0.5 *
      // 0.5 = 0.025; each pass uses up three random numbers.
      do {
        e.effect_b = UniformDraw(random) < 0.9;
        e.effect_c = UniformDraw(random) < 0.5;
        e.effect_a = UniformDraw(random) < 0.5;
      } while (!e.effect_a && !e.effect_b && !e.effect_c);
    }
  } else {
    return;  // already dying
  }
  ++been_toasted;
  GetWorld()->player->score_keeper.AddEvent(kScoreDeaths, 1);
}

void Player::Fire(World* world, double dt) {
  const double s = bonus_time[kFastBullets] > 0 ? 200 : 60;
  const math3::Matrix3<double> R = QuatToMatrix3(flight_view.current.orientation);
  const Vec3d& p = flight_view.current.position;
  const Vec3d& v0 = flight_view.velocity;
  const Vec3f f = flight_view.Forward();

  GameObject* target = nullptr;
  if (bonus_time[kAimAssistance] > 0) {
    float best = kAimCone;
    for (const auto& entry : world->objects->objects) {
      GameObject* t = entry.second.get();
      if (!t->IsAimbotTarget(this)) continue;
      // The distance between the two directions grows with the angle between them: 0 straight
      // ahead, about 0.087 at 5 degrees. As best shrinks with each find, the target nearest the
      // line of flight wins.
      const float e = (Vec3f(t->pos - p).Normalized() - f).Length();
      if (e < best) {
        best = e;
        target = t;
      }
    }
  }

  for (const Vec3d& g : kGuns) {
    // The gun positions are in the craft's frame, so they are turned with it before its position
    // is added.
    const Vec3d gun = R * g + p;
    if (!target) {
      AppendBullet(world, gun, Vec3d(f) * s + v0, dt, id);
      continue;
    }
    const Vec3d tv(target->vel);
    const double t = RaySphereHitFraction(gun, target->pos, tv - v0, s);
    // Written as a negation so that a NaN is rejected too; this gun then fires nothing in this
    // step.
    if (!(t > 0)) continue;
    const Vec3d aim = target->pos + tv * t;
    AppendBullet(world, gun, Vec3d(Vec3f(aim - p).Normalized()) * s + v0, dt, id);
  }
}

bool Player::TestCollision(Bullets::Bullet* bullet, int) {
  VCHECK(bullet, "bullet");
  // The player's own bullets are known by its id.
  if (bullet->lifetime <= 0 || bullet->power <= 0 || bullet->owner == id) return false;
  const Vec3d p = flight_view.current.position;
  const Vec3d from(bullet->old_pos), to(bullet->pos);
  // Tests the whole path of the step, not just its end: at speed 60 and 70 steps a second a bullet
  // moves about 0.86, far more than the radius of 0.1.
  if (!SphereSegmentIntersect(p, from, to, collision_radius)) return false;

  // A bullet that did not move enters where it is.
  const Vec3d u = (to - from).SafeNormalized();
  double entry = 0, exit = 0;
  RaySphereIntersect(from - p, u, entry, exit, collision_radius);
  const Vec3d hit = from + u * entry;

  World* world = GetWorld();
  AddEffectSound(world, Vec3f(hit), GetBlipSoundBuffer(), GetBlipSoundSeconds(), bullet->vel * 0.01f,
                 3.0 / 70.0, 0.03f, (health + 0.02f) * 2);

  // A bullet of power 1 costs 0.01, a hundredth of full health; at difficulty 0 hits cost nothing.
  if (game_difficulty.Get() > 0) health -= 0.01f * bullet->power;
  // A spent bullet fails the power test at the top, so it cannot hit a second time.
  bullet->power = 0;

  const Vec3d bv(bullet->vel);
  flight_view.velocity += (bv - flight_view.velocity) * 0.005;
  const Vec3d r = (to - p).Normalized();
  const Vec3d w = bv - flight_view.velocity;
  const Vec3d torque = Cross(r, w) * 0.002;
  const math3::Quaternion<double>& q = flight_view.current.orientation;
  // Negating w gives the conjugate up to sign, which is the inverse rotation, so the torque is
  // turned from world axes into the craft's.
  flight_view.angular_velocity += QuatToMatrix3({-q.w, q.x, q.y, q.z}) * torque;

  time_since_last_impact = 0;
  // Each mark lasts equally long, so the oldest expires first and Update need only look at the
  // front. A hit in frame 100 expires at 135 and is dropped in frame 136.
  impacts.push_back({bullet->vel, world->frame_in_level + kImpactSteps});
  return true;
}

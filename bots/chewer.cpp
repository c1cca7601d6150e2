/*
 * Simulates a hunter that chases objects of its prey types, carries off what it catches and shoots
 * at the player through a mouth that opens and closes. Each update first settles prey, state and
 * target point, then the sprint charge and the state's limits, and only then steers, moves and
 * fires, so every later stage works on this step's decision. Without prey, or while chewing, it
 * heads for random points that change on a timer. Contacts start a meal or a bounce between two
 * chewers, and a bullet hit turns the chewer on its shooter for a limited time.
 */
#include "bots/chewer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/soundbuffers.h"
#include "bots/objectpattern.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scripthooks.h"
#include "settings/settings.h"
#include "utils/colorramp.h"
#include "utils/intersect.h"
#include "utils/log.h"
#include "utils/pi.h"
#include "utils/rgbe.h"
#include "world/bullethit.h"
#include "world/hashwords.h"
#include "world/leaderboards.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

GAME_OBJECT_CLASS_VALUES(Chewer);

namespace {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;
using Quatf = math3::Quaternion<float>;
using Mat3f = math3::Matrix3<float>;
using Colorf = math3::Color<float>;

constexpr float kAlignedAngle = 0.17453292519943295f;  // 10 degrees
constexpr int32_t kChewerMagazine = 60;
constexpr int32_t kChewerBulletLifetime = 490;
constexpr int kChewSparks = 20;
// The largest 32-bit id, so in a pair with an object the lower id is the object's, which is what
// SearchPrey reads.
constexpr int32_t kSearchId = 2147483647;
// Chance per update, so a search runs about once in 50 updates.
constexpr float kSearchChance = 0.02f;

const uint32_t kChewerBulletColor = PackColorRGBE(BlackbodyColor(45000));

// The speed and acceleration limits of each state, by state.
struct ChewerStateLimits {
  float Chewer::*speed;
  float Chewer::*acceleration;
};
// Indexed by State(), so the rows must keep the order of the state constants; the assertion below
// checks only their number.
const ChewerStateLimits kChewerStateLimits[] = {
    {&Chewer::state_exploring_speed_limit, &Chewer::state_exploring_accel_limit},
    {&Chewer::state_stalking_speed_limit, &Chewer::state_stalking_accel_limit},
    {&Chewer::state_sprinting_speed_limit, &Chewer::state_sprinting_accel_limit},
    {&Chewer::state_chewing_speed_limit, &Chewer::state_chewing_accel_limit},
};
static_assert(sizeof(kChewerStateLimits) / sizeof(kChewerStateLimits[0]) == Chewer::kChewing + 1,
              "one row per state");

// Hamilton product: the result rotates by b first and then by a. Steer relies on this to apply a
// world-frame turn after the current orientation.
Quatf QuatfProduct(const Quatf& a, const Quatf& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Quatf QuatfNormalized(const Quatf& q) {
  const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  return {q.w / length, q.x / length, q.y / length, q.z / length};
}

Colorf Times(const Colorf& a, const Colorf& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b};
}

// Bullet speed: 10 per difficulty level.
float ChewerBulletSpeed() {
  return 10.0f * static_cast<float>(game_difficulty.Get());
}

}  // namespace

Chewer::Chewer() {
  size = 1.0f;
  max_speed = 4.0f;
  acceleration = 0.5f;
  shockwave_damage_scale = 0;
  // Copied once: a later change of size leaves the eating distance as it was.
  kill_radius = size;
  time_offset = static_cast<float>(150 * UnitDraw(FirstRandomGenerator()));
  prey_types.insert(GlobGameObjectFactory()->GetTypeIndex("Fighter"));
  SetServoLimits(roll_servo, 0.2f, 1, 5, 0.35f);
  SetServoLimits(pitch_servo, 8, 1, 5, 0.35f);
  SetServoLimits(yaw_servo, 0.2f, 0.5f, 2.5f, 0.35f);
}

// The raw member is registered under a name and may hold any number; the clamp keeps the table
// index and the comparisons within the known states.
int32_t Chewer::State() const {
  return std::clamp(state, kExploring, kChewing);
}

void Chewer::Update(World* world, double dt) {
  UpdateTarget(world, dt);
  old_mouth = mouth;
  // Runs from -0.2 to 0.8 and repeats twice per unit of time: a sum of 0.25 gives a sine of 1 and
  // so 0.8, a sum of 0.5 gives -0.2. The random offset keeps chewers from opening their mouths
  // together.
  mouth = static_cast<float>(std::fabs(std::sin(2 * kPi * (time_offset + world->time))) - 0.2);
  old_pos = pos;
  old_orientation = orientation;
  if (health < 0) {
    OnDeath(world);
    return;
  }

  // A sprint drains one unit of charge per second, and the other states refill it up to the
  // maximum. At empty the chewer drops to stalking, and UpdateTarget allows a new sprint only once
  // the charge covers the distance again.
  if (State() == kSprinting) {
    sprint_charge = static_cast<float>(sprint_charge - dt);
    if (sprint_charge < 0) {
      sprint_charge = 0;
      state = kStalking;
    }
  } else {
    sprint_charge = std::min(static_cast<float>(sprint_charge + sprint_charge_rate * dt), max_sprint_charge);
  }
  const ChewerStateLimits& row = kChewerStateLimits[State()];
  max_speed = this->*row.speed;
  acceleration = this->*row.acceleration;
  if (!locked) Steer(dt);

  shooting = false;
  UpdateGun(world, world->player);
  UpdateSoundPriority(world);
  collision_radius = size;
  HashWords(world->check_value, &pos, sizeof pos);
}

void Chewer::Steer(double dt) {
  const Mat3f r = math3::QuaternionToMatrix3(orientation);
  // The lead is the time to meet the target at top speed, of which only 0.7 is used: 2 s against a
  // target moving at 10 aims 14 units ahead of it, not 20.
  const double t = RaySphereHitFraction(pos, Vec3d(target_pos), Vec3d(target_vel), max_speed);
  const Vec3f aim = target_pos + target_vel * static_cast<float>(0.7 * t);
  const Vec3f d = aim - Vec3f(pos);

  const float spin = angular_vel.Length();
  if (spin * spin > 1e-20f) {
    const float half = static_cast<float>(spin * dt / 2);
    const Vec3f axis = angular_vel / spin * std::sin(half);
    orientation = QuatfProduct({std::cos(half), axis.x, axis.y, axis.z}, orientation);
  }

  // The turn from the heading onto the aim direction, in the chewer's own frame; an aim point on the
  // chewer itself asks for no turn.
  Vec3f w = TransposeTimes(r, angular_vel);
  const Vec3f f(0, 0, -1);
  // g is the unit vector halfway between the heading and the aim direction, so the cross product
  // has the sine of half the angle and the dot product its cosine. For a target at a right angle
  // both are 0.707, atan2 gives 45 degrees and theta is 90.
  const Vec3f g = (TransposeTimes(r, d).SafeNormalized() + f).SafeNormalized();
  const Vec3f c = Cross(f, g);
  const Vec3f a = c.SafeNormalized();
  const float theta = 2 * std::atan2(c.Length(), Dot(f, g));
  if (theta >= kAlignedAngle) {
    // Only an explorer that had been facing its goal gives it up. A timer of 0 falls below 0 at
    // the next countdown, which picks a new point.
    if (goal_aligned && State() == kExploring) {
      VLOG("Target lost ");
      goal_change_t = 0;
      goal_aligned = false;
    }
  } else {
    goal_aligned = true;
  }

  const float step = static_cast<float>(dt);
  // Mirrors the roll for a target below the nose, so that the chewer rolls the shorter way. The
  // same sign is applied again when the acceleration goes back into w.z.
  const float sigma = Sign(a.x);
  // Rolls the turning axis onto the chewer's x axis, so that pitch can do the turn. An axis
  // component of -0.707, a target up and to the right, asks for 0.785 rad. Roll is left alone when
  // the target is almost exactly sideways or the angle is too small to give a steady axis.
  roll_servo.position.value = std::fabs(a.y) < 0.99999f && std::fabs(theta) >= 0.01f ? -std::asin(a.y) : 0.0f;
  roll_servo.velocity.value = sigma * w.z;
  roll_servo.Update(step);
  w.z += sigma * roll_servo.acceleration.value * step;
  // Each servo is given the remaining angle, negated, and the measured velocity afresh in each
  // step; only the acceleration it answers with is used.
  pitch_servo.position.value = -theta * a.x;
  pitch_servo.velocity.value = w.x;
  pitch_servo.Update(step);
  w.x += pitch_servo.acceleration.value * step;
  yaw_servo.position.value = -theta * a.y;
  yaw_servo.velocity.value = w.y;
  yaw_servo.Update(step);
  w.y += yaw_servo.acceleration.value * step;
  angular_vel = r * w;
  orientation = QuatfNormalized(orientation);

  const float m = max_speed;
  const float before = vel.Length();
  vel += (r * f * m - vel).SafeNormalized() * static_cast<float>(acceleration * dt);
  const float after = vel.Length();
  const float slowed = static_cast<float>(before - deceleration * dt);
  // When the limit drops, as at the end of a sprint, speed falls by the deceleration instead of
  // jumping: from 20 with a limit of 4, deceleration 5 and dt 0.1, it becomes 19.5. Closer to the
  // limit, the next branch sets it exactly.
  if (after > m + deceleration * dt && before > 0) {
    vel *= slowed / after;
  } else if (after > m) {
    // Also a chewer that was at rest: slowing from speed 0 has no direction to keep.
    vel *= m / after;
  }
  pos += Vec3d(vel) * dt;
}

void Chewer::UpdateTarget(World* world, double) {
  const double h = world->dt;
  if (revenge_time > 0) {
    // While this runs, prey may be of any type, since TestCollision sets it to whoever fired. Once
    // it has run out, prey outside prey_types is dropped.
    revenge_time = static_cast<float>(revenge_time - h);
  } else {
    revenge_time = 0;
    if (prey && !prey_types.count(prey->GetTypeID())) {
      prey = nullptr;
      goal_aligned = false;
    }
  }

  if (prey) {
    if (!prey->alive) {
      prey = nullptr;
      state = kExploring;
      goal_aligned = false;
    } else if (State() == kChewing) {
      Chew(world);
    } else {
      const Vec3f d = Vec3f(prey->pos - pos);
      if (Dot(d, d) >= target_loss_distance * target_loss_distance) {
        prey = nullptr;
      } else {
        const float c = sprint_charge, a = state_sprinting_accel_limit, v = state_sprinting_speed_limit;
        // A sprint that never accelerates reaches nothing, and divides by nothing.
        const float reach = c * a < v || a == 0 ? 0.5f * a * c * c : v * v / (2 * a) + (c - v / a) * v;
        const Vec3f heading = math3::QuaternionToMatrix3(orientation) * Vec3f(0, 0, -1);
        // A cosine of 0.9 means that the prey lies within about 26 degrees of the heading.
        if (Dot(d, d) < reach * reach && Dot(d.Normalized(), heading) > 0.9f) state = kSprinting;
      }
    }
  }
  if (!prey) revenge_time = 0;

  // The draw comes first in the condition, so each call takes one number here even during revenge.
  // Swapping the two tests would change the sequence for everything else that uses the generator.
  if (UnitDraw(FirstRandomGenerator()) < kSearchChance && revenge_time <= 0) SearchPrey(world);

  if (!prey) {
    state = kExploring;
  } else if (State() != kChewing) {
    // Hunting returns here, which leaves the wander timer below to chewers that explore without
    // prey or are chewing.
    target_pos = Vec3f(prey->pos);
    target_vel = prey->vel;
    return;
  }
  goal_change_t = static_cast<float>(goal_change_t - h);
  if (goal_change_t < 0) {
    goal_change_t = goal_change_interval;
    target_pos = world->RandomPosition();
    target_vel = {0, 0, 0};
    goal_aligned = false;
  }
}

void Chewer::Chew(World* world) {
  // Runs before Update moves the chewer, so pos and old_pos are still the previous step's pair,
  // and the prey gets the same motion between them.
  prey->pos = pos + Vec3d(chew_offset);
  prey->old_pos = old_pos + Vec3d(chew_offset);
  // Draws the prey towards the centre: after ten steps about 35 percent of the offset is left.
  chew_offset = chew_offset * 0.9f;
  prey->vel = vel;
  prey->OnEatenBy(this);

  MT19937& random = SecondRandomGenerator();
  const float a = static_cast<float>((UnitDraw(random) - 0.5) * mouth);
  const float b = static_cast<float>(UnitDraw(random) - 0.5);
  const Mat3f m =
      math3::QuaternionToMatrix3(Quatf(-orientation.w, orientation.x, orientation.y, orientation.z));
  const Vec3f o = m * Vec3f(b, a, 0);
  const Colorf hot = BlackbodyColor(40000);
  for (int i = 0; i < kChewSparks; ++i) {
    // One nineteenth per spark, so k runs from 0 to 1 and the last spark gets twice the chewer's
    // velocity.
    const float k = static_cast<float>(i) * 0.05263158f;
    // Gives many short lives and a few long ones: a draw of 0.5 gives 415. The small addend keeps
    // the logarithm finite, so a draw of 0 gives 8289.
    const int32_t life = static_cast<int32_t>(-600 * std::log(UnitDraw(random) + 0.000001));
    world->sparks->Add(Vec3f(pos), o + vel * (1 + k), Times(hot, ColorRamp(k)), life);
  }
}

void Chewer::SearchPrey(World* world) {
  CollisionDetector query;
  const Vec3f here(pos);
  // The search covers a tube of radius 1 along the flight direction, not a full circle around the
  // chewer.
  query.AddSweptSphere(kSearchId, here + vel.SafeNormalized() * target_search_distance, here, 1.0f);
  CollisionPairs pairs;
  world->object_detector.Cross(query, &pairs);

  // Distances are squared throughout. Starting from the present prey means that only something
  // strictly nearer replaces it.
  float best = 1e20f;
  if (prey) {
    const Vec3f d(prey->pos - pos);
    best = Dot(d, d);
  }
  for (const int64_t pair : pairs.pairs) {
    const PGameObject candidate = world->objects->Find(CollisionPairs::LowId(pair));
    if (!candidate) {
      VLOG("wtf, got null object as prey");
      continue;
    }
    if (!prey_types.count(candidate->GetTypeID())) continue;
    const Vec3f d(candidate->pos - pos);
    if (Dot(d, d) < best) {
      prey = candidate;
      goal_aligned = false;
      best = Dot(d, d);
    }
  }
}

void Chewer::UpdateGun(World* world, const StrongPtr<Player>& player) {
  const float speed = ChewerBulletSpeed();
  if (player && bullet_counter > 0 && State() != kChewing) {
    const Vec3d target = player->pos;
    const Vec3f relative = player->vel - vel;
    const double t = RaySphereHitFraction(pos, target, Vec3d(relative), speed);
    // Shots are limited to targets that a bullet reaches in under 7 s.
    if (0 < t && t < 7) {
      const Vec3f here(pos);
      Vec3f dir = (Vec3f(target) + relative * static_cast<float>(t) - here).SafeNormalized();
      MT19937& random = FirstRandomGenerator();
      // Three unit vectors add up to a length of at most 3, so the aim moves by at most 3 *
      // gun_inaccuracy before normalising, and small errors are likelier than with one vector.
      Vec3f scatter = RandomUnitVector(random);
      scatter += RandomUnitVector(random);
      scatter += RandomUnitVector(random);
      dir = (dir + scatter * gun_inaccuracy).SafeNormalized();
      const Vec3f local = TransposeTimes(math3::QuaternionToMatrix3(orientation), dir);
      // Never while the mouth is closed (below 0).
      if (std::fabs(std::atan2(local.y, -local.z)) < mouth) {
        Bullets::Bullet b;
        b.pos = b.old_pos = here;
        b.vel = dir * speed + vel;
        b.color = kChewerBulletColor;
        b.lifetime = kChewerBulletLifetime;
        b.owner = id;
        b.power = 1.0f;
        world->enemy_bullets->bullets.push_back(b);
        --bullet_counter;
        shooting = true;
        return;
      }
    }
  }
  // Reached only in steps without a shot, so steady fire holds the reload back. From 1.0 down to
  // 0.5 takes half a second, and the refill comes even if bullets are left.
  reload_timer = static_cast<float>(reload_timer - world->dt);
  if (reload_timer <= 0.5f) {
    bullet_counter = kChewerMagazine;
    reload_timer = 1.0f;
  }
}

bool Chewer::Collide(GameObject* other) {
  const Vec3f d(other->pos - pos);
  if (prey_types.count(other->GetTypeID())) {
    // The state test keeps a chewer with its mouth full from starting a second meal.
    if (State() == kChewing || Dot(d, d) >= kill_radius * kill_radius) return true;
    other->OnEatenBy(this);
    // Sends the chewer towards a new random point at the next update, carrying its catch.
    goal_change_t = 0;
    state = kChewing;
    chew_offset = d;
    vel = (vel + other->vel) / 2.0f;
    return true;
  }
  if (other->GetTypeID() == class_type_id) {
    auto* b = dynamic_cast<Chewer*>(other);
    if (!b) return false;
    const float reach = b->size + size;
    if (Dot(d, d) < reach * reach) Bounce(GetWorld(), *b, d);
  }
  return true;
}

void Chewer::Bounce(World* world, Chewer& b, const Vec3f& d) {
  // Two centres on one point give no normal to bounce along.
  if (Dot(d, d) == 0) return;
  const Vec3f n = d.Normalized();
  // Works in the frame of the mean velocity, which treats both as equal masses. Head-on speeds of
  // 1 and -1 have mean 0 and come out exchanged.
  const Vec3f m = (vel + b.vel) / 2.0f;
  Vec3f ua = vel - m, ub = b.vel - m;
  const float p = Dot(ua, n), q = Dot(ub, n);
  // Reflects only the part that approaches along n. A pair already moving apart is left alone, so
  // a second report of the same contact neither bounces it again nor adds sparks.
  if (p > 0) ua -= n * (2 * p);
  if (q < 0) ub -= n * (2 * q);
  vel = ua + m;
  b.vel = ub + m;
  if (!(p > 0 || q < 0)) return;

  const float l = 0.7f * ua.Length();
  // Safe: head-on, ua lies along n and the ring has no plane (its sparks then keep m).
  const Vec3f e1 = Cross(d, ua).SafeNormalized();
  // e1 and e2 are both perpendicular to n, so the sparks spread in a disc between the two chewers.
  const Vec3f e2 = Cross(e1, n);
  const Vec3f contact = Vec3f(pos) + n * size;
  const float weight = 0.2f * l * l;
  const Colorf hot = BlackbodyColor(80000);
  for (int j = 0; j < 100; ++j) {
    for (int i = 0; i < 30; ++i) {
      const float t = static_cast<float>(i) * 0.03448276f + static_cast<float>(j) * 0.00033333333f;
      // For i = 0, 3 * t is also about 0.001 * j, so the two branches differ only in rounding. The
      // factor below is a hundredth of a full circle, which gives each j its own direction.
      const float turns = i == 0 ? static_cast<float>(j) * 0.0009999999f + static_cast<float>(j)
                                 : 3 * t + static_cast<float>(j);
      const float phi = static_cast<float>(turns * 0.06283185307179587);
      const Vec3f v = (e1 * std::sin(phi) + e2 * std::cos(phi)) * (l * (t + 0.2f)) + m;
      world->sparks->Add(contact, v, Times(hot, ColorRamp(t)) * weight,
                         static_cast<int32_t>((t + 0.5f) * 300));
    }
  }
}

bool Chewer::TestCollision(Bullets::Bullet* bullet, int) {
  // Bullets from anyone but the chewer itself count, those of other chewers included.
  if (bullet->owner == id || bullet->lifetime < 1) return false;
  if (!SphereSegmentIntersect(pos, Vec3d(bullet->old_pos), Vec3d(bullet->pos), size)) return false;

  World* world = GetWorld();
  const Vec3f u = bullet->vel - vel;
  const Vec3f hit = BulletEntryPoint(*bullet, pos, size);
  const Vec3f n = (hit - Vec3f(pos)).SafeNormalized();
  // n points outwards to where the bullet entered, so the chewer is nudged away from that side.
  vel -= n * 0.02f;
  BotHitEffects(world, *bullet, pos, hit, n, u, health, vel);
  bullet->lifetime = -1;
  // One sixtieth of the relative speed: 30 costs 0.5. Health drops before the test below, which
  // asks whether this hit was fatal.
  health -= u.Length() * 0.016666668f;

  const PGameObject shooter =
      world->FiredByPlayer(*bullet) ? PGameObject(world->player) : world->objects->Find(bullet->owner);
  if (health < 0 && shooter &&
      shooter->GetTypeID() == GlobGameObjectFactory()->GetTypeIndex("MusicWaveSource"))
    SetAchievement("sunburn");
  // A meal is not interrupted for revenge. Another chewer is hunted for 10 s and any other shooter
  // for 60; an owner that is no longer found leaves the prey as it was.
  if (State() != kChewing && shooter) {
    prey = shooter;
    goal_aligned = false;
    revenge_time = shooter->GetTypeID() == class_type_id ? 10.0f : 60.0f;
  }
  return true;
}

void Chewer::OnDeath(World* world) {
  if (!alive) return;
  alive = false;
  LuaMachine& lua = *GetCoreLua();
  const bool handled = CallOnDeath(lua, kChewerDeathHooks, pos, vel);
  if (lifetime > 0 && world->player) {
    // Killing a chewer in the middle of a meal scores twice: for the ally and for the enemy.
    if (State() == kChewing) world->player->score_keeper.AddEvent(kScoreAlliesSaved, 1);
    world->player->score_keeper.AddEvent(kScoreEnemiesShot, 1);
  }
  if (handled) return;

  MT19937& random = FirstRandomGenerator();
  const double u = UnitDraw(random);
  const double difficulty = game_difficulty.Get();
  const Vec3f here(pos);
  // The chance of a bonus falls with difficulty: 30 percent at 1, and 15 percent at 11, where the
  // factor is 2. A chewer killed while chewing gives one regardless of the draw.
  if (u * (0.1 * difficulty + 0.9) < 0.3 || State() == kChewing) {
    world->SpawnBonusPod(pos);
    if (visual_fancy_explosions.Get() == 0)
      world->Explosion(here, 1000, 1.0f, 1.0f);
    else
      world->Fireworks(here, {0, 0, 0});
    AddEffectSound(world, here, "$$data/spawn1.wav", vel, 10, 2.5f,
                   static_cast<float>(0.5 + UnitDraw(random)));
    VLOG("kaboom");
    return;
  }
  world->Explosion(here, 1000, 1.0f, 1.0f);
  // Asked only when no bonus appeared; a script that handles the sound also skips the last random
  // draw.
  if (CallSoundOnDeath(lua, kChewerDeathHooks, pos, vel)) return;
  AddEffectSound(world, here, "$$data/chewer_death.wav", vel, 10, 4.5f,
                 static_cast<float>((UnitDraw(random) + 0.6) * 0.3));
  VLOG("kaboom");
}

void Chewer::DrawHUD(ObjectView* drawer, bool) {
  const Colorf colour = shooting ? Colorf(1.2f, 0.5f, 0.2f) : Colorf(0.24f, 0.1f, 0.04f);
  DrawHUDMarker(*drawer, *this, "$$data/enemy_hud_box.png", colour, 1.5f * size);
}

void RegisterChewer(GameObjectFactoryList* list) {
  // Names Chaser as the base, so the world's classes have to be registered before this runs.
  GameObjectFactoryAbstract* f = RegisterGameObjectClass<Chewer>(list, "Chewer", "Chaser");
  ADD_DATA_MEMBER(f, Chewer, locked, "locked");
  ADD_DATA_MEMBER(f, Chewer, time_offset, "time_offset");
  ADD_DATA_MEMBER(f, Chewer, angular_vel, "angular_vel");
  ADD_DATA_MEMBER(f, Chewer, deceleration, "deceleration");
  ADD_DATA_MEMBER(f, Chewer, state, "state");
  ADD_DATA_MEMBER(f, Chewer, revenge_time, "revenge_time");
  ADD_DATA_MEMBER(f, Chewer, sprint_charge, "sprint_charge");
  ADD_DATA_MEMBER(f, Chewer, sprint_charge_rate, "sprint_charge_rate");
  ADD_DATA_MEMBER(f, Chewer, max_sprint_charge, "max_sprint_charge");
  ADD_DATA_MEMBER(f, Chewer, target_search_distance, "target_search_distance");
  ADD_DATA_MEMBER(f, Chewer, target_loss_distance, "target_loss_distance");
  ADD_DATA_MEMBER(f, Chewer, goal_change_t, "goal_change_t");
  ADD_DATA_MEMBER(f, Chewer, goal_change_interval, "goal_change_interval");
  ADD_DATA_MEMBER(f, Chewer, kill_radius, "kill_radius");
  ADD_DATA_MEMBER(f, Chewer, gun_inaccuracy, "gun_inaccuracy");
  ADD_DATA_MEMBER(f, Chewer, state_exploring_speed_limit, "state_exploring_speed_limit");
  ADD_DATA_MEMBER(f, Chewer, state_exploring_accel_limit, "state_exploring_accel_limit");
  ADD_DATA_MEMBER(f, Chewer, state_stalking_speed_limit, "state_stalking_speed_limit");
  ADD_DATA_MEMBER(f, Chewer, state_stalking_accel_limit, "state_stalking_accel_limit");
  ADD_DATA_MEMBER(f, Chewer, state_sprinting_speed_limit, "state_sprinting_speed_limit");
  ADD_DATA_MEMBER(f, Chewer, state_sprinting_accel_limit, "state_sprinting_accel_limit");
  ADD_DATA_MEMBER(f, Chewer, state_chewing_speed_limit, "state_chewing_speed_limit");
  ADD_DATA_MEMBER(f, Chewer, state_chewing_accel_limit, "state_chewing_accel_limit");
}

// The player: its guns and aim assistance, bonuses, enemy hits, the track test, death and reset, flight,
// and the members scripts see.
#include "world/player.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "arena/pointtree.h"
#include "audio/soundbuffers.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/world/world_fixture.h"
#include "utils/mt19937.h"
#include "utils/pi.h"
#include "utils/rgbe.h"
#include "world/controller.h"
#include "world/gameviewfocus.h"
#include "world/hashwords.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace player_test {

using luatest::WithoutLineNumbers;
using math3::Vec3d;
using math3::Vec3f;

// Sets up a player by hand, runs single steps through Update or single bullets through
// TestCollision, and reads the results from the player, its flight view and the world's
// containers. The world is the program's shared one, so the fixture installs a fresh player before
// a test and puts shared settings and the arena back afterwards. Tests fire either through the
// controller, which drives a local player, or by setting the shoot state of a remote one. Update
// is given a fixed step of about 1/70 second, and rates and timers are checked against it. The
// last class instead checks the names under which scripts read and write a player.
constexpr double kStep = 0.014285;

// A game object the aim assistance may lead.
class AimTarget : public GameObject {
 public:
  // Accepts whichever player asks, so that angle and bonus time alone decide whether a shot leads
  // it.
  bool IsAimbotTarget(Player*) override { return true; }
};

// The program's world with a fresh player, emptied containers and a finished-less arena; the
// controller, the settings and the game view's focus are put back after each test.
class PlayerTest : public luatest::LuaTest {
 protected:
  void SetUp() override {
    world = GetWorld();
    world->objects->Clear();
    world->player_bullets->Clear();
    world->enemy_bullets->Clear();
    world->frame_in_level = 0;
    world->check_value = 0;
    // The world's pointer owns the player. It is not added to world->objects, so tests can expect
    // that container to be empty or to hold just what the player created.
    world->player = new Player();
    player = world->player.get();
    GlobController()->state = ControllerState();
  }

  void TearDown() override {
    GlobController()->state = ControllerState();
    game_death_type.ResetToDefault();
    game_difficulty.ResetToDefault();
    game_mode_button.Set(1);
    SetGameViewFocus(true);
    SceneFractal& arena = world->arena;
    // The arena belongs to the shared world and outlives the test. Left finished, its points could
    // put the player of a later test on the track.
    arena.finished = false;
    arena.nodes.clear();
    arena.points.clear();
    world->objects->Clear();
  }

  // The player at a position, at rest, looking down -z.
  void Place(const Vec3d& p) {
    // The flight view and the object keep separate positions, so both are set. Equal pos and
    // old_pos mean the object has not moved during the last step.
    player->flight_view.SetPose({1, 0, 0, 0}, p);
    player->pos = player->old_pos = p;
  }

  // An enemy bullet crossing the player's position along z from 1 below to 1 above it, off by dx.
  Bullets::Bullet EnemyBullet(double dx, int32_t owner) const {
    const Vec3d p = player->flight_view.current.position;
    Bullets::Bullet b;
    // The bullet is tested along the segment from old_pos to pos. That segment is 2 units long,
    // which is what a speed of 140 covers in a step of 0.014285.
    b.old_pos = Vec3f(p + Vec3d(dx, 0, -1));
    b.pos = Vec3f(p + Vec3d(dx, 0, 1));
    b.vel = {0, 0, 140};
    b.lifetime = 100;
    b.owner = owner;
    b.power = 1.0f;
    return b;
  }

  // An arena of two points in generator coordinates, placed with offset (100, 0, 0) and scale 2.
  void BuildArena() {
    SceneFractal& arena = world->arena;
    // With the placement below, these generator points land at (100, 0, 0) and (200, 100, 100) in
    // the world.
    arena.points = {{0, 0, 0, 0}, {50, 50, 50, 0}};
    arena.bounds_min = {0, 0, 0};
    arena.bounds_max = {50, 50, 50};
    // The build takes two flags by reference; abort stays false, so the tree is built to its end
    // on this thread.
    std::atomic<bool> abort{false}, ready{false};
    testsupport::CaptureStreams quiet;
    BuildTreeTimed(arena.points, arena.nodes, arena.bounds_min, arena.bounds_max, abort, ready);
    arena.offset = {100, 0, 0};
    arena.scale = 2;
    // Has to stay the reciprocal of scale, since it is stored separately and not derived from it.
    arena.inv_scale = 0.5;
    arena.finished = true;
  }

  World* world = nullptr;
  // Borrowed from world->player, which keeps it alive; it would dangle if a test replaced the
  // world's player.
  Player* player = nullptr;
};

TEST_F(PlayerTest, StartsAsALifeBeginsWithItsEngineSound) {
  EXPECT_EQ(player->GetClassName(), "Player");
  EXPECT_EQ(player->health, 1.0f);
  // An infinite timer means that the player is not dying.
  EXPECT_EQ(player->death_timer, std::numeric_limits<float>::infinity());
  // Large enough that a fresh player does not look as if it had just been hit; the hit flash lasts
  // a quarter of a second.
  EXPECT_EQ(player->time_since_last_impact, 1000.0f);
  EXPECT_EQ(player->collision_radius, 0.1f);
  EXPECT_EQ(player->sound_gain, 0.01f);
  EXPECT_EQ(player->sound_flags, 1);
  EXPECT_EQ(player->track_distance, 2.0f);
  EXPECT_TRUE(player->local);
  EXPECT_EQ(player->GetHUDCategory(), -1);
  // The category depends on the local flag: -1 for the player at this machine, 0 for a remote one.
  player->local = false;
  EXPECT_EQ(player->GetHUDCategory(), 0);
  EXPECT_FALSE(player->IsAimbotTarget(player));
  EXPECT_FALSE(player->Collide(player));
  testsupport::CaptureStreams cap;
  player->OnEatenBy(player);
  EXPECT_EQ(cap.Out(), "Player::OnEatenBy\n");
}

TEST_F(PlayerTest, ResetStartsALifeAndKeepsPoseDeathsAndShooting) {
  Place({1, 2, 3});
  // Moves the members off their starting values, so that a member Reset forgets shows up below.
  player->been_toasted = 4;
  player->shooting = true;
  player->health = 0.1f;
  player->alive = false;
  player->death_timer = 0.5f;
  player->gun_paralysis_timer = 3;
  player->time_since_last_impact = 0;
  player->collision_radius = 7;
  player->bonus_time = {25, 3, 40};
  player->impacts.push_back({{1, 0, 0}, 9});
  player->screen_effects.effect_b = true;
  player->screen_effects.phase_1 = 0.5f;
  player->flight_view.velocity = {4, 5, 6};
  testsupport::CaptureStreams cap;
  player->Reset();
  EXPECT_EQ(WithoutLineNumbers(cap.Out()), "(N:Reset) Reset\n");
  EXPECT_TRUE(player->alive);
  EXPECT_EQ(player->health, 1.0f);
  EXPECT_EQ(player->death_timer, std::numeric_limits<float>::infinity());
  EXPECT_EQ(player->gun_paralysis_timer, 0);
  EXPECT_EQ(player->time_since_last_impact, 1000.0f);
  EXPECT_EQ(player->collision_radius, 0.1f);
  EXPECT_TRUE(player->impacts.empty());
  EXPECT_FALSE(player->screen_effects.effect_b);
  EXPECT_EQ(player->screen_effects.phase_1, 0);
  EXPECT_EQ(player->flight_view.velocity, Vec3d(0, 0, 0));
  // Reset caps bonus times and does not clear them: 25 and 40 drop to 20, while 3 stays.
  EXPECT_EQ(player->bonus_time, (std::array<float, 3>{20, 3, 20}));
  // From here on come the members a new life keeps: the pose, the death count and the shooting
  // state.
  EXPECT_EQ(player->flight_view.current.position, Vec3d(1, 2, 3));
  EXPECT_EQ(player->been_toasted, 4);
  EXPECT_TRUE(player->shooting);
}

TEST_F(PlayerTest, ClampBonusTimesCapsAtTwentyAndRestoresTheRadius) {
  player->bonus_time = {25, 3, 40};
  // The cap on bonus times also puts the collision radius back to 0.1, so a larger radius does not
  // survive the call.
  player->collision_radius = 2;
  player->ClampBonusTimes();
  EXPECT_EQ(player->bonus_time, (std::array<float, 3>{20, 3, 20}));
  EXPECT_EQ(player->collision_radius, 0.1f);
}

TEST_F(PlayerTest, BonusTimesRunDownToZero) {
  // The second bonus has less than a step left: 0.01 - 0.014285 would be negative and must stop at
  // 0.
  player->bonus_time = {1, 0.01f, 0};
  player->Update(world, kStep);
  EXPECT_FLOAT_EQ(player->bonus_time[0], static_cast<float>(1 - kStep));
  EXPECT_EQ(player->bonus_time[1], 0);
  EXPECT_EQ(player->bonus_time[2], 0);
}

struct FireCase {
  const char* name;
  // Seconds left of the bonus; a value above 0 raises the bullet speed from 60 to 200.
  float fast_bullets;
  float speed;
};

class PlayerFire : public PlayerTest, public ::testing::WithParamInterface<FireCase> {};

TEST_P(PlayerFire, TwoBulletsFromTheGunsAtTheirSpeedOverThePlayersVelocity) {
  Place({0, 0, 2});
  // A moving player shows that its velocity is added to the bullet's: firing along -z at 60 gives
  // (1, 2, 3 - 60) = (1, 2, -57).
  player->vel = {1, 2, 3};
  player->bonus_time[Player::kFastBullets] = GetParam().fast_bullets;
  GlobController()->state.shoot = 1;
  player->Update(world, kStep);
  EXPECT_TRUE(player->shooting);
  EXPECT_EQ(player->sound_priority, 0.1f);
  const std::vector<Bullets::Bullet>& b = world->player_bullets->bullets;
  ASSERT_EQ(b.size(), 2u);
  // The guns sit 0.035 to either side, 0.035 below and 0.25 ahead of the placed position, so z is
  // 2 - 0.25 = 1.75.
  EXPECT_EQ(b[0].pos, Vec3f(-0.035f, -0.035f, 1.75f));
  EXPECT_EQ(b[1].pos, Vec3f(0.035f, -0.035f, 1.75f));
  EXPECT_FLOAT_EQ((b[1].pos - b[0].pos).Length(), 0.07f);
  const Vec3f v(1, 2, 3 - GetParam().speed);
  for (const Bullets::Bullet& bullet : b) {
    EXPECT_EQ(bullet.vel, v);
    // old_pos lies one step behind pos along the bullet's own velocity, so a new bullet already
    // has a segment to test for collisions.
    EXPECT_NEAR((bullet.pos - bullet.old_pos - v * static_cast<float>(kStep)).Length(), 0, 1e-5);
    EXPECT_EQ(bullet.lifetime, 600);
    EXPECT_EQ(bullet.power, 1.0f);
    EXPECT_EQ(bullet.owner, player->id);
  }
  // Blue-white: a black body at 30000 K tinted toward blue.
  const math3::Color<float> c = UnpackColorRGBE(b[0].color);
  // Checks only the order of the channels, since the colour has been packed into a shared-exponent
  // format and lost precision.
  EXPECT_GT(c.b, c.g);
  EXPECT_GT(c.g, c.r);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlayerFire,
                         ::testing::Values(FireCase{"Plain", 0, 60}, FireCase{"FastBullets", 5, 200}),
                         luatest::CaseName());

TEST_F(PlayerTest, ParalysedGunsDoNotFireAndTheTimerRunsDown) {
  player->gun_paralysis_timer = 1;
  // The trigger is pressed, so the running timer alone holds the guns back. The shooting state and
  // the sound priority must drop as well.
  GlobController()->state.shoot = 1;
  player->Update(world, kStep);
  EXPECT_FALSE(player->shooting);
  EXPECT_EQ(player->sound_priority, 0);
  EXPECT_TRUE(world->player_bullets->bullets.empty());
  EXPECT_FLOAT_EQ(player->gun_paralysis_timer, static_cast<float>(1 - kStep));
}

TEST_F(PlayerTest, ARemotePlayerKeepsItsOwnShootState) {
  // Update does not copy the controller into a remote player, so a shooting state set by hand
  // survives. Later tests fire this way without touching the controller.
  player->local = false;
  player->shooting = true;
  player->Update(world, kStep);
  EXPECT_TRUE(player->shooting);
  EXPECT_EQ(world->player_bullets->bullets.size(), 2u);
}

// Closest approach of a bullet to a target over the next second, both flying straight.
static double MissDistance(const Bullets::Bullet& b, const GameObject& target) {
  // Works in the target's frame: d0 is where the bullet starts and w how it moves as seen from the
  // target.
  const Vec3d d0 = Vec3d(b.pos) - target.pos;
  const Vec3d w = Vec3d(b.vel) - Vec3d(target.vel);
  // The distance is smallest where d0 + w * t is perpendicular to w. For a still target 9.75 ahead
  // and a bullet at 60, t is 585 / 3600 = 0.1625. The clamp below makes a bullet flying away count
  // from where it is now. The two velocities must differ, or this divides by zero.
  double t = -Dot(d0, w) / Dot(w, w);
  t = std::max(0.0, std::min(1.0, t));
  return (d0 + w * t).Length();
}

struct AimCase {
  const char* name;
  // Angle between the player's forward direction, -z, and the line to the target.
  double degrees;
  float aim_bonus;
  bool leads;
};

class PlayerAim : public PlayerTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(PlayerAim, LeadsOnlyATargetWithinTenDegreesWhileTheBonusRuns) {
  const AimCase& c = GetParam();
  Place({0, 0, 2});
  const double a = c.degrees * kPi / 180;
  StrongPtr<AimTarget> target = new AimTarget();
  // Puts the target 10 units away, turned from -z toward +x. At 5 degrees that is about (0.87, 0,
  // -7.96).
  target->pos = Vec3d(0, 0, 2) + Vec3d(std::sin(a), 0, -std::cos(a)) * 10.0;
  // A bullet at 60 needs about 1/6 second for 10 units, in which the target drifts 0.5. Aiming at
  // its present place would miss by far more than the 0.1 allowed below.
  target->vel = {3, 0, 0};
  world->objects->Add(target);
  player->bonus_time[Player::kAimAssistance] = c.aim_bonus;
  player->shooting = true;
  player->local = false;
  player->Update(world, kStep);
  const std::vector<Bullets::Bullet>& b = world->player_bullets->bullets;
  ASSERT_EQ(b.size(), 2u);
  for (const Bullets::Bullet& bullet : b) {
    // Aiming turns the bullet but leaves its speed alone; the player is at rest and adds nothing.
    EXPECT_NEAR(bullet.vel.Length(), 60, 1e-3);
    if (c.leads) {
      // The bullet meets the moving target, give or take the gun's offset from the centre.
      EXPECT_LT(MissDistance(bullet, *target), 0.1);
    } else {
      EXPECT_EQ(bullet.vel, Vec3f(0, 0, -60));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, PlayerAim,
                         ::testing::Values(AimCase{"FifteenDegreesFiresStraight", 15, 5, false},
                                           AimCase{"FiveDegreesLeads", 5, 5, true},
                                           AimCase{"FiveDegreesWithoutTheBonus", 5, 0, false}),
                         luatest::CaseName());

TEST_F(PlayerTest, AimAssistanceLeadsTheTargetClosestToTheForwardDirection) {
  Place({0, 0, 2});
  std::vector<StrongPtr<AimTarget>> targets;
  // The nearest angle stands in the middle, so picking the first or the last target found would
  // fail.
  for (double degrees : {8.0, 3.0, 6.0}) {
    const double a = degrees * kPi / 180;
    StrongPtr<AimTarget> t = new AimTarget();
    t->pos = Vec3d(0, 0, 2) + Vec3d(0, std::sin(a), -std::cos(a)) * 10.0;
    t->vel = {2, 0, 0};
    world->objects->Add(t);
    targets.push_back(t);
  }
  player->bonus_time[Player::kAimAssistance] = 1;
  player->shooting = true;
  player->local = false;
  player->Update(world, kStep);
  ASSERT_EQ(world->player_bullets->bullets.size(), 2u);
  for (const Bullets::Bullet& bullet : world->player_bullets->bullets) {
    EXPECT_LT(MissDistance(bullet, *targets[1]), 0.1);
    // The target at 6 degrees is about 0.52 units from the one at 3 degrees, so a bullet meeting
    // the latter clearly misses it.
    EXPECT_GT(MissDistance(bullet, *targets[2]), 0.2);
  }
}

TEST_F(PlayerTest, AnEnemyHitHurtsPushesSpinsSoundsAndMarks) {
  Place({0, 0, 2});
  // A frame other than 0 shows that the mark's expiry counts from the hit: 40 + 35 = 75.
  world->frame_in_level = 40;
  // Passing 0.05 off centre is within the collision radius of 0.1 and gives the push a lever to
  // turn the craft.
  Bullets::Bullet b = EnemyBullet(0.05, 5);
  EXPECT_TRUE(player->TestCollision(&b, -1));
  EXPECT_FLOAT_EQ(player->health, 0.99f);
  // A hit uses up the bullet by setting its power to 0, which is what stops it from hitting again.
  EXPECT_EQ(b.power, 0);
  EXPECT_EQ(player->time_since_last_impact, 0);
  ASSERT_EQ(player->impacts.size(), 1u);
  EXPECT_EQ(player->impacts[0].direction, b.vel);
  EXPECT_EQ(player->impacts[0].expires_at, 75);

  // The player takes over 0.005 of the bullet's velocity: 140 becomes a push of 0.7 along z.
  const Vec3d push(0, 0, 140 * 0.005);
  EXPECT_NEAR((player->flight_view.velocity - push).Length(), 0, 1e-9);
  // A bullet passing on the right and flying up turns the craft about its y axis.
  const Vec3d r = Vec3d(0.05, 0, 1).Normalized();
  // The turn uses the speed left after the push, 140 - 0.7 = 139.3. With r.x about 0.05 the y part
  // is about -0.05 * 139.3 * 0.002 = -0.0139.
  const Vec3d torque = Cross(r, Vec3d(0, 0, 140) - push) * 0.002;
  EXPECT_NEAR((player->flight_view.angular_velocity - torque).Length(), 0, 1e-9);
  EXPECT_LT(player->flight_view.angular_velocity.y, 0);

  // The player itself is not in this container, so the one object must be the sound of the hit.
  ASSERT_EQ(world->objects->objects.size(), 1u);
  // The container holds general game objects, and the cast gives null for another class, so the
  // pointer is asserted before use.
  auto* sound = dynamic_cast<SoundObject*>(world->objects->objects.begin()->second.get());
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->al_buffer, GetBlipSoundBuffer());
  EXPECT_EQ(sound->sound_gain, 0.03f);
  EXPECT_FLOAT_EQ(sound->sound_pitch, 2.04f);
  EXPECT_NEAR(sound->lifetime, 3.0 / 70, 1e-12);
  // The sound moves along at a hundredth of the bullet's velocity: 140 * 0.01 = 1.4.
  EXPECT_EQ(sound->vel, Vec3f(0, 0, 1.4f));
  // Where the bullet enters the sphere of radius 0.1.
  EXPECT_NEAR(sound->pos.z, 2 - std::sqrt(0.01 - 0.0025), 1e-6);

  // The spent bullet does nothing more.
  EXPECT_FALSE(player->TestCollision(&b, -1));
  EXPECT_EQ(player->impacts.size(), 1u);
}

TEST_F(PlayerTest, WithoutDifficultyHitsPushButDoNoDamage) {
  // Difficulty 0 takes away the damage only; the call still reports a hit and the push still
  // applies.
  game_difficulty.Set(0);
  Place({0, 0, 2});
  Bullets::Bullet b = EnemyBullet(0, 5);
  EXPECT_TRUE(player->TestCollision(&b, -1));
  EXPECT_EQ(player->health, 1.0f);
  EXPECT_GT(player->flight_view.velocity.z, 0);
}

struct MissCase {
  const char* name;
  // Sideways distance of the bullet's path from the player's centre.
  double dx;
  int32_t lifetime;
  float power;
};

class PlayerMiss : public PlayerTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(PlayerMiss, LeavesThePlayerUntouched) {
  Place({0, 0, 2});
  Bullets::Bullet b = EnemyBullet(GetParam().dx, 5);
  b.lifetime = GetParam().lifetime;
  b.power = GetParam().power;
  EXPECT_FALSE(player->TestCollision(&b, -1));
  EXPECT_EQ(player->health, 1.0f);
  EXPECT_TRUE(player->impacts.empty());
  EXPECT_EQ(player->flight_view.velocity, Vec3d(0, 0, 0));
  EXPECT_TRUE(world->objects->objects.empty());
}

// Each row breaks one condition for a hit: 0.2 lies outside the radius of 0.1, a lifetime of 0 has
// run out, and a power of 0 is already used up.
INSTANTIATE_TEST_SUITE_P(Bullets, PlayerMiss,
                         ::testing::Values(MissCase{"PassesBeside", 0.2, 100, 1},
                                           MissCase{"Expired", 0, 0, 1}, MissCase{"Spent", 0, 100, 0}),
                         luatest::CaseName());

// Bullets are told apart by the owner's real id: an object holding id 1 is an enemy like any other.
TEST_F(PlayerTest, BulletsAreKnownByThePlayersRealIdNotByIdOne) {
  Place({0, 0, 2});
  PGameObject other = new GameObject();
  other->pos = other->old_pos = {0, 0, 1.5};
  // The ids are asserted because the test rests on them: another object has to hold 1 and the
  // player 2.
  ASSERT_EQ(world->objects->Add(other), 1);
  const int player_id = world->objects->Add(world->player);
  ASSERT_EQ(player_id, 2);

  // Both bullets fly straight through the centre, so the owner alone decides: 2 passes, 1 hits.
  // Code that took id 1 for the player would get both the wrong way round.
  Bullets::Bullet own = EnemyBullet(0, player_id);
  EXPECT_FALSE(player->TestCollision(&own, 0));
  EXPECT_EQ(player->health, 1.0f);
  Bullets::Bullet enemy = EnemyBullet(0, 1);
  EXPECT_TRUE(player->TestCollision(&enemy, -1));
  EXPECT_FLOAT_EQ(player->health, 0.99f);

  player->shooting = true;
  player->local = false;
  player->Update(world, kStep);
  ASSERT_EQ(world->player_bullets->bullets.size(), 2u);
  for (Bullets::Bullet& b : world->player_bullets->bullets) {
    EXPECT_EQ(b.owner, player_id);
    // The player's own bullets pass through it.
    EXPECT_FALSE(player->TestCollision(&b, 0));
  }
  // The object stands 0.25 ahead of the guns, in the line of fire, and its own Update must find
  // the player's fresh bullets.
  other->Update(world, kStep);
  EXPECT_FALSE(other->alive);
}

struct FlashCase {
  const char* name;
  // Health before the hit. The hit costs 0.01, so neither case dies of it.
  float health;
  bool flash;
};

class PlayerFlash : public PlayerTest, public ::testing::WithParamInterface<FlashCase> {};

TEST_P(PlayerFlash, LowHealthHitsFlashForAQuarterSecond) {
  Place({0, 0, 2});
  player->health = GetParam().health;
  Bullets::Bullet b = EnemyBullet(0, 5);
  ASSERT_TRUE(player->TestCollision(&b, -1));
  // This is the first step after the hit. The loop below makes it 17, or 0.2428 seconds, and the
  // step after that reaches 18, or 0.2571 seconds.
  player->Update(world, kStep);
  EXPECT_EQ(player->screen_effects.effect_a, GetParam().flash);
  EXPECT_EQ(player->screen_effects.running_2, GetParam().flash);
  // Still within a quarter second of the hit after 17 steps, past it after 18.
  for (int i = 0; i < 16; ++i) player->Update(world, kStep);
  EXPECT_EQ(player->screen_effects.effect_a, GetParam().flash);
  player->Update(world, kStep);
  EXPECT_FALSE(player->screen_effects.effect_a);
  EXPECT_FALSE(player->screen_effects.running_2);
}

INSTANTIATE_TEST_SUITE_P(Health, PlayerFlash,
                         ::testing::Values(FlashCase{"Low", 0.2f, true}, FlashCase{"Half", 0.5f, false}),
                         luatest::CaseName());

TEST_F(PlayerTest, ImpactMarksVanishThirtyFiveStepsAfterTheHit) {
  Place({0, 0, 2});
  Bullets::Bullet b = EnemyBullet(0, 5);
  ASSERT_TRUE(player->TestCollision(&b, -1));
  // The hit came at frame 0, so the mark expires at 35. It is still kept at that frame and dropped
  // at 36. The frame is set by hand here.
  world->frame_in_level = 35;
  player->Update(world, kStep);
  EXPECT_EQ(player->impacts.size(), 1u);
  world->frame_in_level = 36;
  player->Update(world, kStep);
  EXPECT_TRUE(player->impacts.empty());
}

TEST_F(PlayerTest, WithoutDeathsAFatalHitRestoresHealthAndCountsADeath) {
  game_death_type.Set(0);
  // Health of exactly 0 already counts as fatal.
  player->health = 0;
  testsupport::CaptureStreams cap;
  player->Update(world, kStep);
  EXPECT_NE(WithoutLineNumbers(cap.Out()).find("(N:Update) player: small health\n"), std::string::npos);
  EXPECT_EQ(player->health, 1.0f);
  EXPECT_TRUE(player->alive);
  EXPECT_EQ(player->death_timer, std::numeric_limits<float>::infinity());
  // The death is counted although the player stays alive and its death timer does not start.
  EXPECT_EQ(player->been_toasted, 1);
  EXPECT_EQ(player->score_keeper.deaths.size(), 1u);
}

TEST_F(PlayerTest, DyingTakesFourSecondsAndCountsOnceThenResetRevives) {
  player->health = 0;
  testsupport::CaptureStreams cap;
  player->Update(world, kStep);
  // The step that starts the dying sets the timer to its full value and does not yet run it down.
  EXPECT_EQ(player->death_timer, 1.0f);
  EXPECT_TRUE(player->screen_effects.effect_a);
  EXPECT_TRUE(player->screen_effects.effect_b);
  // The first death has a fixed set of effects, the first two without the third; later ones are
  // drawn at random.
  EXPECT_FALSE(player->screen_effects.effect_c);
  EXPECT_EQ(player->been_toasted, 1);
  EXPECT_EQ(player->score_keeper.deaths.size(), 1u);
  // Starts at 1 for the Update above, which the time check below takes off again.
  int steps = 1;
  // A step takes 0.25 * 0.014285 = 0.00357 off the timer, so about 280 steps bring it to 0. The
  // limit of 1000 ends the loop if the player does not die.
  while (player->alive && steps < 1000) {
    player->Update(world, kStep);
    ++steps;
  }
  // 1.0 at 0.25 per second: below 0 after 4 seconds.
  EXPECT_NEAR((steps - 1) * kStep, 4.0, kStep);
  // The death was counted when the dying began, so neither the steps in between nor the end may
  // count it again.
  EXPECT_EQ(player->been_toasted, 1);
  EXPECT_EQ(player->score_keeper.deaths.size(), 1u);

  player->Reset();
  EXPECT_TRUE(player->alive);
  EXPECT_EQ(player->health, 1.0f);
  EXPECT_FALSE(player->screen_effects.effect_a);
  EXPECT_EQ(player->been_toasted, 1);
}

TEST_F(PlayerTest, LaterDeathsDrawAtLeastOneEffect) {
  testsupport::CaptureStreams cap;
  // Tries many seeds because a draw could come out with no effect; the trace names the seed that
  // failed.
  for (uint32_t seed = 0; seed < 30; ++seed) {
    SCOPED_TRACE(seed);
    player->Reset();
    // A count above 0 makes this a later death, whose effects are drawn; Reset leaves the count
    // alone.
    player->been_toasted = 1;
    player->health = 0;
    // Seeded right before Update, so that the draws depend on this seed and not on earlier
    // iterations.
    SecondRandomGenerator().seed(seed);
    player->Update(world, kStep);
    const ScreenEffects& e = player->screen_effects;
    EXPECT_TRUE(e.effect_a || e.effect_b || e.effect_c);
    EXPECT_EQ(player->death_timer, 1.0f);
    EXPECT_EQ(player->been_toasted, 2);
  }
}

struct TrackCase {
  const char* name;
  bool arena;
  double distance;  // from the arena point, in world units
  bool on_track;
};

class PlayerTrack : public PlayerTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(PlayerTrack, RegeneratesOnlyNearArenaPoints) {
  // Without the arena the player is off track at distance 0 too, as the NoArena row shows.
  if (GetParam().arena) BuildArena();
  // Measures from the world place of the first arena point; the second is much too far away to
  // matter. The limit is track_distance, 2 world units, which is only 1 in generator units at
  // scale 2.
  Place(Vec3d(100, 0, 0) + Vec3d(0, GetParam().distance, 0));
  player->health = 0.5f;
  player->Update(world, kStep);
  EXPECT_EQ(player->off_track, !GetParam().on_track);
  // Health grows by 0.05 per second on the track, so one step adds about 0.0007; off the track it
  // stays exactly 0.5.
  EXPECT_FLOAT_EQ(player->health, GetParam().on_track ? static_cast<float>(0.5 + 0.05 * kStep) : 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Distances, PlayerTrack,
                         ::testing::Values(TrackCase{"Near", true, 1.5, true},
                                           TrackCase{"Far", true, 2.5, false},
                                           TrackCase{"NoArena", false, 0, false}),
                         luatest::CaseName());

struct FlightCase {
  const char* name;
  bool on_track;
  // Seconds left of the fuel bonus.
  float fuel;
  int game_mode;
  bool focus;
  double speed_scale;  // the larger top speed the flight view was given
};

class PlayerFlight : public PlayerTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(PlayerFlight, FliesWithTheTrackAndFuelTopSpeedsInertialOnlyInGameMode) {
  const FlightCase& c = GetParam();
  BuildArena();
  // The first place is right on an arena point, the origin is 100 units away from it.
  Place(c.on_track ? Vec3d(100, 0, 0) : Vec3d(0, 0, 0));
  player->bonus_time[Player::kFuel] = c.fuel;
  game_mode_button.Set(c.game_mode);
  SetGameViewFocus(c.focus);
  GlobController()->state.throttle = 1;
  player->Update(world, kStep);
  EXPECT_EQ(player->flight_view.speed_scale, c.speed_scale);
  // The object's position and velocity are copied from the flight view after it has moved, so the
  // two agree at the end of a step.
  EXPECT_EQ(player->pos, player->flight_view.current.position);
  EXPECT_EQ(player->vel, Vec3f(player->flight_view.velocity));
}

// The top speed is 10 on the track and 5 off it, and fuel triples either. Game mode 0 gives 50,
// and a game view without focus gives 1 even on the track.
INSTANTIATE_TEST_SUITE_P(Modes, PlayerFlight,
                         ::testing::Values(FlightCase{"OnTrack", true, 0, 1, true, 10},
                                           FlightCase{"OffTrack", false, 0, 1, true, 5},
                                           FlightCase{"FuelOnTrack", true, 5, 1, true, 30},
                                           FlightCase{"FuelOffTrack", false, 5, 1, true, 15},
                                           FlightCase{"EditorMode", true, 0, 0, true, 50},
                                           FlightCase{"NoFocus", true, 0, 1, false, 1}),
                         luatest::CaseName());

TEST_F(PlayerTest, MovesByTheFlightViewAndFoldsItsPositionIntoTheCheckValue) {
  Place({0, 0, 2});
  player->vel = {0, 0, -7};
  // A start other than 0 shows that the position is folded into the earlier value and does not
  // replace it.
  world->check_value = 7;
  player->Update(world, kStep);
  EXPECT_EQ(player->old_pos, Vec3d(0, 0, 2));
  EXPECT_LT(player->pos.z, 2);
  uint32_t expected = 7;
  // Covers the 24 bytes of the three doubles, read after the move, so the world's value must
  // include the new position.
  HashWords(expected, &player->pos, 24);
  EXPECT_EQ(world->check_value, expected);
}

TEST_F(PlayerTest, DisabledControlKeepsOnlyTheScoreAndVelocityCopies) {
  Place({0, 0, 2});
  player->disable_control = true;
  player->vel = {1, 0, 0};
  player->score = 99;
  // Shooting and zero health would fire the guns and start a death in a normal step, so their
  // absence below shows that Update stopped before those parts.
  player->shooting = true;
  player->local = false;
  player->health = 0;
  player->Update(world, kStep);
  // The score is still refreshed, so the 99 written by hand does not last.
  EXPECT_EQ(player->score, 0);
  EXPECT_EQ(player->flight_view.velocity, Vec3d(1, 0, 0));
  EXPECT_EQ(player->pos, Vec3d(0, 0, 2));
  EXPECT_TRUE(world->player_bullets->bullets.empty());
  EXPECT_EQ(player->death_timer, std::numeric_limits<float>::infinity());
  EXPECT_EQ(player->time_since_last_impact, 1000.0f);
  // No position is folded in while control is disabled.
  EXPECT_EQ(world->check_value, 0u);
}

class PlayerMembers : public worldtest::LuaTableTest {};

TEST_F(PlayerMembers, ScriptsSeeTheFlightViewsPosesUnderThePlayersNames) {
  testsupport::CaptureStreams quiet;
  // The factory makes the object from its class name and returns it as a general game object,
  // hence the cast.
  PGameObject object = GlobGameObjectFactory()->New("Player");
  auto* player = dynamic_cast<Player*>(object.get());
  ASSERT_NE(player, nullptr);
  // The pose keys reach into the flight view: pos is its current pose, old_pos the previous one
  // and vis_pos the visual one. Orientations are written w, x, y, z, so the second number is x.
  Push(
      "{pos = {1, 2, 3}, old_pos = {4, 5, 6}, vis_pos = {7, 8, 9}, orientation = {0, 1, 0, 0}, "
      "health = 0.5, disable_control = true, faction = 3}");
  EXPECT_TRUE(object->SetDataMembers(&m));
  // Takes the table off again, so the Lua stack is balanced before the next Push.
  lua_pop(L, 1);
  EXPECT_EQ(player->flight_view.current.position, Vec3d(1, 2, 3));
  EXPECT_EQ(player->flight_view.previous.position, Vec3d(4, 5, 6));
  EXPECT_EQ(player->flight_view.visual.position, Vec3d(7, 8, 9));
  EXPECT_EQ(player->flight_view.current.orientation.x, 1);
  EXPECT_EQ(player->health, 0.5f);
  EXPECT_TRUE(player->disable_control);
  EXPECT_EQ(player->faction, 3);
  // The object's own pos is not what scripts write.
  EXPECT_EQ(player->pos, Vec3d(0, 0, 0));

  player->flight_view.previous.orientation = {0, 0, 0, 1};
  // The keys name the members wanted, and their zeros are replaced by the player's values.
  Push("{type = 0, old_orientation = 0, pos = 0, death_timer = 0, track_distance = 0}");
  EXPECT_TRUE(object->GetDataMembers(&m));
  // Pops the filled table and gives it a name, so that Eval can reach it from script code.
  lua_setglobal(L, "got");
  EXPECT_EQ(Eval("got.type"), "Player");
  EXPECT_EQ(Eval("table.concat(got.old_orientation, ',')"), "0,0,0,1");
  EXPECT_EQ(Eval("table.concat(got.pos, ',')"), "1,2,3");
  EXPECT_EQ(Eval("got.death_timer"), "inf");
  EXPECT_EQ(Eval("got.track_distance"), "2");
}

}  // namespace player_test

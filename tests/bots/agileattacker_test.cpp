// The agile attacker on a cleared world: its members as scripts see them, its random start, lead
// aiming, the firing cone, cadence and sides, the locked bot, the state limits, the player's bullet
// hits, the death hooks and the replay check value. The trail needs GL: agileattacker_draw_test.
#include "bots/agileattacker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/soundbuffers.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/bots/bot_fixture.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/wav.h"
#include "tests/world/world_fixture.h"
#include "utils/colorramp.h"
#include "utils/intersect.h"
#include "utils/pi.h"
#include "utils/rgbe.h"
#include "world/bonuspod.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace agileattacker_test {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;
using Quatf = math3::Quaternion<float>;

// Speeds are per second, so distances below are scaled by this step: 20 units a second over 13
// steps is 20 * 13 / 70, about 3.71 units.
constexpr double kStep = 1.0 / 70;

// The orientation that turns the bot's nose (local -z) onto the unit direction d.
static Quatf Facing(const Vec3f& d) {
  // The unnormalised quaternion (1 + a.d, a x d) is the shortest turn from a to d, at twice the
  // scale the half angle would need; dividing by n makes it a unit one. For d = (1, 0, 0), c = (0,
  // -1, 0) and w = 1, which gives (0.707, 0, -0.707, 0). d must be a unit vector and must not be
  // +z, where w and c are both zero and there is nothing to divide by.
  const Vec3f a(0, 0, -1);
  const Vec3f c = Cross(a, d);
  const float w = 1 + Dot(a, d);
  const float n = std::sqrt(w * w + Dot(c, c));
  return {w / n, c.x / n, c.y / n, c.z / n};
}

// 8-bit mono PCM at 8000 Hz.
static std::string Wav(const std::string& data) {
  return testsupport::Wav(8, 1, 8000, data);
}

// An attacker (id 3, trail off) at the origin of a cleared world whose player (id 1) rests at
// (0, 0, -100); hooks note their arguments into the Lua table `calls`.
class AgileAttackerTest : public bottest::BotWorldTest {
 protected:
  AgileAttackerTest() {
    // The sound files are in place before GetAudioManager is called, so they exist by the time the
    // sounds are asked for.
    Write("spawn1.wav", Wav(std::string(200, '\x90')));
    Write("click1.wav", Wav(std::string(100, '\x70')));
    GetAudioManager();
    // The tests compare exact counts of objects, sparks, bullets and explosions, so each one has
    // to start from empty containers.
    w->objects->Clear();
    w->sparks->Clear();
    w->player_bullets->Clear();
    w->enemy_bullets->Clear();
    w->explosions->explosions.clear();
    w->dt = kStep;
    ResetPlayer({0, 0, -100});
    bot->id = 3;
    // The bot member is built before this body runs, with a random health and fire phase. Fixed
    // values replace them here, or the expected damage and firing steps would differ from run to
    // run.
    bot->health = 100;
    bot->trail_length = 0;
    // Phase 0 makes the very next Update a firing step; the tests that expect a shot from a single
    // Update depend on it.
    bot->fire_phase = 0;
    StartNotes();
  }
  ~AgileAttackerTest() override {
    // Scripts' globals, settings and the world's contents can outlive the fixture, so they are put
    // back here; a hook left defined would answer for the next test's bot.
    Run("calls = nil; note = nil; on_AgileAttacker_death = nil; sound_on_AgileAttacker_death = nil; "
        "sound_on_chaser_hit = nil");
    game_difficulty.ResetToDefault();
    visual_fancy_explosions.ResetToDefault();
    w->objects->Clear();
    w->enemy_bullets->Clear();
    w->sparks->Clear();
    w->dt = 0;
  }

  int EnemiesShot() const { return w->player->score_keeper.windows[0].current[kScoreEnemiesShot]; }
  // A reference to the world's own vector, so a test can clear it between cases. An element should
  // be copied if more shots may follow, since growth moves the storage.
  std::vector<Bullets::Bullet>& Fired() { return w->enemy_bullets->bullets; }

  StrongPtr<AgileAttacker> bot = new AgileAttacker();
};

TEST_F(AgileAttackerTest, StartValuesComeFromBothGeneratorsInOrder) {
  FirstRandomGenerator().seed(5);
  SecondRandomGenerator().seed(105);
  // Local twins of the two generators repeat the expected draws side by side with the constructor.
  // A draw added, dropped or reordered within either generator makes the values or the final
  // states differ.
  MT19937 first(5), second(105);
  StrongPtr<AgileAttacker> b = new AgileAttacker();
  EXPECT_EQ(b->health, static_cast<float>(UniformDraw(first) * 300));
  int32_t phase;
  // The mask keeps 11 bits, 0 to 2047, and values above 2000 are drawn again instead of being
  // reduced, so 0 to 2000 stay equally likely. The number of draws therefore varies, and the loop
  // has to repeat exactly the same rejections.
  do phase = static_cast<int32_t>(second() & 0x7ff);
  while (phase > 2000);
  EXPECT_EQ(b->fire_phase, phase);
  // The divisor is the largest 32-bit value, so the offset covers 0 to 150 with both ends
  // included. This is the first generator's second use, after the health.
  EXPECT_EQ(b->time_offset, static_cast<float>(first() * 150.0 / 4294967295.0));
  // Comparing whole generator states shows that the constructor took no draws beyond those
  // repeated above.
  EXPECT_TRUE(FirstRandomGenerator() == first);
  EXPECT_TRUE(SecondRandomGenerator() == second);

  EXPECT_EQ(b->size, 1.0f);
  EXPECT_EQ(b->max_speed, 8.0f);
  EXPECT_EQ(b->acceleration, 0.5f);
  EXPECT_EQ(b->shockwave_damage_scale, 0.0f);
  EXPECT_EQ(b->GetClassName(), "AgileAttacker");
  EXPECT_EQ(b->GetHUDCategory(), 3);
  EXPECT_TRUE(b->IsAimbotTarget(w->player.get()));
  EXPECT_EQ(b->pitch_servo.velocity.max, 8.0f);
  EXPECT_EQ(b->yaw_servo.jerk.min, -0.5f);
  EXPECT_EQ(b->roll_servo.lookahead, 0.35f);
}

TEST_F(AgileAttackerTest, LeadAimingMeetsAMovingTarget) {
  w->player->pos = {40, 10, -150};
  w->player->vel = {6, -2, 3};
  const float s = 10;
  // Fly straight at the aim point, as a bot on target does: the bullet then carries the bot's velocity
  // along its own line.
  Vec3f aim = Vec3f(w->player->pos).Normalized();
  // The bot's velocity turns with the aim and is part of the bullet's velocity, so the aim cannot
  // be had in one go. Each round finds the meeting time for the current aim, then aims at where
  // the player will be at that time; twenty rounds let it settle.
  for (int i = 0; i < 20; ++i) {
    const double t = RaySphereHitFraction(Vec3d(), w->player->pos, Vec3d(w->player->vel - aim * 20.0f), s);
    aim = (Vec3f(w->player->pos) + w->player->vel * static_cast<float>(t)).Normalized();
  }
  bot->orientation = Facing(aim);
  bot->vel = aim * 20.0f;
  bot->Update(w, kStep);
  EXPECT_TRUE(bot->aimed);
  ASSERT_EQ(Fired().size(), 1u);
  const Bullets::Bullet b = Fired()[0];
  double closest = 1e9;
  // Bullet and player are followed along straight lines in steps of a millisecond. They close at
  // no more than 30 + 7 units a second, so sampling adds less than 0.02 to the closest distance.
  // The early pass accounts for about 7 / 30 = 0.233, which is why the bound is 0.25.
  for (double t = 0; t < 20; t += 0.001) {
    const Vec3d d =
        Vec3d(b.pos + b.vel * static_cast<float>(t)) - (w->player->pos + Vec3d(w->player->vel) * t);
    closest = std::min(closest, d.Length());
  }
  // The muzzle sits one unit ahead of the bot's centre: at 30 units a second the bullet passes a
  // thirtieth of a second early, while the player (speed 7) is still short of the meeting point.
  EXPECT_LT(closest, 0.25);
}

TEST_F(AgileAttackerTest, FiresOnlyWithFiveDegreesOfTheAimPoint) {
  struct Case {
    double degrees;
    bool fires;
  } cases[] = {{0, true}, {4.9, true}, {5.1, false}, {90, false}, {180, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    // One bot serves all the cases, so everything an Update may have changed is set back first.
    // Without the phase reset, a case could stay silent because of the cadence and not because of
    // the angle.
    Fired().clear();
    const double a = c.degrees * kPi / 180;
    // The player stands on a circle of radius 100 around the bot, turned by a from the nose at -z:
    // 0 degrees is (0, 0, -100) and 90 degrees is (100, 0, 0).
    w->player->pos = {100 * std::sin(a), 0, -100 * std::cos(a)};
    bot->pos = bot->old_pos = {0, 0, 0};
    bot->orientation = {1, 0, 0, 0};
    bot->angular_vel = {0, 0, 0};
    bot->vel = {0, 0, 0};
    bot->fire_phase = 0;
    bot->Update(w, kStep);
    EXPECT_EQ(bot->aimed, c.fires);
    EXPECT_EQ(bot->shooting, c.fires);
    EXPECT_EQ(Fired().size(), c.fires ? 1u : 0u);
  }
}

TEST_F(AgileAttackerTest, FiresEverySixthStepFromAlternatingSides) {
  // At this distance the few units the bot flies and the small sideways offset of its guns hardly
  // change the aim, so only the cadence decides when it fires.
  w->player->pos = {0, 0, -1000};
  std::string pattern;
  std::vector<double> sides;
  // Thirteen steps take in the shots at steps 0, 6 and 12, enough to see the side change and
  // change back.
  for (int step = 0; step < 13; ++step) {
    const Vec3d before = bot->pos;
    const size_t n = Fired().size();
    bot->Update(w, kStep);
    pattern += bot->shooting ? 'x' : '.';
    // The side is measured from the bot's position before the step; with the identity orientation
    // x is the bot's own sideways axis.
    if (Fired().size() > n) sides.push_back(Fired().back().pos.x - before.x);
    // The engine sound is audible only while shooting.
    if (!bot->shooting) {
      EXPECT_EQ(bot->sound_priority, -1.0f);
    }
  }
  EXPECT_EQ(pattern, "x.....x.....x");
  ASSERT_EQ(sides.size(), 3u);
  EXPECT_NEAR(sides[0], -0.05, 1e-3);
  EXPECT_NEAR(sides[1], 0.05, 1e-3);
  EXPECT_NEAR(sides[2], -0.05, 1e-3);
  const Bullets::Bullet& b = Fired()[0];
  EXPECT_EQ(b.lifetime, 490);
  EXPECT_EQ(b.power, 1.0f);
  EXPECT_EQ(b.owner, 3);
  EXPECT_EQ(b.color, PackColorRGBE(BlackbodyColor(60000)));
  EXPECT_EQ(b.pos, b.old_pos);
  // Bullet speed 10 per difficulty level on top of the bot's own 20 along the nose.
  EXPECT_NEAR(b.vel.z, -30, 1e-3);
  EXPECT_NEAR(bot->pos.z, -20 * 13 * kStep, 1e-3);
}

TEST_F(AgileAttackerTest, ALockedBotHoldsStillButStillDies) {
  bot->locked = true;
  // A locked Update leaves this flag alone, so the sound priority checked below takes its audible
  // value and not the -1 of a silent bot.
  bot->shooting = true;
  bot->pos = {1, 2, 3};
  bot->old_pos = {0, 0, 0};
  bot->orientation = Facing(Vec3f(1, 0, 0));
  bot->angular_vel = {0, 1, 0};
  bot->vel = {5, 0, 0};
  for (int i = 0; i < 3; ++i) bot->Update(w, kStep);
  // The velocities set above would have moved and turned a free bot. Here the position stays and
  // old_pos catches up with it, from (0, 0, 0) to (1, 2, 3).
  EXPECT_EQ(bot->pos, Vec3d(1, 2, 3));
  EXPECT_EQ(bot->old_pos, bot->pos);
  EXPECT_EQ(bot->orientation.w, bot->old_orientation.w);
  EXPECT_EQ(bot->orientation.y, bot->old_orientation.y);
  EXPECT_TRUE(Fired().empty());
  EXPECT_TRUE(bot->shooting);
  // The priority falls with the square of the distance to the player: d = (1, 2, 103), so the gain
  // is divided by 1 + 4 + 10609 = 10614.
  const Vec3d d = bot->pos - w->player->pos;
  EXPECT_FLOAT_EQ(bot->sound_priority, static_cast<float>(bot->sound_gain / Dot(d, d)));
  EXPECT_EQ(bot->collision_radius, 1.0f);

  // Returning true keeps the built-in death effects away, leaving only the alive flag to check.
  Run("function on_AgileAttacker_death() return true end");
  bot->health = -1;
  bot->Update(w, kStep);
  EXPECT_FALSE(bot->alive);
}

TEST_F(AgileAttackerTest, EveryStateReadsARowOfTheLimitsTable) {
  // A locked bot still takes its limits on each Update, so the states can be tried without flying
  // it.
  bot->locked = true;
  bot->state_attacking_speed_limit = 13;
  bot->state_attacking_accel_limit = 2;
  // States other than 0, negative ones included, must give the same limits. The smallest int is
  // written as a subtraction because 2147483648 does not fit an int, and the list needs one
  // element type.
  for (int32_t state : {0, 1, 7, -1, -2147483647 - 1}) {
    SCOPED_TRACE(state);
    bot->state = state;
    // Zeroed for each state, so that values left by the previous pass cannot satisfy the checks.
    bot->max_speed = 0;
    bot->acceleration = 0;
    bot->Update(w, kStep);
    EXPECT_EQ(bot->max_speed, 13.0f);
    EXPECT_EQ(bot->acceleration, 2.0f);
  }
}

TEST_F(AgileAttackerTest, OnlyThePlayersLiveBulletsHit) {
  // A hit is recognised by its blip object and its buffer, so without a device the test stops here
  // with a clear reason.
  ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  struct Case {
    const char* name;
    int32_t player_id;
    int32_t owner;
    int32_t lifetime;
    float x;  // the bullet's path runs along z at this x
    bool hits;
  } cases[] = {
      {"the player's bullet", kPlayerId, kPlayerId, 10, 0.5f, true},
      // Objects the level made before the player took the first ids.
      {"a player with a later id", 7, 7, 10, 0.5f, true},
      {"owner 1 is not the player then", 7, 1, 10, 0.5f, false},
      {"the bot's own bullet", kPlayerId, 3, 10, 0.5f, false},
      {"a spent bullet", kPlayerId, kPlayerId, 0, 0.5f, false},
      {"a path that passes by", kPlayerId, kPlayerId, 10, 1.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->objects->Clear();
    w->sparks->Clear();
    w->player->id = c.player_id;
    bot->health = 100;
    bot->vel = {0, 0, 0};
    Bullets::Bullet b;
    // The bullet's path runs from old_pos to pos and crosses the whole sphere within one step,
    // although neither end lies inside it. At x = 0.5 it enters at z = sqrt(1 - 0.25) = 0.866; at
    // x = 1.5 it stays outside the radius of 1.
    b.old_pos = {c.x, 0, 5};
    b.pos = {c.x, 0, -5};
    b.vel = {0, 0, -120};
    b.owner = c.owner;
    b.lifetime = c.lifetime;
    EXPECT_EQ(bot->TestCollision(&b, 0), c.hits);
    // A hit uses the bullet up by setting its lifetime to -1; a miss must leave it as it was.
    EXPECT_EQ(b.lifetime, c.hits ? -1 : c.lifetime);
    // At speed 120 the bullet takes 2 health; the one at speed 60 in the hit hook test takes 1.
    EXPECT_EQ(bot->health, c.hits ? 98.0f : 100.0f);
    EXPECT_EQ(w->sparks->bullets.size(), c.hits ? 60u : 0u);
    const std::vector<SoundObject*> blips = Objects<SoundObject>();
    ASSERT_EQ(blips.size(), c.hits ? 1u : 0u);
    if (!c.hits) continue;
    EXPECT_EQ(blips[0]->al_buffer, GetBlipSoundBuffer());
    EXPECT_EQ(blips[0]->sound_gain, 0.05f);
    EXPECT_EQ(blips[0]->sound_pitch, 300 / 105.0f);
    // Three steps of 1/70 second.
    EXPECT_DOUBLE_EQ(blips[0]->lifetime, 3.0 / 70.0);
    // The blip sits where the path enters the sphere of radius 1.
    EXPECT_NEAR(blips[0]->pos.z, std::sqrt(0.75), 1e-5);
  }
}

TEST_F(AgileAttackerTest, TheHitHookReplacesOnlyTheBlip) {
  ASSERT_TRUE(Run("function sound_on_chaser_hit(...) note('hit', ...) return true end"));
  bot->health = 50;
  Bullets::Bullet b;
  b.old_pos = {0, 0, 5};
  b.pos = {0, 0, -5};
  b.vel = {0, 0, -60};
  b.owner = kPlayerId;
  b.lifetime = 10;
  EXPECT_TRUE(bot->TestCollision(&b, 0));
  // The hook gets the health from before the damage, 50, although 49 remains afterwards. The next
  // three numbers are the point where the path enters the sphere, and the last three the bullet's
  // velocity.
  EXPECT_EQ(Calls(), "hit 50 0 0 1 0 0 0 0 0 -60");
  EXPECT_TRUE(Objects<SoundObject>().empty());
  EXPECT_EQ(w->sparks->bullets.size(), 60u);
  EXPECT_EQ(b.lifetime, -1);
  EXPECT_EQ(bot->health, 49.0f);
}

TEST_F(AgileAttackerTest, DeathHooksComeBeforeTheBuiltInEffects) {
  ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  // A death hook that returns true suppresses explosion, sparks, pod and sound, even with a pod
  // probability of 1. A missing hook, or one returning nothing or false, lets them go ahead, and
  // the sound hook then replaces only the sound. A pod brings 1000 sparks and the spawn sound in
  // place of 100 and the click.
  struct Case {
    const char* name;
    const char* hooks;
    // Only 0 and 1 are used, so the outcome does not hang on a random draw.
    float pod_probability;
    std::string calls;
    size_t explosions;
    size_t sparks;
    size_t pods;
    size_t clicks;
    size_t spawn_sounds;
  } cases[] = {
      {"death hook handles it", "function on_AgileAttacker_death(...) note('death', ...) return true end", 1,
       "death 1 2 3 0 1 0", 0, 0, 0, 0, 0},
      {"missing hooks count as not handled", "", 0, "", 1, 100, 0, 1, 0},
      {"sound hook handles the sound",
       "function on_AgileAttacker_death() end "
       "function sound_on_AgileAttacker_death(...) note('sound', ...) return true end",
       0, "sound 1 2 3 0 1 0", 1, 100, 0, 0, 0},
      {"a bonus pod and a big explosion", "function on_AgileAttacker_death() return false end", 1, "", 1,
       1000, 1, 0, 1},
  };
  visual_fancy_explosions.Set(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->objects->Clear();
    w->sparks->Clear();
    w->explosions->explosions.clear();
    w->player->score_keeper.ClearWindows();
    // Hooks are globals that would survive into the next case, so they are removed before that
    // case defines its own.
    Run("on_AgileAttacker_death = nil; sound_on_AgileAttacker_death = nil; calls = {}");
    ASSERT_TRUE(Run(c.hooks));
    // Each case needs a new bot, because a dead one does nothing on further steps.
    StrongPtr<AgileAttacker> dying = new AgileAttacker();
    dying->health = -1;
    dying->pos = {1, 2, 3};
    dying->vel = {0, 1, 0};
    dying->death_bonus_spawn_probability = c.pod_probability;
    // Declared inside the loop, so the text searched below comes from this case alone.
    testsupport::CaptureStreams cap;
    dying->Update(w, kStep);
    EXPECT_FALSE(dying->alive);
    EXPECT_EQ(Calls(), c.calls);
    // The kill is scored whether or not a hook handles the death.
    EXPECT_EQ(EnemiesShot(), 1);
    EXPECT_EQ(w->explosions->explosions.size(), c.explosions);
    EXPECT_EQ(w->sparks->bullets.size(), c.sparks);
    EXPECT_EQ(Objects<SimpleBonusPod>().size(), c.pods);
    size_t clicks = 0, spawn_sounds = 0;
    for (SoundObject* s : Objects<SoundObject>()) {
      EXPECT_DOUBLE_EQ(s->lifetime, 10.0);
      EXPECT_EQ(s->vel, Vec3f(0, 1, 0));
      // Whatever is not the click counts as a spawn sound, so an unexpected extra sound shows up
      // as a wrong count.
      if (s->al_buffer == GetClickSoundBuffer()) {
        ++clicks;
        EXPECT_EQ(s->sound_gain, 4.5f);
      } else {
        ++spawn_sounds;
        EXPECT_EQ(s->sound_gain, 2.5f);
      }
    }
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(spawn_sounds, c.spawn_sounds);
    const bool effects = c.explosions > 0;
    // The kaboom line accompanies the built-in sound, not the explosion: it is absent when the
    // sound hook has taken over.
    EXPECT_EQ(cap.Out().find(") kaboom\n") != std::string::npos, c.clicks + c.spawn_sounds > 0);
    // A hook the scripts do not define is an ordinary logged call error.
    if (!*c.hooks) {
      EXPECT_NE(cap.Out().find("on_AgileAttacker_death"), std::string::npos);
    }
    // Dead once: a second step changes nothing.
    dying->Update(w, kStep);
    EXPECT_EQ(EnemiesShot(), 1);
    EXPECT_EQ(w->explosions->explosions.size(), effects ? 1u : 0u);
  }
}

// A few attackers chasing a moving player for a hundred steps, the generators reseeded at every step
// as the world does; returns the last step's check value.
static uint32_t CheckValueOfARun(World* w, int32_t first_step) {
  std::vector<StrongPtr<AgileAttacker>> bots;
  uint32_t value = 0;
  for (int32_t n = first_step; n < first_step + 100; ++n) {
    // The seeds depend only on the step number, 40 and 140 for step 40, so a repeated run sees the
    // same random numbers at every step.
    FirstRandomGenerator().seed(static_cast<uint32_t>(n));
    SecondRandomGenerator().seed(static_cast<uint32_t>(n) + 100u);
    // Cleared at each step, so the result covers the last step only; earlier steps count through
    // the state they left the bots in.
    w->check_value = 0;
    // The bots are made after the first seeding, since their constructors draw from both
    // generators.
    if (n == first_step) {
      for (int i = 0; i < 3; ++i) {
        bots.push_back(new AgileAttacker());
        bots.back()->trail_length = 0;
        bots.back()->pos = {10.0 * i, 0, 0};
        bots.back()->id = 10 + i;
      }
    }
    w->player->pos = {50 * std::sin(n * 0.05), 20, -80};
    w->player->vel = {static_cast<float>(2.5 * std::cos(n * 0.05)), 0, 0};
    for (auto& b : bots) b->Update(w, kStep);
    value = w->check_value;
  }
  return value;
}

TEST_F(AgileAttackerTest, TwoRunsFromOneSeedGiveOneCheckValue) {
  // The world is not cleared between the runs, so the values agree only if what the first run left
  // behind has no part in them.
  const uint32_t a = CheckValueOfARun(w, 40);
  const uint32_t b = CheckValueOfARun(w, 40);
  EXPECT_EQ(a, b);
  // Rules out two runs that agree merely because nothing was added to the check value.
  EXPECT_NE(a, 0u);
}

// Members through the Lua tables of scripts, on a registry whose inheritance has been propagated.
class AgileAttackerMembers : public worldtest::LuaTableTest {
 protected:
  // Creates an attacker from the table and reads the member back as text.
  std::string CreateAndRead(const std::string& table, const std::string& member) {
    Push("{type = 'AgileAttacker', " + table + "}");
    object = GlobGameObjectFactory()->NewFromLua(&m);
    lua_pop(L, 1);
    if (!object) return "<no object>";
    // The table names the member wanted, and GetDataMembers overwrites its value; a member it did
    // not fill would read back as 'unset'.
    Push("{" + member + " = 'unset'}");
    EXPECT_TRUE(object->GetDataMembers(&m));
    lua_setglobal(L, "got");
    const std::string v = "got." + member;
    // A table becomes its elements joined by commas, then # and its length, such as 2,0,0#3, so a
    // missing component shows. Other values fall through to the last operand, false included.
    return Eval("type(" + v + ") == 'table' and table.concat(" + v + ", ',') .. '#' .. #" + v + " or " + v);
  }

  // Kept after CreateAndRead returns, so that a test can go on to inspect the object it made.
  PGameObject object;
};

struct MemberCase {
  const char* name;
  const char* table;
  const char* member;
  const char* read_back;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's
// bytes.
static void PrintTo(const MemberCase& c, std::ostream* os) {
  *os << c.name;
}

class AgileAttackerMemberKinds : public AgileAttackerMembers,
                                 public ::testing::WithParamInterface<MemberCase> {};

TEST_P(AgileAttackerMemberKinds, ReadBackAsTheFieldTypeSays) {
  EXPECT_EQ(CreateAndRead(GetParam().table, GetParam().member), GetParam().read_back);
  // Reading and writing members must leave the Lua stack balanced.
  EXPECT_EQ(lua_gettop(L), 0);
}

// The expected texts follow Lua and C++ rules: 0 is true in Lua, conversion to int drops the
// fraction toward zero, and 0.1 stored as a float comes back as 0.10000000149012.
INSTANTIATE_TEST_SUITE_P(
    All, AgileAttackerMemberKinds,
    ::testing::Values(
        MemberCase{"IntTruncatesDown", "trail_length = 2.9", "trail_length", "2"},
        MemberCase{"IntTruncatesTowardZero", "trail_interval = -2.9", "trail_interval", "-2"},
        MemberCase{"IntFromText", "state = '4'", "state", "4"},
        MemberCase{"IntDefault", "", "trail_length", "1024"},
        MemberCase{"BoolFromZeroIsTrue", "locked = 0", "locked", "true"},
        MemberCase{"BoolFalse", "locked = false", "locked", "false"},
        MemberCase{"BoolDefault", "", "locked", "false"},
        MemberCase{"FloatNarrowed", "gun_inaccuracy = 0.1", "gun_inaccuracy", "0.10000000149012"},
        MemberCase{"ColorPartialIsZeroFilled", "color = {2}", "color", "2,0,0#3"},
        MemberCase{"ColorDefault", "", "trail_color", "4,1,0.10000000149012#3"},
        MemberCase{"Vec3PartialIsZeroFilled", "angular_vel = {nil, 0.5}", "angular_vel", "0,0.5,0#3"},
        MemberCase{"TypeIsTheClassName", "", "type", "AgileAttacker"},
        MemberCase{"InheritedFromChaser", "max_speed = 3", "max_speed", "3"},
        MemberCase{"ChaserDefaultChanged", "", "size", "1"},
        MemberCase{"InheritedFromGameObject", "pos = {1, 2}", "pos", "1,2,0#3"}),
    luatest::CaseName());

TEST_F(AgileAttackerMembers, NilReadsAsFalse) {
  CreateAndRead("locked = true", "locked");
  // The member's reader is called directly because a Lua table cannot hold nil: a key set to nil
  // is simply absent and would never reach it.
  auto& entry = object->GetFactory()->members.at("locked");
  lua_pushnil(L);
  entry.read(object.get(), L, -1);
  lua_pop(L, 1);
  EXPECT_FALSE(static_cast<AgileAttacker*>(object.get())->locked);
}

TEST_F(AgileAttackerMembers, AnUnknownKeyIsReportedWhileTheOthersApply) {
  CreateAndRead("", "type");
  Push("{state_attacking_speed_limit = 30, no_such_member = 1, trail_color = {1, 2, 3}, type = 'Chaser'}");
  // False reports the unknown key, yet the valid keys in the same table must still take effect.
  EXPECT_FALSE(object->SetDataMembers(&m));
  lua_pop(L, 1);
  auto* bot = static_cast<AgileAttacker*>(object.get());
  EXPECT_EQ(bot->state_attacking_speed_limit, 30.0f);
  EXPECT_EQ(bot->trail_color, math3::Color<float>(1, 2, 3));
  // The type is read-only.
  Push("{type = 1}");
  // The placeholder 1 is replaced by the class name, so the earlier attempt to set 'Chaser' left
  // no trace.
  EXPECT_TRUE(object->GetDataMembers(&m));
  EXPECT_EQ(Eval("pushed.type"), "AgileAttacker");
  lua_pop(L, 1);
}

}  // namespace agileattacker_test

// The fighter on a cleared world with steps injected by the test: its random start, the drift towards
// the player, the meeting that heals and refuels, the bullets that hit it and who is counted for
// shooting it, the death hooks before the built-in reaction, being eaten by a chewer, and its members
// as scripts see them. Drawing needs GL: fighter_draw_test.
#include "bots/fighter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/soundbuffers.h"
#include "bots/chewer.h"
#include "scripting/lua/corelua.h"
#include "tests/bots/bot_fixture.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/wav.h"
#include "tests/world/world_fixture.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace fighter_test {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

// One step is about 0.0143 s, so a fighter at speed 4 covers about 0.057 in a step and 70 steps
// make one second.
constexpr double kStep = 1.0 / 70;

// 8-bit mono PCM at 8000 Hz.
static std::string Wav(const std::string& data) {
  return testsupport::Wav(8, 1, 8000, data);
}

// The angle between the fighter's nose (local -z, it holds no shape) and the direction to p.
static double NoseAngleTo(const Fighter& f, const Vec3d& p) {
  const Vec3f nose = math3::QuaternionToMatrix3(f.orientation) * Vec3f(0, 0, -1);
  const Vec3f to = Vec3f(p - f.pos).Normalized();
  // Rounding in the float vectors can push the dot product slightly past 1, where acos gives NaN
  // and every comparison on the angle would fail, so it is clamped first.
  return std::acos(std::clamp(static_cast<double>(Dot(nose, to)), -1.0, 1.0));
}

// A fighter (id 3) at the origin of a cleared world whose player (id 1) is far away at (0, 0, -100);
// hooks note their arguments into the Lua table `calls`.
class FighterTest : public bottest::BotWorldTest {
 protected:
  // The member bot is built before this body runs, so its id is set here and Clear() concerns only
  // the world. StartNotes comes last, once the world and the player are in place.
  FighterTest() {
    Write("click1.wav", Wav(std::string(100, '\x70')));
    GetAudioManager();
    Clear();
    // Collide takes no step argument, yet the chewer test expects it to advance wiggle_time by
    // kStep, so the world's own step has to agree with the one passed to Update.
    w->dt = kStep;
    ResetPlayer({0, 0, -100});
    SetPlayer({0, 0, -100});
    w->player->health = 1;
    w->player->bonus_time = {};
    bot->id = 3;
    StartNotes();
  }
  // Hooks are plain Lua globals, so each one a test may have defined is set back to nil; a hook
  // left behind would answer in place of the built-in reaction.
  ~FighterTest() override {
    Run("calls = nil; note = nil; on_chaser_death = nil; sound_on_chaser_death = nil; "
        "sound_on_chaser_hit = nil");
    Clear();
    w->dt = 0;
  }

  // The player's object and flight positions together, at rest.
  void SetPlayer(const Vec3d& p) {
    w->player->pos = p;
    w->player->flight_view.current.position = p;
    w->player->vel = {0, 0, 0};
  }
  // Reads the running count of the first score window. Tests that loop over cases call
  // ClearWindows first, so that each case counts from zero.
  int Score(int stat) const { return w->player->score_keeper.windows[0].current[stat]; }
  // A bullet whose path runs along z through x = 0 (a hit) or far beside the fighter.
  static Bullets::Bullet Shot(int32_t owner, float x = 0, int32_t lifetime = 10) {
    Bullets::Bullet b;
    b.old_pos = {x, 0, 5};
    b.pos = {x, 0, -5};
    b.vel = {0, 0, -120};
    b.owner = owner;
    b.lifetime = lifetime;
    return b;
  }

  // It is not put among the world's objects here; the chewer test does that itself. Its max_speed
  // is drawn at random, so tests compare with bot->max_speed and not with a constant.
  StrongPtr<Fighter> bot = new Fighter();
};

// Replays the constructor's random draws on a second generator with the same seed. The number and
// order of the draws are part of what is tested: an added or swapped draw in the constructor
// breaks the comparison.
TEST_F(FighterTest, StartValuesAndDefaults) {
  FirstRandomGenerator().seed(5);
  MT19937 first(5);
  StrongPtr<Fighter> f = new Fighter();
  UniformDraw(first);  // the Chaser's health, replaced
  // The draw is scaled to 0 to 1, which gives a speed between 3.8 and 4.2.
  EXPECT_EQ(f->max_speed, static_cast<float>(4.0f * (0.95 + 0.1 * (first() / 4294967295.0))));
  const uint32_t seeds = static_cast<uint32_t>(w->shape_maker.seeds.size());
  EXPECT_EQ(f->seed_id, static_cast<int32_t>(UniformIndex(first, 100 * seeds)));
  // Equal generator states prove that the constructor drew nothing beyond the values replayed
  // above.
  EXPECT_TRUE(FirstRandomGenerator() == first);

  EXPECT_EQ(f->health, 100.0f);
  EXPECT_FLOAT_EQ(f->size, 0.45f);
  EXPECT_EQ(f->shockwave_damage_scale, 0.0f);
  EXPECT_EQ(f->last_hitter, -1);
  EXPECT_EQ(f->GetClassName(), "Fighter");
  EXPECT_EQ(GlobGameObjectFactory()->New("Fighter")->GetClassName(), "Fighter");
  EXPECT_EQ(f->GetHUDCategory(), 0);
  EXPECT_FALSE(f->IsAimbotTarget(w->player.get()));
  EXPECT_EQ(f->roll_servo.velocity.max, 0.2f);
  EXPECT_EQ(f->pitch_servo.velocity.min, -8.0f);
  EXPECT_EQ(f->yaw_servo.acceleration.max, 0.025f);
  EXPECT_EQ(f->yaw_servo.jerk.min, -0.125f);
  EXPECT_EQ(f->pitch_servo.lookahead, 0.35f);

  testsupport::CaptureStreams cap;
  // Drops the last reference, so the destructor runs while the output is being captured.
  f = nullptr;
  EXPECT_NE(cap.Out().find(") Fighter::~Fighter()\n"), std::string::npos);
}

TEST_F(FighterTest, DriftsTowardsThePlayerAtConstantSpeed) {
  // The player off to the side: the nose must turn onto it while the speed stays the same.
  SetPlayer({60, 20, -40});
  // The direction (60, 20, -40) has length 74.8, and the nose points along -z, so the angle starts
  // at acos(40 / 74.8), about 58 degrees. It has to end below a quarter of that, about 14 degrees.
  const double start_angle = NoseAngleTo(*bot, w->player->pos);
  const double start_distance = (w->player->pos - bot->pos).Length();
  // 700 steps are 10 seconds, in which the fighter flies 38 to 42 units. It cannot reach the
  // player 74.8 away, so no meeting disturbs the run.
  for (int step = 0; step < 700; ++step) {
    const Vec3d before = bot->pos;
    bot->Update(w, kStep);
    ASSERT_NEAR(bot->vel.Length(), bot->max_speed, 1e-4);
    ASSERT_NEAR((bot->pos - before).Length(), bot->max_speed * kStep, 1e-5);
    EXPECT_EQ(bot->old_pos, before);
    // The radius covers the size plus the way flown in one step, about 0.45 + 0.057 = 0.507, so
    // that fast movement is not missed between two positions.
    EXPECT_FLOAT_EQ(bot->collision_radius, static_cast<float>(bot->max_speed * kStep + bot->size));
  }
  EXPECT_LT(NoseAngleTo(*bot, w->player->pos), start_angle / 4);
  EXPECT_LT((w->player->pos - bot->pos).Length(), start_distance - 10);
  EXPECT_FALSE(bot->shooting);
  EXPECT_EQ(bot->sound_priority, -1.0f);
  EXPECT_NEAR(bot->wiggle_time, 700 * kStep, 1e-3);
  // The old value trails by exactly one step, 9.986 against 10. The tolerance allows for the
  // rounding of 700 float additions.
  EXPECT_NEAR(bot->old_wiggle_time, 699 * kStep, 1e-3);

  // Locked, the servos still work but the fighter neither turns nor moves.
  StrongPtr<Fighter> locked = new Fighter();
  locked->locked = true;
  locked->angular_vel = {0, 0.5f, 0};
  for (int step = 0; step < 20; ++step) locked->Update(w, kStep);
  EXPECT_EQ(locked->pos, Vec3d(0, 0, 0));
  // w is exactly 1 only without rotation, so even one step of turning with the angular velocity
  // set above would show here.
  EXPECT_EQ(locked->orientation.w, 1.0f);
  EXPECT_NE(locked->pitch_servo.position.value, 0.0f);
  EXPECT_NE(locked->angular_vel, Vec3f(0, 0.5f, 0));
}

// The reach is twice the size, 0.9, so 0.85 is a meeting and 0.91 is not. Each step of a meeting
// adds the step time to the player's health, at most up to 1, lifts the fuel to at least 20 and
// restores the fighter to 100. Only the score waits for meetup_time to run out.
TEST_F(FighterTest, AMeetingHealsAndRefuelsAndScoresOncePerInterval) {
  struct Case {
    const char* name;
    Vec3d player_at;
    float player_health;
    float fuel;
    float meetup_time;
    int ghosts;
    float player_health_after;
    float fuel_after;
    float bot_health_after;
  } cases[] = {
      {"a meeting", {0, 0.85, 0}, 0.5f, 3, 0, 1, static_cast<float>(0.5 + kStep), 20, 100},
      {"healed up to full", {0, 0.85, 0}, 0.999f, 30, 0, 1, 1, 30, 100},
      {"too soon to score again", {0, 0.85, 0}, 0.5f, 3, 100, 0, static_cast<float>(0.5 + kStep), 20, 100},
      {"scores once the interval has run out",
       {0, 0.85, 0},
       1,
       3,
       static_cast<float>(kStep / 2),
       1,
       1,
       20,
       100},
      {"beyond twice the size", {0, 0.91, 0}, 0.5f, 3, 0, 0, 0.5f, 3, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->player->score_keeper.ClearWindows();
    StrongPtr<Fighter> f = new Fighter();
    // Locked, it keeps its distance from the player; a free step of about 0.057 is longer than the
    // 0.05 and 0.01 that separate the cases from the limit.
    f->locked = true;
    f->health = 40;
    f->meetup_time = c.meetup_time;
    SetPlayer(c.player_at);
    w->player->health = c.player_health;
    w->player->bonus_time[Player::kFuel] = c.fuel;
    f->Update(w, kStep);
    EXPECT_EQ(Score(kScoreGhostsMet), c.ghosts);
    EXPECT_FLOAT_EQ(w->player->health, c.player_health_after);
    EXPECT_EQ(w->player->bonus_time[Player::kFuel], c.fuel_after);
    EXPECT_EQ(f->health, c.bot_health_after);
    if (c.ghosts) {
      // Exactly 180: the interval is restarted after this step's countdown and not shortened by
      // it.
      EXPECT_EQ(f->meetup_time, 180.0f);
    }
  }
  // Meeting for many steps: scored once, healed in every step.
  w->player->score_keeper.ClearWindows();
  SetPlayer({0, 0.85, 0});
  w->player->health = 0.5f;
  bot->locked = true;
  // Ten steps add about 0.143 health, but they are far shorter than the 180 second interval, so
  // only the first one scores.
  for (int step = 0; step < 10; ++step) bot->Update(w, kStep);
  EXPECT_EQ(Score(kScoreGhostsMet), 1);
  EXPECT_NEAR(w->player->health, 0.5 + 10 * kStep, 1e-5);
}

TEST_F(FighterTest, BulletsOfEveryOwnerButItselfHit) {
  ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  struct Case {
    const char* name;
    Bullets::Bullet bullet;
    bool alive;
    bool hits;
  } cases[] = {
      {"the player's bullet", Shot(kPlayerId), true, true},
      {"another bot's bullet", Shot(9), true, true},
      {"its own bullet", Shot(3), true, false},
      {"a spent bullet", Shot(kPlayerId, 0, 0), true, false},
      {"a path that passes by", Shot(kPlayerId, 0.5f), true, false},
      {"a dead fighter", Shot(kPlayerId), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sparks and sounds are counted per case, so the world is emptied each time. The fighter is
    // reused, and its changed fields are reset by hand below.
    Clear();
    bot->alive = c.alive;
    bot->health = 100;
    bot->last_hitter = -1;
    // A copy, because a hit writes -1 into the bullet's lifetime while the case keeps the original
    // value for the comparison.
    Bullets::Bullet b = c.bullet;
    EXPECT_EQ(bot->TestCollision(&b, 0), c.hits);
    EXPECT_EQ(b.lifetime, c.hits ? -1 : c.bullet.lifetime);
    EXPECT_EQ(bot->health, c.hits ? 98.0f : 100.0f);
    EXPECT_EQ(bot->last_hitter, c.hits ? c.bullet.owner : -1);
    EXPECT_EQ(w->sparks->bullets.size(), c.hits ? 40u : 0u);
    const std::vector<SoundObject*> blips = Objects<SoundObject>();
    ASSERT_EQ(blips.size(), c.hits ? 1u : 0u);
    if (!c.hits) continue;
    EXPECT_EQ(blips[0]->al_buffer, GetBlipSoundBuffer());
    EXPECT_EQ(blips[0]->sound_gain, 0.2f);
    EXPECT_EQ(blips[0]->sound_pitch, 300 / 105.0f);
    // The bullet comes from +z, so the blip sits where it enters the sphere, at z = 0.45, and not
    // at the fighter's centre.
    EXPECT_NEAR(blips[0]->pos.z, 0.45, 1e-5);
  }
  // The hit hook replaces the blip.
  Clear();
  bot->alive = true;
  bot->health = 50;
  ASSERT_TRUE(Run("function sound_on_chaser_hit(...) note('hit', ...) return true end"));
  Bullets::Bullet b = Shot(kPlayerId);
  b.vel = {0, 0, -60};
  EXPECT_TRUE(bot->TestCollision(&b, 0));
  // The hook gets the health before the damage, 50, then the hit point, a zero vector and the
  // bullet's velocity. The long number is the float 0.45 widened to double. The damage is still
  // applied when the hook returns true, as the 49 below shows.
  EXPECT_EQ(Calls(), "hit 50 0 0 0.45000001788139 0 0 0 0 0 -60");
  EXPECT_TRUE(Objects<SoundObject>().empty());
  EXPECT_EQ(bot->health, 49.0f);
}

// The owner is compared with the player's present id and not with the constant kPlayerId: when the
// player has id 7, a bullet of owner 1 earns nothing.
TEST_F(FighterTest, OnlyThePlayerIsCountedForShootingIt) {
  struct Case {
    const char* name;
    int32_t player_id;
    int32_t owner;
    int allies_shot;
  } cases[] = {
      {"the player", kPlayerId, kPlayerId, 1},
      // Objects the level's scripts made before the player took the first ids.
      {"a player with a later id", 7, 7, 1},
      {"owner 1 is another object then", 7, 1, 0},
      {"another bot", kPlayerId, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    w->player->score_keeper.ClearWindows();
    w->player->id = c.player_id;
    StrongPtr<Fighter> f = new Fighter();
    f->id = 3;
    // One hit takes 2, so the fighter dies within TestCollision and no Update is needed. It
    // explodes whoever fired the bullet.
    f->health = 1;
    Bullets::Bullet b = Shot(c.owner);
    {
      testsupport::CaptureStreams quiet;
      EXPECT_TRUE(f->TestCollision(&b, 0));
    }
    EXPECT_FALSE(f->alive);
    EXPECT_EQ(Score(kScoreAlliesShot), c.allies_shot);
    EXPECT_EQ(w->explosions->explosions.size(), 1u);
  }
}

// The order is the death hook, then the sound hook. A true from the first suppresses the explosion
// and the click; a true from the second suppresses only the click. A hook that is absent or
// returns false lets the built-in reaction go on.
TEST_F(FighterTest, DeathHooksComeBeforeTheBuiltInReaction) {
  ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  struct Case {
    const char* name;
    const char* hooks;
    std::string calls;
    size_t explosions;
    size_t clicks;
  } cases[] = {
      {"the death hook handles it", "function on_chaser_death(...) note('death', ...) return true end",
       "death 1 2 3 0 1 0", 0, 0},
      {"missing hooks count as not handled", "", "", 1, 1},
      {"the sound hook handles the sound",
       "function on_chaser_death() return false end "
       "function sound_on_chaser_death(...) note('sound', ...) return true end",
       "sound 1 2 3 0 1 0", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    // Removes the hooks of the case before; otherwise the case without hooks would still find the
    // first case's handler.
    Run("on_chaser_death = nil; sound_on_chaser_death = nil; calls = {}");
    ASSERT_TRUE(Run(c.hooks));
    StrongPtr<Fighter> dying = new Fighter();
    dying->health = -1;
    dying->pos = {1, 2, 3};
    // The velocity of the step before: the death comes before this step's steering.
    dying->vel = {0, 1, 0};
    std::string out;
    {
      testsupport::CaptureStreams cap;
      dying->Update(w, kStep);
      out = cap.Out();
    }
    EXPECT_FALSE(dying->alive);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(w->explosions->explosions.size(), c.explosions);
    const std::vector<SoundObject*> sounds = Objects<SoundObject>();
    ASSERT_EQ(sounds.size(), c.clicks);
    if (c.clicks) {
      EXPECT_EQ(sounds[0]->al_buffer, GetClickSoundBuffer());
      EXPECT_EQ(sounds[0]->sound_gain, 2.5f);
      EXPECT_DOUBLE_EQ(sounds[0]->lifetime, 2.0 / 7.0);
    }
    EXPECT_EQ(out.find(") kaboom\n") != std::string::npos, c.clicks > 0);
    if (!*c.hooks) {
      EXPECT_NE(out.find("on_chaser_death"), std::string::npos);
    }
    // The step goes on after the death: the fighter still moved.
    EXPECT_NE(dying->pos, Vec3d(1, 2, 3));
    // Dead once: a later step changes nothing.
    const Vec3d at = dying->pos;
    // The fighter is dead by now, so this step must neither move it nor add an explosion.
    dying->Update(w, kStep);
    EXPECT_EQ(dying->pos, at);
    EXPECT_EQ(w->explosions->explosions.size(), c.explosions);
  }
}

TEST_F(FighterTest, RunningOutOfLifetimeIsQuiet) {
  // The hook is defined so that a call would leave a note; without it an empty log would prove
  // nothing. The same holds for the chewer test below.
  Run("function on_chaser_death(...) note('death', ...) return true end");
  // Half a step of lifetime runs out within this Update. That is checked before the health, so the
  // health of -1 set below causes no death reaction, and the fighter does not move either.
  bot->lifetime = static_cast<float>(kStep / 2);
  bot->health = -1;
  bot->Update(w, kStep);
  EXPECT_FALSE(bot->alive);
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(bot->pos, Vec3d(0, 0, 0));
  EXPECT_TRUE(w->explosions->explosions.empty());
}

// A bite takes 0.2 health, so 0.3 falls to 0.1 and the second bite kills. Being eaten counts as
// eaten and not as shot, and it bypasses the death hook and the explosion.
TEST_F(FighterTest, AChewerEatsItWithoutAnExplosion) {
  ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  Run("function on_chaser_death(...) note('death', ...) return true end");
  StrongPtr<Chewer> chewer = new Chewer();
  chewer->id = 4;
  chewer->locked = true;
  chewer->pos = chewer->old_pos = {0, 0, 0.5};
  chewer->prey = bot;
  w->objects->Add(bot);
  bot->health = 0.3f;
  EXPECT_TRUE(chewer->Collide(bot.get()));
  EXPECT_FLOAT_EQ(bot->health, 0.1f);
  EXPECT_EQ(bot->last_hitter, 4);
  EXPECT_FLOAT_EQ(bot->wiggle_time, static_cast<float>(kStep));
  const std::vector<SoundObject*> blips = Objects<SoundObject>();
  ASSERT_EQ(blips.size(), 1u);
  EXPECT_EQ(blips[0]->al_buffer, GetBlipSoundBuffer());
  EXPECT_EQ(blips[0]->sound_gain, 0.001f);
  // The exponent is (0.101 - 0.8) * 4 = -2.796, a pitch of about 0.061.
  EXPECT_FLOAT_EQ(blips[0]->sound_pitch, std::exp((10.1f * 0.01f - 0.8f) * 4));
  EXPECT_DOUBLE_EQ(blips[0]->lifetime, 1.0 / 7.0);
  EXPECT_TRUE(bot->alive);

  chewer->Update(w, kStep);  // chews: the second bite
  EXPECT_FALSE(bot->alive);
  EXPECT_EQ(Score(kScoreAlliesEaten), 1);
  EXPECT_EQ(Score(kScoreAlliesShot), 0);
  EXPECT_EQ(Calls(), "");
  EXPECT_TRUE(w->explosions->explosions.empty());
  // One blip for each bite; the killing bite sounds as well.
  EXPECT_EQ(Objects<SoundObject>().size(), 2u);

  // Dead already: no further bite counts.
  bot->OnEatenBy(chewer.get());
  EXPECT_EQ(Score(kScoreAlliesEaten), 1);
  EXPECT_EQ(Objects<SoundObject>().size(), 2u);
}

// Members through the Lua tables of scripts, on a registry whose inheritance has been propagated.
class FighterMembers : public worldtest::LuaTableTest {};

// Shows the conversions from Lua: 0 counts as true, as in Lua itself, 7.9 is cut to 7, and the
// missing vector components become 0. The members not given keep their defaults.
TEST_F(FighterMembers, ReadBackAsScriptsSeeThem) {
  Push("{type = 'Fighter', locked = 0, seed_id = 7.9, wiggle_depth = 2, angular_vel = {1}, max_speed = 3}");
  PGameObject object = GlobGameObjectFactory()->NewFromLua(&m);
  lua_pop(L, 1);
  ASSERT_TRUE(object);
  Push("{get_all = true}");
  ASSERT_TRUE(object->GetDataMembers(&m));
  // lua_setglobal pops the table from the top of the stack, so it has to follow GetDataMembers
  // directly.
  lua_setglobal(L, "got");
  // table.concat accepts only strings and numbers, so the boolean goes through tostring and the
  // vector is joined on its own first.
  EXPECT_EQ(Eval("table.concat({got.type, tostring(got.locked), got.seed_id, got.wiggle_depth, "
                 "table.concat(got.angular_vel, ','), got.max_speed, got.max_health, got.meetup_time, "
                 "got.bullet_brightness, got.wiggle_time, got.old_wiggle_time, got.health}, ' ')"),
            "Fighter true 7 2 1,0,0 3 100 0 1 0 0 100");
}

}  // namespace fighter_test

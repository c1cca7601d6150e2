// Chasers: their defaults, pursuit, magazine fire by difficulty, shock waves, spawned copies, bullet
// hits and deaths with their Lua hooks, effects and score, and the class made from a script table.
#include "world/chaser.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/soundbuffers.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/wav.h"
#include "tests/world/world_fixture.h"
#include "utils/colorramp.h"
#include "utils/rgbe.h"
#include "world/bonuspod.h"
#include "world/fireworkfragment.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace chaser_test {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

// Length in seconds of the step most tests pass to Update. Expected lifetimes are written over the
// same 70, so 20.0 / 70.0 stands for twenty steps.
constexpr double kStep = 1.0 / 70;

// 8-bit mono PCM at 8000 Hz.
static std::string Wav(const std::string& data) {
  return testsupport::Wav(8, 1, 8000, data);
}

// A chaser at the origin in a cleared world; its hooks note their arguments into the Lua table `calls`.
class ChaserTest : public luatest::LuaTest {
 protected:
  // The members w and chaser get their initial values before this body runs, so the world is
  // cleared with the chaser already built. The chaser is never added to the world's objects; only
  // the StrongPtr below holds it.
  ChaserTest() {
    // One byte per sample, so this sound is 200 bytes long, the size that
    // DeathHooksDecideWhatFollows reads back from OpenAL.
    Write("spawn1.wav", Wav(std::string(200, '\x90')));
    Write("click1.wav", Wav(std::string(100, '\x70')));
    w->objects->Clear();
    w->sparks->Clear();
    w->player_bullets->Clear();
    w->enemy_bullets->Clear();
    w->explosions->explosions.clear();
    w->dt = kStep;
    // EnemiesShot reads a running counter, so it has to start from zero for the tests to expect 0
    // or 1.
    w->player->score_keeper.ClearWindows();
    w->player->pos = {0, 0, 50};
    // Pursuit and aiming follow flight_view, while the sound priority is measured from pos. Tests
    // that move the player set whichever of the two they are about.
    w->player->flight_view.current.position = {0, 0, 50};
    w->player->flight_view.velocity = {0, 0, 0};
    chaser->pos = chaser->old_pos = {0, 0, 0};
    // The id marks the chaser's own bullets. The health is pinned because the constructor draws it
    // at random, up to 300.
    chaser->id = 3;
    chaser->health = 100;
    Run("calls = {}\n"
        "function note(name, ...) table.insert(calls, name .. ' ' .. table.concat({...}, ' ')) end");
  }
  // Hooks are Lua globals, and the world and the settings are shared too, so whatever a test
  // leaves behind could steer the next one.
  ~ChaserTest() override {
    Run("calls = nil; note = nil; on_chaser_death = nil; sound_on_chaser_death = nil; "
        "sound_on_chaser_hit = nil; on_object_created = nil");
    game_difficulty.ResetToDefault();
    visual_fancy_explosions.ResetToDefault();
    w->objects->Clear();
    w->dt = 0;
  }

  bool Run(const std::string& code) { return luatest::RunLua(GetCoreLua()->State(), code); }
  // Joins the noted calls in the order they were made, so one string comparison checks which hooks
  // ran, their order and their arguments. With no calls it is empty.
  std::string Calls() { return luatest::Eval(GetCoreLua()->State(), "table.concat(calls, '; ')"); }
  int EnemiesShot() const { return w->player->score_keeper.windows[0].current[kScoreEnemiesShot]; }
  // The objects of the class that the world holds, in id order.
  template <class T>
  std::vector<T*> Objects() const {
    // The pointers are borrowed from the world. A test that clears the world and goes on using an
    // object must take a StrongPtr first.
    std::vector<T*> found;
    for (const auto& entry : w->objects->objects)
      if (T* o = dynamic_cast<T*>(entry.second.get())) found.push_back(o);
    return found;
  }
  // Keeps the chaser from moving and firing in an update.
  void Hold() {
    // Zero acceleration stops the steering, but a velocity the test has set is left in place. The
    // long reload timer keeps an empty magazine empty; a test that wants shots fills
    // bullet_counter itself.
    chaser->acceleration = 0;
    chaser->reload_timer = 100;
  }

  World* w = GetWorld();
  // Built after w is set. The constructor reads the world's time and draws from the first random
  // generator, so creating a chaser shifts later random draws.
  StrongPtr<Chaser> chaser = new Chaser();
};

TEST_F(ChaserTest, DefaultsAndTheHealthDraw) {
  // A time other than zero shows that playback_start is taken from the world's clock. The clock
  // goes back to 0 before the check, so the value must have been stored at construction.
  GetWorld()->time = 7.5;
  FirstRandomGenerator().seed(11);
  // A twin generator with the same seed predicts the draw. Comparing the two states afterwards
  // proves that construction uses up exactly one draw.
  MT19937 expected(11);
  StrongPtr<Chaser> c = new Chaser();
  EXPECT_EQ(c->health, static_cast<float>(UniformDraw(expected) * 300));
  EXPECT_TRUE(FirstRandomGenerator() == expected);
  GetWorld()->time = 0;
  EXPECT_EQ(c->size, 0.6f);
  EXPECT_EQ(c->max_speed, 4.0f);
  EXPECT_EQ(c->acceleration, 0.2f);
  EXPECT_EQ(c->shockwave_damage_scale, 1.0f);
  // 1e38 still fits in a float and is far longer than any game, so by default a chaser neither
  // expires nor spawns copies.
  EXPECT_EQ(c->lifetime, 1e38f);
  EXPECT_EQ(c->bullet_counter, 0);
  EXPECT_EQ(c->reload_timer, 5.0f);
  EXPECT_FALSE(c->shooting);
  EXPECT_EQ(c->death_bonus_spawn_probability, 0.3f);
  EXPECT_EQ(c->shape, nullptr);
  EXPECT_EQ(c->spawn_interval, 1e38f);
  EXPECT_EQ(c->spawn_countdown, 1e38f);
  EXPECT_EQ(c->faction, -1);
  EXPECT_EQ(c->al_buffer, GetEngineSoundBuffer());
  EXPECT_EQ(c->sound_flags, 1);
  EXPECT_EQ(c->sound_gain, 0.2f);
  EXPECT_EQ(c->playback_start, 7.5);
  EXPECT_EQ(c->GetClassName(), "Chaser");
  EXPECT_TRUE(c->IsAimbotTarget(w->player.get()));
  EXPECT_FALSE(c->IsEffectObject());
  EXPECT_EQ(c->GetHUDCategory(), 3);
  EXPECT_FALSE(c->Collide(w->player.get()));

  // Eaten, it lives on, and any hit then kills it.
  c->OnEatenBy(w->player.get());
  EXPECT_TRUE(c->alive);
  EXPECT_EQ(c->health, 0.001f);
}

// The player is straight along x, so the expected velocity has a single component and each case
// comes down to one speed.
TEST_F(ChaserTest, PursuitSteersTowardThePlayerAndCapsTheSpeed) {
  chaser->reload_timer = 100;
  w->player->flight_view.current.position = {10, 0, 0};
  // Speed gained in one step, about 0.00286.
  const float a = static_cast<float>(0.2 * kStep);
  struct Case {
    const char* name;
    Vec3f vel;
    float speed;  // after the step
  } cases[] = {
      {"from rest", {0, 0, 0}, a},
      {"at top speed", {4, 0, 0}, 4},
      {"just over", {4 + 1.5f * a, 0, 0}, 4},
      {"far over: falls by one step's acceleration", {10, 0, 0}, 10 - a},
  };
  // Starting at 4 + 1.5a the speed lands exactly on 4, while from 10 it drops only by a. The cap
  // therefore slows a fast chaser gradually instead of cutting it to the maximum at once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chaser->pos = chaser->old_pos = {0, 0, 0};
    chaser->vel = c.vel;
    // At the identity the body points along local -z, so each case has to turn it by a right angle
    // to face x.
    chaser->orientation = {1, 0, 0, 0};
    chaser->Update(w, kStep);
    EXPECT_NEAR(chaser->vel.x, c.speed, 1e-5);
    EXPECT_EQ(chaser->vel.y, 0.0f);
    // The move uses the velocity after steering: from rest, the chaser already covers a * kStep in
    // its first step.
    EXPECT_NEAR(chaser->pos.x, c.speed * kStep, 1e-6);
    // The body's axis (local -z) now points along the velocity.
    const Vec3f axis = math3::QuaternionToMatrix3(chaser->orientation) * Vec3f(0, 0, -1);
    EXPECT_NEAR(axis.x, 1, 1e-5);
    EXPECT_NEAR(axis.z, 0, 1e-3);
    EXPECT_EQ(chaser->collision_radius, 0.6f);
  }
}

TEST_F(ChaserTest, LeadsAMovingPlayer) {
  chaser->reload_timer = 100;
  // 1000 / 70 is about 14.3 per step, more than the whole top speed of 4, so nothing of the old
  // velocity remains.
  chaser->acceleration = 1000;  // turns onto the wanted velocity in one step
  w->player->flight_view.current.position = {0, 0, -8};
  w->player->flight_view.velocity = {3, 0, 0};
  chaser->Update(w, kStep);
  // At top speed 4 it meets the player moving at 3 after t = 8 / sqrt(7): aimed at (3 t, 0, -8).
  const double t = 8 / std::sqrt(7.0);
  const Vec3f wanted = Vec3f(static_cast<float>(3 * t), 0, -8).Normalized() * 4.0f;
  EXPECT_NEAR(chaser->vel.x, wanted.x, 1e-3);
  EXPECT_NEAR(chaser->vel.z, wanted.z, 1e-3);
}

TEST_F(ChaserTest, ThePlayerOnTheChaserGivesNoDirectionAndNoFault) {
  // With a loaded magazine, only the missing direction can hold the shot back.
  chaser->bullet_counter = 60;
  chaser->acceleration = 0.2f;
  w->player->pos = {0, 0, 0};
  w->player->flight_view.current.position = {0, 0, 0};
  const math3::Quaternion<float> before = chaser->orientation;
  chaser->Update(w, kStep);
  // Normalizing a zero distance would give NaN, which fails every equality check, so these
  // comparisons also show that no NaN got into the motion.
  EXPECT_EQ(chaser->vel, Vec3f(0, 0, 0));
  EXPECT_EQ(chaser->pos, Vec3d(0, 0, 0));
  // At rest the orientation stays as it was.
  EXPECT_EQ(chaser->orientation.w, before.w);
  EXPECT_EQ(chaser->orientation.z, before.z);
  EXPECT_FALSE(chaser->shooting);
  EXPECT_EQ(chaser->sound_priority, -1.0f);
}

TEST_F(ChaserTest, FlyingStraightAgainstItsAxisKeepsTheOrientation) {
  Hold();
  // Raised above the speed of 5 so that the cap plays no part.
  chaser->max_speed = 10;
  // The velocity is exactly opposite to the body's axis. The cross product of the two is zero and
  // names no axis to turn about, so the orientation is kept rather than filled with NaN.
  chaser->vel = {0, 0, 5};  // the axis is local -z
  chaser->Update(w, kStep);
  EXPECT_EQ(chaser->orientation.w, 1.0f);
  EXPECT_EQ(chaser->orientation.x, 0.0f);
  EXPECT_EQ(chaser->orientation.y, 0.0f);
  EXPECT_EQ(chaser->orientation.z, 0.0f);
}

TEST_F(ChaserTest, FiresAtTheBulletSpeedOfTheDifficulty) {
  struct Case {
    int difficulty;
    float speed;  // 0: never fires
  } cases[] = {{0, 0}, {1, 5}, {2, 10}, {3, 15}, {4, 30}};
  w->player->flight_view.current.position = {0, 0, -10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difficulty);
    game_difficulty.Set(c.difficulty);
    // Bullets from the case before would break the count of one.
    w->enemy_bullets->Clear();
    chaser->pos = chaser->old_pos = {0, 0, 0};
    chaser->vel = {0, 0, 0};
    chaser->acceleration = 0;
    // The round count shows whether a shot was taken: it stays at 60 when the chaser holds fire
    // and drops to 59 after one update with a shot.
    chaser->bullet_counter = 60;
    chaser->Update(w, kStep);
    if (c.speed == 0) {
      EXPECT_TRUE(w->enemy_bullets->bullets.empty());
      EXPECT_FALSE(chaser->shooting);
      EXPECT_EQ(chaser->bullet_counter, 60);
      continue;
    }
    ASSERT_EQ(w->enemy_bullets->bullets.size(), 1u);
    const Bullets::Bullet& b = w->enemy_bullets->bullets[0];
    EXPECT_EQ(b.pos, Vec3f(0, 0, 0));
    // A new bullet has not moved yet, so its swept path has no length.
    EXPECT_EQ(b.old_pos, b.pos);
    EXPECT_NEAR(b.vel.z, -c.speed, 1e-3);
    EXPECT_NEAR(b.vel.x, 0, 1e-6);
    EXPECT_EQ(b.color, PackColorRGBE(BlackbodyColor(30000)));
    // 350 is 5 times 70, in line with the five-second limit on firing solutions tested below.
    EXPECT_EQ(b.lifetime, 350);
    EXPECT_EQ(b.owner, chaser->id);
    EXPECT_EQ(b.power, 1.0f);
    EXPECT_TRUE(chaser->shooting);
    EXPECT_EQ(chaser->bullet_counter, 59);
  }
}

TEST_F(ChaserTest, NoFiringSolutionBeyondFiveSecondsOrInsideTheLead) {
  // 30 units at speed 5 take 6 seconds, over the limit of 5, so the shot is refused although the
  // magazine is full.
  w->player->flight_view.current.position = {0, 0, -30};  // 6 s away at speed 5
  chaser->acceleration = 0;
  chaser->bullet_counter = 60;
  chaser->Update(w, kStep);
  EXPECT_TRUE(w->enemy_bullets->bullets.empty());
  // Closer than the chaser's diameter nothing is fired either.
  w->player->flight_view.current.position = {0, 0, -1};
  chaser->Update(w, kStep);
  EXPECT_TRUE(w->enemy_bullets->bullets.empty());
  // A refused shot costs no round.
  EXPECT_EQ(chaser->bullet_counter, 60);
}

TEST_F(ChaserTest, MagazineReloadsAfterFourAndAHalfSeconds) {
  // The chaser must stay put through these long steps, so that the player is still 10 units away
  // when firing begins.
  chaser->acceleration = 0;
  w->player->flight_view.current.position = {0, 0, -10};
  // The timer starts at 5, and eight half-second steps bring it to 1 with the magazine still
  // empty. The ninth step fills it. Halves are exact in binary, so no rounding shifts the step at
  // which this happens.
  for (int i = 0; i < 8; ++i) chaser->Update(w, 0.5);
  EXPECT_EQ(chaser->bullet_counter, 0);
  EXPECT_FLOAT_EQ(chaser->reload_timer, 1.0f);
  chaser->Update(w, 0.5);
  EXPECT_EQ(chaser->bullet_counter, 60);
  EXPECT_EQ(chaser->reload_timer, 1.0f);
  EXPECT_TRUE(w->enemy_bullets->bullets.empty());  // none in the reloading step
  chaser->Update(w, 0.5);
  EXPECT_EQ(w->enemy_bullets->bullets.size(), 1u);
}

TEST_F(ChaserTest, SoundPriorityWhileFiringFallsWithTheSquaredDistance) {
  Hold();
  // Undoes part of Hold: the chaser stays still but has rounds, and one goes with each update.
  chaser->reload_timer = 5;
  chaser->bullet_counter = 60;
  w->player->flight_view.current.position = {0, 0, -10};
  struct Case {
    Vec3d player_pos;
    float priority;
  } cases[] = {{{0, 0, -10}, 0.002f}, {{0, 2, 0}, 0.05f}, {{0, 0, 0}, std::numeric_limits<float>::max()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player_pos.y);
    // Only pos moves. flight_view stays 10 units ahead, so the chaser keeps its firing solution in
    // all three cases, even with the player's pos on top of it.
    w->player->pos = c.player_pos;
    chaser->Update(w, kStep);
    ASSERT_TRUE(chaser->shooting);
    EXPECT_FLOAT_EQ(chaser->sound_priority, c.priority);
  }
  // An empty magazine ends the shooting, and the priority falls back to -1.
  chaser->bullet_counter = 0;
  chaser->Update(w, kStep);
  EXPECT_EQ(chaser->sound_priority, -1.0f);
}

TEST_F(ChaserTest, ExplosionFrontsHurtWithinThirtyUnits) {
  Hold();
  struct Case {
    float distance;
    float scale;
    float damage;
  } cases[] = {{29, 1, 900.0f / (29 * 29)}, {29, 2, 1800.0f / (29 * 29)}, {10, 1, 9}, {31, 1, 0}, {29, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    chaser->health = 100;
    chaser->shockwave_damage_scale = c.scale;
    w->explosions->explosions.clear();
    Explosions::Explosion e;
    e.pos = {c.distance, 0, 0};
    // The front passes the chaser in this step.
    e.radius = static_cast<float>(c.distance - kStep / 2);
    w->explosions->explosions.push_back(e);
    chaser->Update(w, kStep);
    EXPECT_NEAR(chaser->health, 100 - c.damage, 1e-3);
    // A front already past it does nothing.
    w->explosions->explosions[0].radius = c.distance + 1;
    chaser->Update(w, kStep);
    EXPECT_NEAR(chaser->health, 100 - c.damage, 1e-3);
  }
}

TEST_F(ChaserTest, SpawnsFastShortLivedCopies) {
  Hold();
  chaser->vel = {0, 2, 0};
  chaser->spawn_interval = 3;
  // Shorter than one step of about 0.0143. The first update takes the countdown below zero, and
  // the second one sees that and spawns.
  chaser->spawn_countdown = 0.01f;
  chaser->Update(w, kStep);
  EXPECT_TRUE(Objects<Chaser>().empty());
  EXPECT_FLOAT_EQ(chaser->spawn_countdown, static_cast<float>(0.01 - kStep));
  chaser->Update(w, kStep);
  ASSERT_EQ(Objects<Chaser>().size(), 1u);
  // The countdown restarts from the full interval; the small overshoot below zero is dropped.
  EXPECT_EQ(chaser->spawn_countdown, 3.0f);
  Chaser* copy = Objects<Chaser>()[0];
  // The copy starts one size, 0.6, ahead along the parent's flight.
  EXPECT_NEAR(copy->pos.y, chaser->pos.y + 0.6, 1e-5);
  EXPECT_EQ(copy->old_pos, copy->pos);
  EXPECT_NEAR(copy->vel.y, 12, 1e-5);
  EXPECT_EQ(copy->acceleration, 10.0f);
  EXPECT_EQ(copy->reload_timer, 0.0f);
  // A hit of power 1 costs 100 / 60, about 1.67, so a single bullet is enough for a copy. Shock
  // waves do not touch it, as its damage scale is 0.
  EXPECT_EQ(copy->health, 1.0f);
  EXPECT_EQ(copy->max_speed, 20.0f);
  EXPECT_EQ(copy->shockwave_damage_scale, 0.0f);
  EXPECT_EQ(copy->lifetime, 4.0f);

  // Its four seconds over, it vanishes: no hook, no score, no effects.
  StrongPtr<Chaser> held(copy);
  // The hook would leave a note if it ran, so an empty list shows that running out of lifetime
  // does not go through the death handling.
  Run("function on_chaser_death(...) note('on_chaser_death', ...) return true end");
  w->objects->Clear();
  // Four seconds are 280 steps; one more allows for rounding in the float countdown.
  for (int i = 0; i < 4 * 70 + 1 && held->alive; ++i) held->Update(w, kStep);
  EXPECT_FALSE(held->alive);
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(EnemiesShot(), 0);
  EXPECT_TRUE(w->explosions->explosions.empty());
  EXPECT_TRUE(w->objects->objects.empty());
}

// --- Hits

static Bullets::Bullet BulletAlongZ(float x, int32_t owner) {
  // The path runs along z from -1 to 1, through a chaser at the origin. At x = 0 it enters the
  // front of the body, and x sets how far to the side it passes.
  Bullets::Bullet b;
  b.old_pos = {x, 0, -1};
  b.pos = {x, 0, 1};
  b.vel = {0, 0, 120};
  b.lifetime = 100;
  b.owner = owner;
  b.power = 1;
  return b;
}

// Each of these bullets must be turned down before any effect: no damage, no sparks and no sound.
// The first carries the chaser's own id 3, and the last passes at 0.7, outside the size of 0.6.
TEST_F(ChaserTest, BulletsThatDoNotCount) {
  struct Case {
    const char* name;
    Bullets::Bullet bullet;
  } cases[] = {
      {"its own", BulletAlongZ(0, 3)},
      {"spent",
       [] {
         Bullets::Bullet b = BulletAlongZ(0, 1);
         b.lifetime = 0;
         return b;
       }()},
      {"passing by", BulletAlongZ(0.7f, 1)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(chaser->TestCollision(&c.bullet, 0));
    EXPECT_EQ(chaser->health, 100.0f);
    EXPECT_TRUE(w->sparks->bullets.empty());
    EXPECT_TRUE(w->objects->objects.empty());
  }
}

TEST_F(ChaserTest, NullBulletIsABrokenInvariant) {
  // The check runs in a child process, so the abort does not end the test run. The message has to
  // mention the bullet.
  EXPECT_DEATH(chaser->TestCollision(nullptr, 0), "bullet");
}

TEST_F(ChaserTest, AHitBlipsSparksSpendsTheBulletAndHurts) {
  ASSERT_NE(GetAudioManager(), nullptr);
  ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  // The player's bullets carry the player's id; a chaser with id 1 is hit like any other.
  chaser->id = 1;
  w->player->id = 2;
  // The chaser flies along with the bullet, so the relative speed is 120 - 20 = 100. That figure,
  // not 120, drives the sound's velocity and the sparks below.
  chaser->vel = {0, 0, 20};
  Bullets::Bullet b = BulletAlongZ(0, w->player->id);
  ASSERT_TRUE(chaser->TestCollision(&b, 0));
  // A lifetime of -1 marks the bullet as spent, so it cannot hit a second time.
  EXPECT_EQ(b.lifetime, -1);
  // Power 1 takes 100 / 60 off the health, so a chaser at 100 stands about sixty such hits.
  EXPECT_NEAR(chaser->health, 100 - 100.0f / 60, 1e-4);

  // Hook missing: the built-in blip at the entry point, bounced back off the front of the body.
  const std::vector<SoundObject*> sounds = Objects<SoundObject>();
  ASSERT_EQ(sounds.size(), 1u);
  const SoundObject* s = sounds[0];
  // Where the path coming from z = -1 enters the sphere of 0.6, not the end of the bullet's step.
  EXPECT_NEAR(s->pos.z, -0.6, 1e-6);
  EXPECT_EQ(s->al_buffer, GetBlipSoundBuffer());
  EXPECT_NE(s->al_buffer, 0u);
  EXPECT_NEAR(s->vel.z, -10, 1e-4);  // reflected (0, 0, 100) times 0.1
  EXPECT_DOUBLE_EQ(s->lifetime, 3.0 / 70.0);
  EXPECT_EQ(s->sound_gain, 0.2f);
  EXPECT_FLOAT_EQ(s->sound_pitch, 300.0f / 105);

  // 40 sparks, all from the hit point, fanning out back and forth with a ramp of colours.
  ASSERT_EQ(w->sparks->bullets.size(), 40u);
  for (size_t i = 0; i < 40; ++i) {
    const Bullets::Bullet& spark = w->sparks->bullets[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(spark.pos.z, -0.6f, 1e-6);
    EXPECT_EQ(spark.lifetime, 600);
    EXPECT_NEAR(spark.vel.Length(), 50, 1e-3);  // |reflected W| / 2
  }
  // Sparks alternate in direction: even ones fly against the bounce and odd ones with it, at the
  // same speed.
  EXPECT_GT(w->sparks->bullets[0].vel.z, 0);  // bounced off the front, reversed
  EXPECT_NEAR(w->sparks->bullets[1].vel.z, -w->sparks->bullets[0].vel.z, 1e-3);
  // The colour of spark 0 is a black body at 62500 multiplied, channel by channel, by the start of
  // the colour ramp.
  const math3::Color<float> k = BlackbodyColor(5 * 2500 + 50000);
  const math3::Color<float> r = ColorRamp(0);
  EXPECT_EQ(w->sparks->bullets[0].color, PackColorRGBE({k.r * r.r, k.g * r.g, k.b * r.b}));
}

TEST_F(ChaserTest, TheHitHookReplacesOnlyTheBlip) {
  Run("function sound_on_chaser_hit(...) note('hit', ...) return true end");
  chaser->health = 10;
  chaser->vel = {1, 2, 3};
  Bullets::Bullet b = BulletAlongZ(0, 2);
  ASSERT_TRUE(chaser->TestCollision(&b, 0));
  // The hook gets the health before the hit, the entry point, the chaser's velocity and the
  // bullet's own velocity rather than the relative one. The long number is 0.6 as a float, widened
  // to double and printed.
  EXPECT_EQ(Calls(), "hit 10 0 0 -0.60000002384186 1 2 3 0 0 120");
  EXPECT_TRUE(w->objects->objects.empty());
  EXPECT_EQ(w->sparks->bullets.size(), 40u);
  EXPECT_EQ(b.lifetime, -1);
  EXPECT_LT(chaser->health, 10);
}

// --- Deaths

// The first seed from `from` whose first draw sends a dying chaser at difficulty 1 to the
// explosion (true) or to the bonus pod (false).
static uint32_t SeedFor(bool explosion, uint32_t from = 1) {
  for (uint32_t seed = from;; ++seed) {
    MT19937 g(seed);
    if ((UniformDraw(g) >= 0.3) == explosion) return seed;
  }
}

TEST_F(ChaserTest, DeathWithoutHooksExplodesClicksAndScores) {
  ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  // Health below zero is noticed by Update, so a death can be set up without a hit.
  chaser->health = -1;
  chaser->vel = {0, 1, 0};
  chaser->pos = {1, 2, 3};
  const uint32_t seed = SeedFor(true);
  FirstRandomGenerator().seed(seed);
  MT19937 expected(seed);
  // Skips the draw that chose the explosion. The next one sets the click's pitch, so any new draw
  // from this generator in between would break the pitch check.
  UniformDraw(expected);
  testsupport::CaptureStreams cap;
  chaser->Update(w, kStep);
  const std::string out = cap.Out();
  EXPECT_FALSE(chaser->alive);
  EXPECT_EQ(EnemiesShot(), 1);
  ASSERT_EQ(w->explosions->explosions.size(), 1u);
  // The exact start position, although the chaser has a velocity: the death is handled before the
  // step's movement.
  EXPECT_EQ(w->explosions->explosions[0].pos, Vec3f(1, 2, 3));
  EXPECT_EQ(w->sparks->bullets.size(), 1000u);
  const std::vector<SoundObject*> sounds = Objects<SoundObject>();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]->al_buffer, GetClickSoundBuffer());
  EXPECT_NE(sounds[0]->al_buffer, 0u);
  EXPECT_EQ(sounds[0]->pos, Vec3d(1, 2, 3));
  EXPECT_EQ(sounds[0]->vel, Vec3f(0, 1, 0));
  EXPECT_DOUBLE_EQ(sounds[0]->lifetime, 20.0 / 70.0);
  EXPECT_EQ(sounds[0]->sound_gain, 2.5f);
  EXPECT_EQ(sounds[0]->sound_pitch, static_cast<float>(0.5 + UniformDraw(expected)));
  EXPECT_TRUE(Objects<SimpleBonusPod>().empty());
  // The missing hooks are logged; the click logs its line.
  EXPECT_NE(out.find("on_chaser_death"), std::string::npos);
  EXPECT_NE(out.find("sound_on_chaser_death"), std::string::npos);
  EXPECT_NE(luatest::WithoutLineNumbers(out).find("(N:Update) kaboom\n"), std::string::npos);
}

TEST_F(ChaserTest, DeathHooksDecideWhatFollows) {
  ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  struct Case {
    const char* name;
    const char* hooks;
    bool explosion_draw;
    int fancy;
    std::string calls;
    size_t explosions;
    size_t pods;
    bool fireworks;
    size_t spawn_sounds;
    size_t clicks;
    int kabooms;
  } cases[] = {
      {"death hook handles it", "function on_chaser_death(...) note('death', ...) return true end", true, 1,
       "death 1 2 3 0 1 0", 0, 0, false, 0, 0, 0},
      {"sound hook handles the sound",
       "function on_chaser_death(...) note('death', ...) end "
       "function sound_on_chaser_death(...) note('sound', ...) return true end",
       true, 1, "death 1 2 3 0 1 0; sound 1 2 3 0 1 0", 1, 0, false, 0, 0, 0},
      {"pod with fancy explosions", "function on_chaser_death() end function sound_on_chaser_death() end",
       false, 1, "", 0, 1, true, 1, 1, 2},
      {"pod without fancy explosions", "function on_chaser_death() end function sound_on_chaser_death() end",
       false, 0, "", 1, 1, false, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->objects->Clear();
    w->explosions->explosions.clear();
    w->player->score_keeper.ClearWindows();
    // Removes the hooks of the case before, since a case need not define both of them.
    Run("on_chaser_death = nil; sound_on_chaser_death = nil; calls = {}");
    ASSERT_TRUE(Run(c.hooks));
    visual_fancy_explosions.Set(c.fancy);
    StrongPtr<Chaser> dying = new Chaser();
    dying->health = -1;
    dying->pos = {1, 2, 3};
    dying->vel = {0, 1, 0};
    // Must come after the chaser is built: its constructor takes a draw for the health, which
    // would use up the one that picks the outcome.
    FirstRandomGenerator().seed(SeedFor(c.explosion_draw));
    testsupport::CaptureStreams cap;
    dying->Update(w, kStep);
    const std::string out = luatest::WithoutLineNumbers(cap.Out());
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(EnemiesShot(), 1);
    EXPECT_EQ(w->explosions->explosions.size(), c.explosions);
    EXPECT_EQ(Objects<SimpleBonusPod>().size(), c.pods);
    EXPECT_EQ(!Objects<FireworkFragment>().empty(), c.fireworks);
    size_t spawn_sounds = 0, clicks = 0;
    for (SoundObject* s : Objects<SoundObject>()) {
      // Both sounds are SoundObjects, so the buffer is what tells the click from the death sound.
      if (s->al_buffer == GetClickSoundBuffer()) {
        ++clicks;
        EXPECT_DOUBLE_EQ(s->lifetime, 20.0 / 70.0);
      } else {
        ++spawn_sounds;
        EXPECT_EQ(s->al_buffer, GetSoundBuffer("$$data/spawn1.wav"));
        EXPECT_DOUBLE_EQ(s->lifetime, 10.0);
        EXPECT_EQ(s->sound_gain, 2.5f);
        EXPECT_GE(s->sound_pitch, 0.5f);
        EXPECT_LT(s->sound_pitch, 1.5f);
        EXPECT_EQ(s->vel, Vec3f(0, 1, 0));
      }
    }
    EXPECT_EQ(spawn_sounds, c.spawn_sounds);
    EXPECT_EQ(clicks, c.clicks);
    int kabooms = 0;
    for (size_t at = out.find("(N:Update) kaboom\n"); at != std::string::npos;
         at = out.find("(N:Update) kaboom\n", at + 1))
      ++kabooms;
    EXPECT_EQ(kabooms, c.kabooms);
  }
  // The death sound comes from the data folder's file.
  ALint size = 0;
  alGetBufferi(GetSoundBuffer("$$data/spawn1.wav"), AL_SIZE, &size);
  EXPECT_EQ(size, 200);
}

using ChaserTables = worldtest::LuaTableTest;

TEST_F(ChaserTables, ScriptsSetAndReadEveryMember) {
  // These values differ from the constructor's defaults, so a key that is not read shows up as a
  // failed check.
  Push(
      "{type = 'Chaser', size = 2, max_speed = 7, acceleration = 0.5, shockwave_damage_scale = 0, "
      "lifetime = 9, bullet_counter = 12, reload_timer = 3, shooting = true, "
      "death_bonus_spawn_probability = 0.75, spawn_interval = 4, spawn_countdown = 1, health = 42, "
      "pos = {1, 2, 3}, orientation = {0, 1, 0, 0}}");
  PGameObject o = GlobGameObjectFactory()->NewFromLua(&m);
  // Drops the script table; the object has been built from it and does not need it on the stack.
  lua_pop(L, 1);
  Chaser* c = dynamic_cast<Chaser*>(o.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->size, 2.0f);
  EXPECT_EQ(c->max_speed, 7.0f);
  EXPECT_EQ(c->acceleration, 0.5f);
  EXPECT_EQ(c->shockwave_damage_scale, 0.0f);
  EXPECT_EQ(c->lifetime, 9.0f);
  EXPECT_EQ(c->bullet_counter, 12);
  EXPECT_EQ(c->reload_timer, 3.0f);
  EXPECT_TRUE(c->shooting);
  EXPECT_EQ(c->death_bonus_spawn_probability, 0.75f);
  EXPECT_EQ(c->spawn_interval, 4.0f);
  EXPECT_EQ(c->spawn_countdown, 1.0f);
  EXPECT_EQ(c->health, 42.0f);
  EXPECT_EQ(c->pos, Vec3d(1, 2, 3));
  // The list starts with w, so {0, 1, 0, 0} sets x.
  EXPECT_EQ(c->orientation.x, 1.0f);
  // The same table that asks for everything is filled with the answer. lua_setglobal then takes it
  // off the stack under a name Eval can reach.
  Push("{get_all = true}");
  ASSERT_TRUE(o->GetDataMembers(&m));
  lua_setglobal(L, "got");
  EXPECT_EQ(Eval("got.type .. ' ' .. got.bullet_counter .. ' ' .. got.health .. ' ' .. got.faction"),
            "Chaser 12 42 -1");
}

}  // namespace chaser_test

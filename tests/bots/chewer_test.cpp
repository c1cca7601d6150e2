// The chewer on a cleared world with steps injected by the test: its states as a table of situations,
// the bite and the chewing, the prey search, the mouth gun and its magazine, revenge on whoever shoots
// it, two chewers bouncing, the death hooks before the built-in effects, the clamped state, finite
// motion from rest and the replay check value.
#include "bots/chewer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/soundbuffers.h"
#include "bots/agileattacker.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/bots/bot_fixture.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/wav.h"
#include "tests/world/world_fixture.h"
#include "utils/colorramp.h"
#include "utils/rgbe.h"
#include "world/bonuspod.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace chewer_test {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;
using Quatf = math3::Quaternion<float>;

// One simulation step in seconds. Step counts expected further down follow from it: 7 s of bullet
// flight is 490 steps, and 4.5 s until the first refill is 315.
constexpr double kStep = 1.0 / 70;

// 8-bit mono at 8 kHz.
static std::string Wav(const std::string& data) {
  return testsupport::Wav(8, 1, 8000, data);
}

// Maps a raw 32-bit draw onto 0 to 1 with both ends included, as the divisor is 2^32 - 1. The
// tests use it to work out from a seed what the chewer is going to draw.
static double Uniform(uint32_t draw) {
  return draw / 4294967295.0;
}

// The first seed whose generator passes the test.
static uint32_t SeedWhere(const std::function<bool(MT19937&)>& test) {
  // The search has no upper bound, so a condition that no seed meets would hang the test. Every
  // candidate gets a new generator, so the condition sees the seed's draws from the first one on.
  for (uint32_t seed = 1;; ++seed) {
    MT19937 g(seed);
    if (test(g)) return seed;
  }
}

static bool Finite(const Vec3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
static bool Finite(const Vec3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A chewer (id 3, health 100, mouth wide open at world time 0) at the origin heading along -z, on a
// cleared world whose player (id 1) rests at (0, 0, -30); hooks note their arguments into `calls`.
class ChewerTest : public bottest::BotWorldTest {
 protected:
  // The chewer is a member, built before this body runs, and is not added to the world's objects,
  // so its id is set by hand. The huge goal_change_t keeps it from replacing a target set by a
  // test with a random goal. ResetPlayer gives the player id 41, clear of the low ids handed out
  // to added objects.
  ChewerTest() {
    Write("spawn1.wav", Wav(std::string(200, '\x90')));
    Write("chewer_death.wav", Wav(std::string(100, '\x70')));
    GetAudioManager();
    Clear();
    w->dt = kStep;
    w->time = 0;
    ResetPlayer({0, 0, -30});
    chewer->id = 3;
    chewer->health = 100;
    chewer->time_offset = 0.25f;
    chewer->goal_change_t = 1e9f;
    StartNotes();
  }
  ~ChewerTest() override {
    // The Lua state, the settings and the world are reached through globals and outlive the test,
    // so hooks, changed settings and the step are put back here. Otherwise the next test would
    // start with them.
    Run("calls = nil; note = nil; on_chewer_death = nil; sound_on_chewer_death = nil; "
        "sound_on_chaser_hit = nil");
    game_difficulty.ResetToDefault();
    visual_fancy_explosions.ResetToDefault();
    Clear();
    w->dt = 0;
  }

  int Score(int stat) const { return w->player->score_keeper.windows[0].current[stat]; }
  // A registered object of the class, added to the world at p.
  PGameObject Add(const char* type, const Vec3d& p) {
    // The object gets its id from the world's counter, which Clear sets back, so the first one
    // added after a Clear has id 1. Setting old_pos too means it starts without a path behind it.
    PGameObject o = GlobGameObjectFactory()->New(type);
    o->pos = o->old_pos = p;
    w->objects->Add(o);
    return o;
  }
  // Refers to the world's own list, so clearing the result empties the world of enemy bullets.
  std::vector<Bullets::Bullet>& Fired() { return w->enemy_bullets->bullets; }

  StrongPtr<Chewer> chewer = new Chewer();
};

TEST_F(ChewerTest, StartValuesAndDefaults) {
  // A second generator with the same seed follows the constructor draw by draw: health first, then
  // the time offset. The order of the two expectations matters, because each advances `first`.
  FirstRandomGenerator().seed(5);
  MT19937 first(5);
  StrongPtr<Chewer> c = new Chewer();
  EXPECT_EQ(c->health, static_cast<float>(UniformDraw(first) * 300));
  EXPECT_EQ(c->time_offset, static_cast<float>(150 * Uniform(first())));
  // Equal generator states show that the constructor drew nothing beyond those two values.
  EXPECT_TRUE(FirstRandomGenerator() == first);

  EXPECT_EQ(c->GetClassName(), "Chewer");
  EXPECT_EQ(GlobGameObjectFactory()->New("Chewer")->GetClassName(), "Chewer");
  EXPECT_EQ(c->GetHUDCategory(), 3);
  EXPECT_TRUE(c->IsAimbotTarget(w->player.get()));
  EXPECT_EQ(c->size, 1.0f);
  EXPECT_EQ(c->kill_radius, 1.0f);
  EXPECT_EQ(c->shockwave_damage_scale, 0.0f);
  EXPECT_EQ(c->prey_types, std::set<int>{GlobGameObjectFactory()->GetTypeIndex("Fighter")});
  EXPECT_EQ(c->pitch_servo.velocity.max, 8.0f);
  EXPECT_EQ(c->roll_servo.jerk.min, -5.0f);
  EXPECT_EQ(c->yaw_servo.acceleration.max, 0.5f);
  EXPECT_EQ(c->yaw_servo.lookahead, 0.35f);
}

TEST_F(ChewerTest, StatesBySituation) {
  // The charge is in seconds of sprinting. Distances come in pairs just inside and just outside a
  // limit: 4.9 and 5.1 around 5, 147 and 148 around 147.2. The loss row puts the prey at 442, just
  // past the default target_loss_distance of about 441.6.
  struct Case {
    const char* name;
    int32_t state;
    float charge;
    bool has_prey;
    Vec3d prey_at;
    bool prey_alive;
    int32_t next_state;
    float speed_limit;
    float accel_limit;
    bool keeps_prey;
  } cases[] = {
      {"explores without prey", 0, 0, false, {}, true, 0, 4, 5, false},
      {"explores toward a far prey", 0, 1, true, {0, 0, -50}, true, 0, 4, 5, true},
      {"stalks out of sprint reach", 1, 1, true, {0, 0, -50}, true, 1, 8, 5, true},
      // A charge of 1 s at 10 units/s² reaches 5 units.
      {"sprints at prey within reach ahead", 0, 1, true, {0, 0, -4.9}, true, 2, 16, 10, true},
      {"not beyond the reach", 1, 1, true, {0, 0, -5.1}, true, 1, 8, 5, true},
      {"not at prey off the heading", 1, 1, true, {4.9, 0, 0}, true, 1, 8, 5, true},
      // 10 s of charge: 12.8 units to top speed 16, then 8.4 s at it.
      {"a full charge reaches 147.2", 1, 10, true, {0, 0, -147}, true, 2, 16, 10, true},
      {"and no farther", 1, 10, true, {0, 0, -148}, true, 1, 8, 5, true},
      {"a spent sprint stalks", 2, 0.001f, true, {0, 0, -50}, true, 1, 8, 5, true},
      {"prey beyond the loss distance is dropped", 1, 1, true, {0, 0, -442}, true, 0, 4, 5, false},
      {"dead prey is dropped", 2, 5, true, {0, 0, -50}, false, 0, 4, 5, false},
      {"chews its prey", 3, 0, true, {0, 0, -0.5}, true, 3, 2, 4.4f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    StrongPtr<Chewer> bot = new Chewer();
    bot->id = 99;
    bot->locked = true;
    // An expired goal timer shows which branch ran: a chewer that wants a random goal sets it to
    // 60, one that follows its prey leaves it at 0.
    bot->goal_change_t = 0;
    bot->state = c.state;
    bot->sprint_charge = c.charge;
    PGameObject prey;
    if (c.has_prey) {
      prey = Add("Fighter", c.prey_at);
      prey->alive = c.prey_alive;
      bot->prey = prey;
    }
    bot->Update(w, kStep);
    EXPECT_EQ(bot->state, c.next_state);
    EXPECT_EQ(bot->max_speed, c.speed_limit);
    EXPECT_EQ(bot->acceleration, c.accel_limit);
    // The `&& prey` is needed for the row without prey, where both pointers are null and the
    // comparison alone would report prey as kept.
    EXPECT_EQ(bot->prey == prey && prey, c.keeps_prey);
    if (c.next_state == 2) {
      // A sprinting step costs its own length in charge: 1 s becomes 1 - 1/70, about 0.986 s.
      EXPECT_FLOAT_EQ(bot->sprint_charge, static_cast<float>(c.charge - kStep));
    }
    // Chewing is left out although the prey is kept, because a chewer with prey in its mouth no
    // longer steers at it.
    if (c.keeps_prey && c.next_state != 3) {
      EXPECT_EQ(bot->target_pos, Vec3f(c.prey_at));
      EXPECT_EQ(bot->goal_change_t, 0.0f);
    } else {
      // Without prey, or chewing, it heads for a random goal that stands still.
      EXPECT_EQ(bot->target_vel, Vec3f(0, 0, 0));
      EXPECT_EQ(bot->goal_change_t, 60.0f);
    }
  }
}

TEST_F(ChewerTest, WandersBetweenRandomGoals) {
  chewer->goal_change_t = 0;
  // The test leaves w->time at 0, so the goal timer has to run on the step passed to Update. After
  // 7 steps 0.1 s have gone, short of 0.11, and after 8 steps 0.114 s, so the goal changes on the
  // eighth.
  chewer->goal_change_interval = 0.11f;
  std::vector<int> changes;
  for (int step = 0; step < 30; ++step) {
    // Seeding with the step number makes the goals repeatable and independent of what earlier
    // tests drew, while different steps still give different goals.
    FirstRandomGenerator().seed(static_cast<uint32_t>(step));
    const Vec3f before = chewer->target_pos;
    chewer->Update(w, kStep);
    if (chewer->target_pos != before) changes.push_back(step);
    EXPECT_EQ(chewer->state, 0);
    EXPECT_TRUE(Finite(chewer->pos));
  }
  // A new goal at once, then every 0.11 s: 8 steps of 1/70 s.
  EXPECT_EQ(changes, (std::vector<int>{0, 8, 16, 24}));
  EXPECT_GT(Vec3d(chewer->pos).Length(), 0.05);
}

TEST_F(ChewerTest, BitesChewsAndLetsGo) {
  chewer->locked = true;
  chewer->vel = {0, 0, -2};
  PGameObject far = Add("Fighter", {0, 0, -1.5});
  far->vel = {0, 0, 4};
  static_cast<Chaser*>(far.get())->health = 50;
  // Collide returns true here without a bite, so the result does not tell whether one happened;
  // the state does. At 1.5 units the fighter is outside the kill radius of 1.
  EXPECT_TRUE(chewer->Collide(far.get()));
  EXPECT_EQ(chewer->state, 0);
  EXPECT_EQ(static_cast<Chaser*>(far.get())->health, 50.0f);

  // The distance is sqrt(0.36 + 0.36), about 0.85, which is inside the kill radius of 1.
  PGameObject prey = Add("Fighter", {0, 0.6, -0.6});
  prey->vel = {0, 0, 4};
  chewer->prey = prey;
  EXPECT_TRUE(chewer->Collide(prey.get()));
  EXPECT_EQ(chewer->state, 3);
  EXPECT_EQ(chewer->chew_offset, Vec3f(0, 0.6f, -0.6f));
  // Biter and prey go on with the mean of their velocities: (-2 + 4) / 2 = 1 along z.
  EXPECT_EQ(chewer->vel, Vec3f(0, 0, 1));
  // The fighter's bite costs it 0.2 of its health of 100.
  EXPECT_FLOAT_EQ(static_cast<Chaser*>(prey.get())->health, 99.8f);
  // Chewing already: another bite changes nothing.
  EXPECT_TRUE(chewer->Collide(far.get()));
  EXPECT_EQ(chewer->chew_offset, Vec3f(0, 0.6f, -0.6f));

  // This copy runs ahead of the chewer's own field to pin the order within Update: the prey is
  // placed with the offset from before the step, and only then does the offset shrink by a tenth.
  // Its y goes 0.6, 0.54, 0.486.
  Vec3f offset = chewer->chew_offset;
  for (int step = 0; step < 3; ++step) {
    // Emptied every step so that the count of 20 is what a single step of chewing adds.
    w->sparks->Clear();
    chewer->Update(w, kStep);
    EXPECT_EQ(prey->pos, chewer->pos + Vec3d(offset));
    EXPECT_EQ(prey->vel, chewer->vel);
    offset = offset * 0.9f;
    EXPECT_EQ(chewer->chew_offset, offset);
    EXPECT_EQ(w->sparks->bullets.size(), 20u);
    EXPECT_EQ(chewer->state, 3);
    // Chewing does not fire.
    EXPECT_TRUE(Fired().empty());
  }
  prey->alive = false;
  chewer->Update(w, kStep);
  EXPECT_EQ(chewer->state, 0);
  EXPECT_FALSE(chewer->prey);

  // A bite without prey is let go at the next step.
  EXPECT_TRUE(chewer->Collide(far.get()));
  // Now inside the kill radius, so the bite succeeds although the chewer has no prey. Collide
  // switches the state but does not make the bitten object its prey, and the next Update falls
  // back to exploring.
  far->pos = {0, 0, -0.5};
  EXPECT_TRUE(chewer->Collide(far.get()));
  EXPECT_EQ(chewer->state, 3);
  chewer->Update(w, kStep);
  EXPECT_EQ(chewer->state, 0);
}

TEST_F(ChewerTest, SearchesAheadForTheNearestPrey) {
  chewer->locked = true;
  chewer->vel = {0, 0, -1};
  PGameObject near_prey = Add("Fighter", {0, 0, -40});
  PGameObject far_prey = Add("Fighter", {0, 0, -100});
  // The search box is laid out in coarse grid cells: far behind is out of it.
  PGameObject behind = Add("Fighter", {0, 0, 1000});
  PGameObject not_prey = Add("Chaser", {0, 0, -10});
  for (PGameObject o : {near_prey, far_prey, behind, not_prey}) o->collision_radius = 1;
  // The world itself is not stepped here, so the detector that the search reads is filled and
  // processed by hand.
  w->objects->AddToCollisionDetector(w, &w->object_detector);
  // An id the world no longer holds.
  w->object_detector.AddSweptSphere(77, {0, 0, -20}, {0, 0, -20}, 1);
  CollisionPairs pairs;
  w->object_detector.Process(&pairs);

  // One draw per Update decides whether to search, with a chance of 0.02. Seeding right before
  // each Update makes that draw the first of the seed; this seed skips the search, the later one
  // triggers it.
  const uint32_t no_search = SeedWhere([](MT19937& g) { return Uniform(g()) >= 0.02; });
  FirstRandomGenerator().seed(no_search);
  chewer->Update(w, kStep);
  EXPECT_FALSE(chewer->prey);

  const uint32_t search = SeedWhere([](MT19937& g) { return Uniform(g()) < 0.02; });
  FirstRandomGenerator().seed(search);
  testsupport::CaptureStreams cap;
  chewer->Update(w, kStep);
  // Two nearer entries have to be passed over: the Chaser at 10, which is not among the prey
  // types, and the unknown id at 20, which is logged and skipped. Of the two fighters ahead, the
  // one at 40 wins over the one at 100.
  EXPECT_EQ(chewer->prey, near_prey);
  EXPECT_NE(cap.Out().find(") wtf, got null object as prey\n"), std::string::npos);

  // No search while taking revenge.
  chewer->prey = w->player;
  // The same seed would start a search again, so it is the remaining revenge time that keeps the
  // player as prey.
  chewer->revenge_time = 1;
  FirstRandomGenerator().seed(search);
  chewer->Update(w, kStep);
  EXPECT_EQ(chewer->prey, w->player);
}

TEST_F(ChewerTest, FiresOnlyThroughTheOpenMouth) {
  // The player stands 30 units off in both elevation rows, with the sine and cosine swapped: (15,
  // 25.98) is 30 degrees and (25.98, 15) is 60. The range row uses 71 because a bullet at 10 units
  // a second covers 70 in its 7 s.
  struct Case {
    const char* name;
    float time_offset;
    Vec3d player_at;
    int32_t state;
    int32_t bullets;
    bool fires;
  } cases[] = {
      {"straight ahead, mouth open", 0.25f, {0, 0, -30}, 0, 5, true},
      {"straight ahead, mouth closed", 0.0f, {0, 0, -30}, 0, 5, false},
      {"mouth barely open", 0.04f, {0, 0, -30}, 0, 5, true},
      // The mouth is a horizontal slit: elevation counts, not the side.
      {"to the side", 0.25f, {30, 0, -10}, 0, 5, true},
      {"30 degrees up", 0.25f, {0, 15, -25.98}, 0, 5, true},
      {"60 degrees up, above the opening", 0.25f, {0, 25.98, -15}, 0, 5, false},
      {"beyond 7 s of flight", 0.25f, {0, 0, -71}, 0, 5, false},
      {"chewing", 0.25f, {0, 0, -30}, 3, 5, false},
      {"empty magazine", 0.25f, {0, 0, -30}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fired().clear();
    StrongPtr<Chewer> bot = new Chewer();
    bot->id = 3;
    bot->locked = true;
    bot->goal_change_t = 1e9f;
    bot->time_offset = c.time_offset;
    bot->state = c.state;
    bot->bullet_counter = c.bullets;
    // Without prey, Update would drop the chewing state and the chewer could fire after all, so
    // this row needs something in the mouth.
    if (c.state == 3) bot->prey = Add("Fighter", {0, 0, -0.5});
    w->player->pos = c.player_at;
    bot->Update(w, kStep);
    EXPECT_EQ(bot->shooting, c.fires);
    // A fatal assertion, because the checks of a firing row index the first bullet.
    ASSERT_EQ(Fired().size(), c.fires ? 1u : 0u);
    EXPECT_EQ(bot->bullet_counter, c.fires ? c.bullets - 1 : c.bullets);
    if (!c.fires) {
      EXPECT_EQ(bot->sound_priority, -1.0f);
      continue;
    }
    const Vec3d d = bot->pos - w->player->pos;
    // The priority falls with the square of the distance: at about 30 units the gain is divided by
    // about 900. A chewer that does not fire reports -1 instead.
    EXPECT_FLOAT_EQ(bot->sound_priority, static_cast<float>(bot->sound_gain / Dot(d, d)));
    const Bullets::Bullet& b = Fired()[0];
    EXPECT_EQ(b.owner, 3);
    EXPECT_EQ(b.lifetime, 490);
    EXPECT_EQ(b.power, 1.0f);
    EXPECT_EQ(b.color, PackColorRGBE(BlackbodyColor(45000)));
    EXPECT_EQ(b.pos, Vec3f(bot->pos));
    EXPECT_EQ(b.old_pos, b.pos);
    // At 10 units a second toward the player, plus the chewer's own velocity.
    const Vec3f aim = (b.vel - bot->vel) / 10.0f;
    EXPECT_NEAR(aim.Length(), 1, 1e-5);
    EXPECT_GT(Dot(aim, Vec3f(c.player_at).Normalized()), 0.9999f);
  }
}

TEST_F(ChewerTest, TheMagazineRefillsOnSchedule) {
  chewer->locked = true;
  chewer->bullet_counter = 0;
  std::vector<int> runs;  // alternating quiet and firing runs, starting quiet
  bool firing = false;
  int run = 0;
  for (int step = 0; step < 500; ++step) {
    chewer->Update(w, kStep);
    // A run is stored only when the firing state flips, so the one still going at the end is left
    // out. The first three take about 315 + 60 + 35 = 410 steps, which fits into 500.
    if (chewer->shooting != firing) {
      runs.push_back(run);
      firing = chewer->shooting;
      run = 0;
    }
    ++run;
  }
  ASSERT_GE(runs.size(), 3u);
  // 4.5 s from the start, 60 shots, refilled 0.5 s after the last.
  EXPECT_NEAR(runs[0], 315, 1);
  // Exact, since one shot leaves per step and the magazine holds 60; the timed runs around it may
  // be off by a step through rounding.
  EXPECT_EQ(runs[1], 60);
  EXPECT_NEAR(runs[2], 35, 1);

  // Without a player the clock still runs.
  chewer->bullet_counter = 0;
  // Half a step above the refill mark of 0.5, so a single call crosses it: 0.507 - 0.014 = 0.493.
  // UpdateGun takes no step argument; the world's dt has been kStep since the fixture was set up.
  chewer->reload_timer = 0.5f + static_cast<float>(kStep) / 2;
  chewer->UpdateGun(w, nullptr);
  EXPECT_EQ(chewer->bullet_counter, 60);
}

TEST_F(ChewerTest, WhoeverShootsItBecomesItsPrey) {
  ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  struct Case {
    const char* name;
    const char* shooter;  // "player", "self" or a class
    int32_t state;
    int32_t lifetime;
    float x;  // the bullet's path runs along z at this x
    bool hits;
    float revenge;
  } cases[] = {
      {"the player, whatever its id", "player", 0, 10, 0.5f, true, 60},
      {"another chewer, for a shorter time", "Chewer", 1, 10, 0.5f, true, 10},
      {"another bot", "AgileAttacker", 2, 10, 0.5f, true, 60},
      {"a hit while chewing changes no prey", "player", 3, 10, 0.5f, true, 0},
      {"its own bullet", "self", 0, 10, 0.5f, false, 0},
      {"a spent bullet", "player", 0, 0, 0.5f, false, 0},
      {"a path that passes by", "player", 0, 10, 1.5f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ids start again here, so the decoy gets 1 and an added shooter 2. Neither can be mistaken
    // for the chewer's 3 or the player's 7, which matters because the bullet names its shooter
    // only by id.
    Clear();
    // Some object holds id 1; the player came later.
    PGameObject decoy = Add("Fighter", {50, 0, 0});
    ASSERT_EQ(decoy->id, 1);
    w->player->id = 7;
    PGameObject shooter;
    int32_t owner = chewer->id;
    if (std::string(c.shooter) == "player") {
      shooter = w->player;
      owner = 7;
    } else if (std::string(c.shooter) != "self") {
      shooter = Add(c.shooter, {0, 0, 20});
      owner = shooter->id;
    }
    // The cases share one chewer, so whatever a hit changes is set back before the next bullet.
    chewer->state = c.state;
    chewer->prey = decoy;
    chewer->revenge_time = 0;
    chewer->health = 100;
    chewer->vel = {0, 0, 0};
    Bullets::Bullet b;
    // The path runs from z = 5 to z = -5 straight through the body's depth. With a size of 1, x =
    // 0.5 crosses the body and x = 1.5 misses it.
    b.old_pos = {c.x, 0, 5};
    b.pos = {c.x, 0, -5};
    b.vel = {0, 0, -120};
    b.owner = owner;
    b.lifetime = c.lifetime;
    EXPECT_EQ(chewer->TestCollision(&b, 0), c.hits);
    // A hit marks the bullet as spent with a lifetime of -1; a miss leaves it as it was. A bullet
    // that arrives with lifetime 0 does not hit.
    EXPECT_EQ(b.lifetime, c.hits ? -1 : c.lifetime);
    EXPECT_EQ(chewer->health, c.hits ? 98.0f : 100.0f);
    EXPECT_EQ(w->sparks->bullets.size(), c.hits ? 60u : 0u);
    EXPECT_EQ(Objects<SoundObject>().size(), c.hits ? 1u : 0u);
    EXPECT_EQ(chewer->revenge_time, c.revenge);
    // A revenge time above 0 goes together with a change of prey. The hit while chewing still
    // costs health and makes sparks and a sound, but the decoy stays the prey.
    EXPECT_EQ(chewer->prey, c.revenge > 0 ? shooter : decoy);
    // Knocked back along the hit normal.
    EXPECT_EQ(chewer->vel.z < 0, c.hits);
  }
  w->player->id = kPlayerId;
}

TEST_F(ChewerTest, RevengeEndsAndThePlayerIsDropped) {
  Bullets::Bullet b;
  b.old_pos = {0, 0, 5};
  b.pos = {0, 0, -5};
  b.vel = {0, 0, -60};
  b.owner = kPlayerId;
  b.lifetime = 10;
  Run("function sound_on_chaser_hit() return true end");
  ASSERT_TRUE(chewer->TestCollision(&b, 0));
  ASSERT_EQ(chewer->prey, w->player);
  // Half a step of revenge is left. The first Update uses it up and still steers at the player;
  // the second finds none left, lets the player go and returns to exploring. The detector is
  // empty, so a chance search cannot supply new prey in between.
  chewer->revenge_time = static_cast<float>(kStep) / 2;
  chewer->Update(w, kStep);
  EXPECT_EQ(chewer->prey, w->player);
  EXPECT_EQ(chewer->target_pos, Vec3f(w->player->pos));
  chewer->Update(w, kStep);
  EXPECT_FALSE(chewer->prey);
  EXPECT_EQ(chewer->revenge_time, 0.0f);
  EXPECT_EQ(chewer->state, 0);
}

TEST_F(ChewerTest, TouchingChewersBounceOncePerStep) {
  StrongPtr<Chewer> other = new Chewer();
  other->id = 4;
  chewer->vel = {1, 0, 0};
  // The centres are 1.5 apart, less than the two radii of 1 together, and lie along x. Only the x
  // velocities 1 and -1 change places; the sideways 0.5 stays with its owner.
  other->pos = {1.5, 0, 0};
  other->vel = {-1, 0.5, 0};
  EXPECT_TRUE(chewer->Collide(other.get()));
  // The approach along the line of centres is reversed about the common velocity.
  EXPECT_EQ(chewer->vel, Vec3f(-1, 0, 0));
  EXPECT_EQ(other->vel, Vec3f(1, 0.5f, 0));
  EXPECT_EQ(w->sparks->bullets.size(), 3000u);
  for (const Bullets::Bullet& s : w->sparks->bullets) {
    ASSERT_TRUE(Finite(s.vel));
    // The sparks start on the first chewer's surface, one radius toward the other, and not at the
    // midpoint of 0.75.
    ASSERT_EQ(s.pos, Vec3f(1, 0, 0));
  }
  // A colliding pair is reported to both partners. By now the two are moving apart, so the second
  // call must neither turn them back nor add sparks.
  EXPECT_TRUE(other->Collide(chewer.get()));
  EXPECT_EQ(w->sparks->bullets.size(), 3000u);
  EXPECT_EQ(chewer->vel, Vec3f(-1, 0, 0));

  // Apart, nothing happens.
  other->pos = {2.1, 0, 0};
  chewer->vel = {1, 0, 0};
  EXPECT_TRUE(chewer->Collide(other.get()));
  EXPECT_EQ(chewer->vel, Vec3f(1, 0, 0));

  // Head on, and on one point: finite velocities and sparks.
  w->sparks->Clear();
  other->vel = {-1, 0, 0};
  other->pos = {1, 0, 0};
  chewer->Collide(other.get());
  // With both centres on one point there is no line between them to bounce along, and normalizing
  // a zero vector would spread NaN into the velocities and sparks.
  other->pos = {0, 0, 0};
  chewer->Collide(other.get());
  EXPECT_TRUE(Finite(chewer->vel));
  EXPECT_TRUE(Finite(other->vel));
  for (const Bullets::Bullet& s : w->sparks->bullets) ASSERT_TRUE(Finite(s.vel));

  // Within the world's spark limit.
  w->sparks->bullets.resize(Sparks::kMaxSparks - 100);
  other->pos = {1.5, 0, 0};
  chewer->vel = {1, 0, 0};
  other->vel = {-1, 0, 0};
  chewer->Collide(other.get());
  EXPECT_EQ(w->sparks->bullets.size(), Sparks::kMaxSparks);
}

TEST_F(ChewerTest, DeathHooksComeBeforeTheBuiltInEffects) {
  ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  // Update draws the search number, then the death its chance of a pod.
  const uint32_t pod = SeedWhere([](MT19937& g) { return g(), Uniform(g()) < 0.3; });
  const uint32_t no_pod = SeedWhere([](MT19937& g) { return g(), Uniform(g()) >= 0.3; });
  struct Case {
    const char* name;
    const char* hooks;
    uint32_t seed;
    int32_t state;
    std::string calls;
    size_t explosions;
    size_t pods;
    const char* sound;  // the sound file, or none
    float gain;
    int allies_saved;
  } cases[] = {
      {"the death hook takes over", "function on_chewer_death(...) note('death', ...) return true end", pod,
       0, "death 1 2 3 0 1 0", 0, 0, nullptr, 0, 0},
      {"missing hooks count as not handled", "", no_pod, 0, "", 1, 0, "$$data/chewer_death.wav", 4.5f, 0},
      {"the sound hook takes the sound",
       "function sound_on_chewer_death(...) note('sound', ...) return true end", no_pod, 0,
       "sound 1 2 3 0 1 0", 1, 0, nullptr, 0, 0},
      {"a pod by chance", "function on_chewer_death() return false end", pod, 1, "", 1, 1,
       "$$data/spawn1.wav", 2.5f, 0},
      {"always a pod while chewing, and an ally saved", "function on_chewer_death() end", no_pod, 3, "", 1, 1,
       "$$data/spawn1.wav", 2.5f, 1},
      {"the hook's kill still saves the ally", "function on_chewer_death() return true end", no_pod, 3, "", 0,
       0, nullptr, 0, 1},
  };
  // Set for the whole table, as the spark count per explosion is compared with a fixed 1000. The
  // fixture's destructor restores the setting.
  visual_fancy_explosions.Set(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    w->player->score_keeper.ClearWindows();
    // Hooks are Lua globals, so those of the previous row are removed first; the row with no hooks
    // relies on them being absent.
    Run("on_chewer_death = nil; sound_on_chewer_death = nil; calls = {}");
    ASSERT_TRUE(Run(c.hooks));
    StrongPtr<Chewer> dying = new Chewer();
    dying->health = -1;
    dying->state = c.state;
    dying->goal_change_t = 1e9f;
    dying->pos = {1, 2, 3};
    dying->vel = {0, 1, 0};
    // Only a chewer with prey stays in the chewing state.
    if (c.state == 3) dying->prey = Add("Fighter", {1, 2, 3.5});
    // Seeded after the chewer is built, because its constructor draws from the same generator and
    // would shift the search and pod draws.
    FirstRandomGenerator().seed(c.seed);
    testsupport::CaptureStreams cap;
    dying->Update(w, kStep);
    EXPECT_FALSE(dying->alive);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(Score(kScoreEnemiesShot), 1);
    EXPECT_EQ(Score(kScoreAlliesSaved), c.allies_saved);
    EXPECT_EQ(w->explosions->explosions.size(), c.explosions);
    // 20 chewing sparks from the last bite.
    EXPECT_EQ(w->sparks->bullets.size(), c.explosions * 1000 + (c.state == 3 ? 20 : 0));
    EXPECT_EQ(Objects<SimpleBonusPod>().size(), c.pods);
    // The chewed fighter's bite blip aside.
    std::vector<SoundObject*> sounds;
    for (SoundObject* s : Objects<SoundObject>())
      if (s->al_buffer != GetBlipSoundBuffer()) sounds.push_back(s);
    ASSERT_EQ(sounds.size(), c.sound ? 1u : 0u);
    // The log line goes with the built-in sound and not with the explosion: the row whose hook
    // takes the sound has an explosion but no such line.
    EXPECT_EQ(cap.Out().find(") kaboom\n") != std::string::npos, c.sound != nullptr);
    if (c.sound) {
      EXPECT_EQ(sounds[0]->al_buffer, GetSoundBuffer(c.sound));
      EXPECT_EQ(sounds[0]->sound_gain, c.gain);
      EXPECT_DOUBLE_EQ(sounds[0]->lifetime, 10.0);
      EXPECT_EQ(sounds[0]->vel, Vec3f(0, 1, 0));
    }
    if (!*c.hooks) {
      // A missing hook is named in the output, though the death goes on as if the hook had
      // returned false.
      EXPECT_NE(cap.Out().find("on_chewer_death"), std::string::npos);
    }
    // Dead once: a second step changes nothing.
    dying->Update(w, kStep);
    // Update leaves a dead chewer alone, so calling it again must not count the kill twice.
    EXPECT_EQ(Score(kScoreEnemiesShot), 1);
    EXPECT_EQ(w->explosions->explosions.size(), c.explosions);
  }
}

TEST_F(ChewerTest, HealthZeroIsNotDeath) {
  // Death needs a health below 0, as the -1 in the death test; exactly 0 survives the step.
  chewer->health = 0;
  chewer->Update(w, kStep);
  EXPECT_TRUE(chewer->alive);
}

TEST_F(ChewerTest, EveryStateReadsARowOfTheLimitsTable) {
  struct Case {
    int32_t state;
    // States past the last row use the chewing limit of 2 and negative ones the exploring limit of
    // 4, out to both ends of the integer range.
    float speed;
  } cases[] = {{0, 4}, {3, 2}, {4, 2}, {7, 2}, {INT_MAX, 2}, {-1, 4}, {INT_MIN, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    chewer->state = c.state;
    // Without prey, a state treated as chewing would fall back to exploring and read the wrong
    // row.
    chewer->prey = Add("Fighter", {0, 0, -50});
    chewer->Update(w, kStep);
    EXPECT_EQ(chewer->max_speed, c.speed);
    EXPECT_TRUE(Finite(chewer->pos));
  }
}

TEST_F(ChewerTest, MotionStaysFinite) {
  // The rows aim at divisions by zero and undefined directions. The first gains 1e6 / 70, about
  // 14286 units a second, in one step against a limit of 1. A target at the chewer's own position
  // gives no heading, and one straight behind gives no unique axis to turn about.
  struct Case {
    const char* name;
    float speed_limit;
    float accel_limit;
    Vec3f vel;
    Vec3f target;
  } cases[] = {
      {"from rest past the limit in one step", 1, 1e6f, {0, 0, 0}, {0, 0, -10}},
      {"a speed limit of 0", 0, 5, {0, 0, 0}, {0, 0, -10}},
      {"no speed and no acceleration", 0, 0, {0, 0, 0}, {0, 0, -10}},
      {"aimed at itself", 4, 5, {0, 0, 0}, {0, 0, 0}},
      {"aimed straight behind", 4, 5, {0, 0, -1}, {0, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StrongPtr<Chewer> bot = new Chewer();
    bot->goal_change_t = 1e9f;
    bot->state_exploring_speed_limit = c.speed_limit;
    bot->state_exploring_accel_limit = c.accel_limit;
    bot->vel = c.vel;
    bot->target_pos = c.target;
    for (int step = 0; step < 5; ++step) bot->Update(w, kStep);
    EXPECT_TRUE(Finite(bot->pos));
    EXPECT_TRUE(Finite(bot->vel));
    EXPECT_TRUE(Finite(bot->angular_vel));
    EXPECT_TRUE(std::isfinite(bot->orientation.w));
    // The small allowance covers float rounding when a velocity is scaled down to the limit; with
    // a limit of 0 the chewer must practically stand still.
    EXPECT_LE(bot->vel.Length(), c.speed_limit + 1e-4f);
  }
}

// Chewers hunting fighters and a moving player for 150 steps, the generators reseeded at every step
// as the world does, the search seeing the objects; returns the last step's check value.
static uint32_t CheckValueOfARun(World* w, int32_t first_step) {
  std::vector<StrongPtr<Chewer>> chewers;
  // Restarting the ids gives the chewers 1 to 3 and the fighters 4 and 5 in every run. Ids left to
  // grow would make a second run differ from the first.
  w->objects->Clear();
  w->objects->last_id = 0;
  w->enemy_bullets->Clear();
  for (int32_t n = first_step; n < first_step + 150; ++n) {
    FirstRandomGenerator().seed(static_cast<uint32_t>(n));
    SecondRandomGenerator().seed(static_cast<uint32_t>(n) + 100u);
    // Reset every step, so the result covers the last step only. It still reflects the whole run,
    // since that step starts from the state the earlier ones left.
    w->check_value = 0;
    w->time = n * kStep;
    // The objects are created inside the loop, after the reseeding, because the chewers'
    // constructors draw random numbers that have to repeat as well.
    if (n == first_step) {
      for (int i = 0; i < 3; ++i) {
        chewers.push_back(new Chewer());
        chewers.back()->pos = {3.0 * i, 0, 0};
        chewers.back()->vel = {0, 0, -1};
        // Close above the refill mark of 0.5, so the guns load after about 0.1 s and fire during
        // most of the run.
        chewers.back()->reload_timer = 0.6f;
        w->objects->Add(chewers.back());
      }
      for (int i = 0; i < 2; ++i) {
        PGameObject fighter = GlobGameObjectFactory()->New("Fighter");
        fighter->pos = {4.0 * i, 0, -15.0 - i};
        fighter->collision_radius = 1;
        w->objects->Add(fighter);
      }
    }
    // Rebuilt from the current positions before the chewers update, as their search reads it. The
    // pairs found here are played out only after the updates.
    w->object_detector.Clear();
    w->objects->AddToCollisionDetector(w, &w->object_detector);
    CollisionPairs pairs;
    w->object_detector.Process(&pairs);
    w->player->pos = {50 * std::sin(n * 0.05), 5, -20};
    w->player->vel = {static_cast<float>(2.5 * std::cos(n * 0.05)), 0, 0};
    for (auto& c : chewers) c->Update(w, kStep);
    for (const int64_t pair : pairs.pairs) {
      const PGameObject a = w->objects->Find(CollisionPairs::LowId(pair));
      const PGameObject b = w->objects->Find(CollisionPairs::HighId(pair));
      // Skips a pair when either id can no longer be found in the world.
      if (a && b) {
        a->Collide(b.get());
        b->Collide(a.get());
      }
    }
  }
  // The enemy bullets are left in place so that the caller can count them; the next run clears
  // them at its start.
  w->objects->Clear();
  return w->check_value;
}

TEST_F(ChewerTest, TwoRunsFromOneSeedGiveOneCheckValue) {
  const uint32_t a = CheckValueOfARun(w, 40);
  const size_t bullets = Fired().size();
  const uint32_t b = CheckValueOfARun(w, 40);
  EXPECT_EQ(Fired().size(), bullets);
  EXPECT_EQ(a, b);
  // The last step starts from 0, so any other value shows that something was mixed in. Together
  // with the bullet count it keeps two idle runs from passing as equal.
  EXPECT_NE(a, 0u);
  EXPECT_GT(bullets, 0u);
}

// Members through the Lua tables of scripts, on a registry whose inheritance has been propagated.
class ChewerMembers : public worldtest::LuaTableTest {};

TEST_F(ChewerMembers, ReadBackAsScriptsSeeThem) {
  // The fractions are floats printed with 14 digits, so 4.4 reads back as 4.4000000953674. A
  // fractional state is cut to 2, a missing vector component becomes 0, and `locked = 0` reads as
  // true because Lua counts 0 as true.
  struct Case {
    const char* table;
    const char* member;
    const char* read_back;
  } cases[] = {
      {"", "type", "Chewer"},
      {"", "state", "0"},
      {"state = 2.9", "state", "2"},
      {"", "target_loss_distance", "441.59997558594"},
      {"", "state_chewing_accel_limit", "4.4000000953674"},
      {"", "size", "1"},
      {"", "reload_timer", "5"},
      {"locked = 0", "locked", "true"},
      {"angular_vel = {nil, 0.5}", "angular_vel", "0,0.5,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.member);
    // An empty table column leaves a trailing comma before the brace, which Lua accepts.
    EXPECT_EQ(CreateAndRead(std::string("{type = 'Chewer', ") + c.table + "}", c.member), c.read_back);
  }
}

}  // namespace chewer_test

// The world's fixed step: the order of one step, reseeding from the step counter, the controller's
// trip through Lua, the collision dispatch, the start of a level and the reset after a death.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/world/step_fixture.h"
#include "world/flower.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace world_step_test {

// Steps a World built without a level and compares what it does with an exact list of lines. Probe
// objects note their updates, collisions and hits into the same Lua `calls` list that the script's
// hooks write to, so one string shows the order across C++ and Lua. Calls() hands over the list
// and empties it, which is why tests call it once after the setup and again after Step(). Expected
// ids rely on objects being numbered from 1 in the order they are added.
constexpr double kStep = 0.014285;

// Logs its update, collisions and bullet hits into the script's `calls`.
class Probe : public GameObject {
 public:
  Probe(const math3::Vec3<double>& at, bool collide_result) : collide(collide_result) {
    pos = old_pos = at;
    collision_radius = 1;
  }
  // Does not call the base update, which would blow the object up when a player bullet is within
  // one unit. The probe thus survives until the collision dispatch.
  void Update(World*, double) override {
    GetCoreLua()->CallGlobal("note", "update " + std::to_string(id));
    if (on_update) on_update(this);
  }
  // Notes the call before running on_collide, so the log keeps its order even if the callback
  // changes the world. The returned flag decides whether the pair reaches on_object_collision.
  bool Collide(GameObject* other) override {
    GetCoreLua()->CallGlobal("note", "collide " + std::to_string(id) + " " + std::to_string(other->id));
    if (on_collide) on_collide(this);
    return collide;
  }
  bool TestCollision(Bullets::Bullet* bullet, int kind) override {
    GetCoreLua()->CallGlobal("note", "hit " + std::to_string(id) + " owner " + std::to_string(bullet->owner) +
                                         " kind " + std::to_string(kind));
    return true;
  }

  bool collide;
  // Plain function pointers take only lambdas without captures, so a callback reaches its
  // surroundings through the probe's own fields: `world` to change the world, the two draws to
  // hand results back.
  void (*on_update)(Probe*) = nullptr;
  void (*on_collide)(Probe*) = nullptr;
  World* world = nullptr;
  uint32_t first_draw = 0;
  uint32_t second_draw = 0;
};

// Both positions are equal, so the bullet has no path behind it when the step begins. The owner
// number is what tells bullets apart in the log.
static Bullets::Bullet BulletAt(const math3::Vec3<float>& at, int32_t owner) {
  Bullets::Bullet b;
  b.pos = b.old_pos = at;
  b.lifetime = 100;
  b.owner = owner;
  return b;
}

class WorldStep : public ::testing::Test {
 protected:
  // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
  // constructor.
  WorldStep() { EXPECT_TRUE(script.ok); }

  // The returned pointer shares ownership, so a test can still read the probe after the world has
  // dropped it.
  StrongPtr<Probe> AddProbe(const math3::Vec3<double>& at, bool collide = false) {
    StrongPtr<Probe> p(new Probe(at, collide));
    p->world = &world;
    world.objects->Add(p);
    return p;
  }
  void Step() { world.Update(step_clock, kStep); }

  // Declared before the world, so it is built first and destroyed last.
  worldtest::StepScript script;
  World world;
  int64_t step_clock = 0;
};

TEST_F(WorldStep, OneStepCallsEverythingInItsOrder) {
  worldtest::MakeArenaReady(world, 10);
  script.Run("start_result = true");
  AddProbe({0, 0, 0});
  AddProbe({0.5, 0, 0}, true);
  // Dead before the step begins: object 3 gets no update, and its death and erasure are noted in
  // its place, between the updates of 2 and 4.
  AddProbe({100, 0, 0})->alive = false;
  AddProbe({50, 0, 0});
  world.player_bullets->bullets.push_back(BulletAt({50, 0, 0}, 77));
  GlobController()->state.shoot = 1;
  GlobController()->state.yaw = 0.5f;
  // The world's time comes from this clock in microseconds, not from adding up dt: 3 * 14285 =
  // 42855 gives 0.042855, while dt stays the step length passed in.
  step_clock = 3 * 14285;
  world.frame_counter = 9;
  // A nonzero start value, so that the 0 expected below can only come from the step.
  world.check_value = 1234;
  script.Calls();

  Step();

  EXPECT_EQ(script.Calls(),
            "on_game_start\n"
            "on_game_frame 0.014285 shoot=1 yaw=0.5\n"
            "update 1\n"
            "update 2\n"
            "on_object_death 3\n"
            "on_object_erased 3\n"
            "update 4\n"
            "collide 1 2\n"
            "collide 2 1\n"
            "on_object_collision 1 2\n"
            "hit 4 owner 77 kind 0");
  EXPECT_TRUE(world.started);
  EXPECT_DOUBLE_EQ(world.time, 0.042855);
  EXPECT_EQ(world.dt, kStep);
  EXPECT_EQ(world.frame_counter, 10);
  EXPECT_EQ(world.frame_in_level, 1);
  EXPECT_EQ(world.check_value, 0u);
  EXPECT_EQ(world.objects->objects.size(), 3u);

  // Started levels are not started again.
  Step();
  EXPECT_EQ(script.Calls().find("on_game_start"), std::string::npos);
  EXPECT_EQ(world.frame_in_level, 2);
}

// The step seeds the first generator with the counter and the second with the counter plus 100,
// before the counter goes up: 41 gives seeds 41 and 141 and leaves 42. The probe's draws are the
// first after seeding, so an extra draw earlier in the step would break the comparison with a
// fresh MT19937.
TEST_F(WorldStep, TheCounterAloneDecidesTheDraws) {
  StrongPtr<Probe> p = AddProbe({0, 0, 0});
  p->on_update = [](Probe* self) {
    self->first_draw = FirstRandomGenerator()();
    self->second_draw = SecondRandomGenerator()();
  };
  struct Draws {
    uint32_t first, second;
  };
  auto run = [&](int32_t counter) {
    // Disturbs the generator, so equal draws cannot come from state left by the previous run.
    FirstRandomGenerator().seed(999);
    world.frame_counter = counter;
    Step();
    return Draws{p->first_draw, p->second_draw};
  };
  const Draws a = run(41);
  EXPECT_EQ(world.frame_counter, 42);
  const Draws b = run(41);
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  EXPECT_EQ(a.first, MT19937(41)());
  EXPECT_EQ(a.second, MT19937(141)());
  const Draws c = run(42);
  EXPECT_NE(a.first, c.first);
}

TEST_F(WorldStep, TheFrameHookChangesWhatThePlayerGets) {
  world.objects->Add(world.player);
  struct Case {
    const char* name;
    int shoot;  // the controller's own state
    const char* frame_script;
    bool fires;
  } cases[] = {
      {"controller shoots", 1, "", true},
      {"hook stops the guns", 1, "controller.shoot = 0", false},
      {"hook fires", 0, "controller.shoot = 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The world is shared by the cases; emptying the list makes the count below belong to this
    // step alone.
    world.player_bullets->Clear();
    world.player->gun_paralysis_timer = 0;
    GlobController()->state.shoot = c.shoot;
    ASSERT_TRUE(script.Run(std::string("frame_script = function() ") + c.frame_script + " end"));
    Step();
    // The hook's write to controller.shoot comes back into the C++ controller before the player
    // updates, so both agree. One shot adds two bullets.
    EXPECT_EQ(GlobController()->GetShoot(), c.fires);
    EXPECT_EQ(world.player->shooting, c.fires);
    EXPECT_EQ(world.player_bullets->bullets.size(), c.fires ? 2u : 0u);
  }
}

// Both Collide calls are made whatever the first returns. One true result is enough, and the hook
// then runs once with the lower id first, even if only the higher object asked for it.
TEST_F(WorldStep, ObjectPairsReachTheHookLowerIdFirst) {
  struct Case {
    const char* name;
    bool first, second;  // what each Collide returns
    const char* hook;
  } cases[] = {
      {"neither", false, false, ""},
      {"first", true, false, "on_object_collision 1 2\n"},
      {"only second", false, true, "on_object_collision 1 2\n"},
      {"both", true, true, "on_object_collision 1 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing also restarts the numbering, so the probes are 1 and 2 in each case.
    world.objects->Clear();
    AddProbe({0, 0, 0}, c.first);
    AddProbe({0, 0.5, 0}, c.second);
    script.Calls();
    Step();
    std::string expected =
        "on_game_frame 0.014285 shoot=0 yaw=0\nupdate 1\nupdate 2\ncollide 1 2\ncollide 2 1\n";
    expected += c.hook;
    EXPECT_EQ(script.Calls() + "\n", expected);
  }
}

TEST_F(WorldStep, BulletHitsReachTheObjectOnly) {
  worldtest::MakeArenaReady(world, 1);
  script.Run("start_result = true");
  AddProbe({0, 0, 0});
  AddProbe({50, 0, 0});
  world.enemy_bullets->bullets.push_back(BulletAt({50, 0, 0.5f}, 5));
  world.player_bullets->bullets.push_back(BulletAt({0.5f, 0, 0}, 6));
  // Forty units from the nearest object, so owner 7 must not appear in the log.
  world.player_bullets->bullets.push_back(BulletAt({90, 0, 0}, 7));
  script.Calls();
  Step();
  // Player bullets are kind 0, enemy bullets -1; a true TestCollision calls no hook.
  EXPECT_EQ(script.Calls(),
            "on_game_start\non_game_frame 0.014285 shoot=0 yaw=0\nupdate 1\nupdate 2\n"
            "hit 1 owner 6 kind 0\nhit 2 owner 5 kind -1");
}

// All three probes overlap, giving the pairs (1, 2), (1, 3) and (2, 3). The pairs are settled
// before the callbacks run, so the two with object 3 still come up after it is gone. Erasing it
// straight from the map also calls no on_object_erased.
TEST_F(WorldStep, APairWhoseObjectIsGoneIsSkippedWithALogLine) {
  StrongPtr<Probe> a = AddProbe({0, 0, 0}, true);
  AddProbe({0.2, 0, 0}, true);
  AddProbe({0.4, 0, 0}, true);
  // Object 1 takes object 3 out of the world in its first collision.
  a->on_collide = [](Probe* self) { self->world->objects->objects.erase(3); };
  script.Calls();
  testsupport::CaptureStreams cap;
  Step();
  const std::string out = luatest::WithoutLineNumbers(cap.Out());
  EXPECT_EQ(script.Calls(),
            "on_game_frame 0.014285 shoot=0 yaw=0\nupdate 1\nupdate 2\nupdate 3\n"
            "collide 1 2\ncollide 2 1\non_object_collision 1 2");
  size_t lines = 0;
  for (size_t at = out.find("(N:Update) bug: collided vs null\n"); at != std::string::npos;
       at = out.find("(N:Update) bug: collided vs null\n", at + 1))
    ++lines;
  // Pairs (1, 3) and (2, 3).
  EXPECT_EQ(lines, 2u) << out;
}

struct StartCase {
  const char* name;
  // Lua text spliced in as the end of the function body. A `return` must be the last statement of
  // a Lua block, so nothing may be added after it.
  const char* result;  // what on_game_start returns
  size_t flowers;
};

class WorldStart : public WorldStep, public ::testing::WithParamInterface<StartCase> {};

// Only a true result keeps the flowers away; false, no result and a Lua error each bring twenty.
TEST_P(WorldStart, TheScriptPopulatesTheLevelOrTwentyFlowersAppear) {
  worldtest::MakeArenaReady(world, 37);
  ASSERT_TRUE(script.Run(std::string("function on_game_start() note('on_game_start') ") + GetParam().result +
                         " end"));
  testsupport::CaptureStreams cap;
  FirstRandomGenerator().seed(5);
  // Called directly, since Step() would reseed the generator from the counter and undo the seed
  // above.
  ASSERT_TRUE(world.StartGame());
  cap.Out();
  ASSERT_EQ(world.objects->objects.size(), GetParam().flowers);
  std::vector<math3::Vec3<double>> places;
  for (const auto& entry : world.objects->objects) {
    const auto* flower = dynamic_cast<const Flower*>(entry.second.get());
    ASSERT_NE(flower, nullptr);
    // Three units beside an arena point.
    const double x = flower->pos.x - 3;
    EXPECT_TRUE(x >= 0 && x <= 36 && x == static_cast<int>(x)) << x;
    EXPECT_EQ(flower->pos.y, 0);
    EXPECT_EQ(flower->old_pos, flower->pos);
    EXPECT_GE(flower->size, 0);
    EXPECT_LT(flower->size, 1);
    places.push_back(flower->pos);
  }
  // The same generator state gives the same flowers.
  world.objects->Clear();
  FirstRandomGenerator().seed(5);
  testsupport::CaptureStreams again;
  world.StartGame();
  again.Out();
  size_t i = 0;
  for (const auto& entry : world.objects->objects) EXPECT_EQ(entry.second->pos, places[i++]);
}

INSTANTIATE_TEST_SUITE_P(Results, WorldStart,
                         ::testing::Values(StartCase{"True", "return true", 0},
                                           StartCase{"False", "return false", 20},
                                           StartCase{"Nothing", "", 20},
                                           StartCase{"Error", "error('broken')", 20}),
                         luatest::CaseName());

TEST_F(WorldStep, NoStartWithoutAFinishedArena) {
  struct Case {
    const char* name;
    int points;
    bool finished;
  } cases[] = {{"not finished", 10, false}, {"no point", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    worldtest::MakeArenaReady(world, c.points);
    // Set after MakeArenaReady, which leaves the arena finished.
    world.arena.finished = c.finished;
    script.Calls();
    EXPECT_FALSE(world.StartGame());
    Step();
    EXPECT_FALSE(world.started);
    EXPECT_EQ(script.Calls(), "on_game_frame 0.014285 shoot=0 yaw=0");
  }
}

TEST(WorldRandom, UniformIndexCoversItsRangeOnly) {
  MT19937 random(11);
  for (uint32_t count : {1u, 2u, 5u, 8u, 9u, 1000u}) {
    SCOPED_TRACE(count);
    std::vector<int> seen(count);
    // With 64 draws per index, the chance of missing a given one is about e^-64, so a zero count
    // means an unreachable index.
    for (uint32_t i = 0; i < 64 * count; ++i) {
      const uint32_t n = UniformIndex(random, count);
      ASSERT_LT(n, count);
      ++seen[n];
    }
    for (uint32_t n = 0; n < count; ++n) EXPECT_GT(seen[n], 0) << n;
  }
  // Just above 2^31: the next power of two is 2^32, which does not fit in uint32_t, so this tries
  // the overflow edge of the range.
  EXPECT_LE(UniformIndex(random, 0x80000001u), 0x80000000u);
}

// The first step starts the level, the second finds the player dead. The reset clears the objects
// and both bullet lists and restores the player, but keeps the sparks and the running
// frame_counter.
TEST_F(WorldStep, ADeadPlayerResetsTheWorldForTheNextEntry) {
  worldtest::MakeArenaReady(world, 3);
  script.Run("start_result = true");
  world.objects->Add(world.player);
  AddProbe({10, 0, 0});
  world.enemy_bullets->bullets.push_back(BulletAt({40, 0, 0}, 1));
  world.player_bullets->bullets.push_back(BulletAt({40, 0, 0}, 1));
  world.sparks->Add({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 100);
  world.player->bonus_time[0] = 50;
  world.player->impacts.push_back({{0, 0, 1}, 1000});
  world.frame_in_level = 57;
  world.frame_counter = 300;
  // The reset writes to the global holder, although this world belongs to the fixture and not to
  // the holder.
  WorldHolder* holder = GlobWorldHolder();
  holder->last_level = 3;
  holder->last_music = 2;
  Step();
  ASSERT_TRUE(world.started);
  world.player->alive = false;
  script.Calls();
  testsupport::CaptureStreams cap;
  Step();
  EXPECT_NE(cap.Out().find(":Reset) Reset\n"), std::string::npos);
  // The player is reported dead in this step's update; the world is emptied at its end.
  EXPECT_NE(script.Calls().find("on_object_erased 1"), std::string::npos);
  EXPECT_TRUE(world.objects->objects.empty());
  EXPECT_TRUE(world.enemy_bullets->bullets.empty());
  EXPECT_TRUE(world.player_bullets->bullets.empty());
  EXPECT_EQ(world.sparks->bullets.size(), 1u);
  EXPECT_FALSE(world.started);
  // The reset sets the count to zero and the same step still adds its one; frame_counter just goes
  // from 300 to 302.
  EXPECT_EQ(world.frame_in_level, 1);
  EXPECT_EQ(world.frame_counter, 302);
  EXPECT_TRUE(world.player->alive);
  EXPECT_EQ(world.player->bonus_time[0], 20);
  EXPECT_TRUE(world.player->impacts.empty());
  // No index into the level list is negative, so this value matches no level.
  EXPECT_EQ(holder->last_level, -1000000);
  EXPECT_EQ(holder->last_music, -1000000);
  // Numbering starts again when the level is entered.
  EXPECT_EQ(world.objects->Add(world.player), 1);
}

}  // namespace world_step_test

// The level portals on a cleared world with steps injected by the test: the passage through the disc
// as a table of flights, the settings it writes and the wormhole statistic, the fade-in, the members
// scripts see, and the exit's one burst of sparks.
#include "bots/levelportal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "settings/settings.h"
#include "tests/bots/bot_fixture.h"
#include "tests/world/world_fixture.h"
#include "world/scorekeeper.h"
#include "world/world.h"

namespace levelportal_test {

using Vec3d = math3::Vec3<double>;

// Fly gives both ends of a flight directly, so the step length only advances the portal's clocks
// and has no bearing on where the player crosses.
constexpr double kStep = 1.0 / 70;
constexpr int kNone = LevelPortal::kNoTarget;

// A portal of size 2 at the origin facing along -z, the current level 3 and visualizer 1.
class LevelPortalTest : public bottest::BotWorldTest {
 protected:
  // The current level 3 and visualizer 1 differ from the portal's targets 5 and 2, so a written
  // setting shows as a change.
  LevelPortalTest() {
    Clear();
    w->player->score_keeper.ClearWindows();
    game_arena.Set(3);
    game_music_visualizer.Set(1);
    portal->size = 2;
    portal->level = 5;
    portal->visualizer = 2;
  }
  // The settings and the player outlive the test. Without this a later test would start at level 5
  // or with the player still at the end of a flight.
  ~LevelPortalTest() override {
    game_arena.ResetToDefault();
    game_music_visualizer.ResetToDefault();
    w->player->pos = w->player->old_pos = {0, 0, 0};
  }

  // The windows are cleared before each table case and in the constructor, so this is an absolute
  // count since then.
  int Wormholes() const { return w->player->score_keeper.windows[0].current[kScoreArenaWormholes]; }
  // One step in which the player flies from a to b.
  void Fly(const Vec3d& a, const Vec3d& b) {
    // The player is not stepped here, so old_pos has to be set by hand: the portal judges the
    // segment from old_pos to pos.
    w->player->old_pos = a;
    w->player->pos = b;
    portal->Update(w, kStep);
  }

  StrongPtr<LevelPortal> portal = new LevelPortal();
};

TEST_F(LevelPortalTest, PassingTheDiscWritesTheTargetsAndCountsALevelChange) {
  // The sine and cosine of 45 degrees, half the quarter turn. The quaternion (s, 0, s, 0), real
  // part first, swings the disc's axis from z to x, so a flight along x now crosses it and one
  // along z runs within its plane.
  const double s = std::sqrt(0.5);
  struct Case {
    const char* name;
    Vec3d from, to;
    math3::Quaternion<float> orientation;
    int level, visualizer;
    bool passes;
    // Kept apart from passes because a passage need not count: towards the current level 3 the
    // visualizer 2 is still written, yet no wormhole is added.
    int wormholes;
  } cases[] = {
      {"through the centre", {0, 0, 1}, {0, 0, -1}, {1, 0, 0, 0}, 5, 2, true, 1},
      {"back the other way", {0, 0, -1}, {0, 0, 1}, {1, 0, 0, 0}, 5, 2, true, 1},
      {"inside the rim", {1.5, 0.5, 0.3}, {1.5, 0.5, -0.3}, {1, 0, 0, 0}, 5, 2, true, 1},
      {"outside the rim", {2.2, 0, 0.3}, {2.2, 0, -0.3}, {1, 0, 0, 0}, 5, 2, false, 0},
      {"ending beyond the sphere", {0, 0, 1}, {0, 0, -2.1}, {1, 0, 0, 0}, 5, 2, false, 0},
      {"parallel to the disc", {-1, 0, 0.2}, {1, 0, 0.2}, {1, 0, 0, 0}, 5, 2, false, 0},
      {"staying on one side", {0, 0, 1}, {0, 0, 0.1}, {1, 0, 0, 0}, 5, 2, false, 0},
      // A quarter turn about y: the disc lies in the y-z plane.
      {"a turned disc along x", {0.5, 0, 0}, {-0.5, 0, 0}, {float(s), 0, float(s), 0}, 5, 2, true, 1},
      {"a turned disc along z", {0, 0, 0.5}, {0, 0, -0.5}, {float(s), 0, float(s), 0}, 5, 2, false, 0},
      {"no targets", {0, 0, 1}, {0, 0, -1}, {1, 0, 0, 0}, kNone, kNone, true, 0},
      {"the current level", {0, 0, 1}, {0, 0, -1}, {1, 0, 0, 0}, 3, 2, true, 0},
      {"only a visualizer", {0, 0, 1}, {0, 0, -1}, {1, 0, 0, 0}, kNone, 4, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A passing case leaves level 5 behind. Without the reset the next case would find its target
    // already current and count nothing.
    game_arena.Set(3);
    game_music_visualizer.Set(1);
    w->player->score_keeper.ClearWindows();
    portal->orientation = c.orientation;
    portal->level = c.level;
    portal->visualizer = c.visualizer;
    Fly(c.from, c.to);
    // The marker for no target must never reach a setting: with only a visualizer, the level stays
    // 3 while the visualizer becomes 4.
    EXPECT_EQ(game_arena.Get(), c.passes && c.level != kNone ? c.level : 3);
    EXPECT_EQ(game_music_visualizer.Get(), c.passes && c.visualizer != kNone ? c.visualizer : 1);
    EXPECT_EQ(Wormholes(), c.wormholes);
  }
}

TEST_F(LevelPortalTest, EachCrossingCountsOnceAndNeedsAChangeOfSide) {
  Fly({0, 0, 1}, {0, 0, -0.5});
  EXPECT_EQ(Wormholes(), 1);
  // Back at level 3, lingering on the far side triggers nothing; crossing back triggers again.
  game_arena.Set(3);
  // Both ends have negative z, so the side does not change although the player is still well
  // inside the sphere.
  Fly({0, 0, -0.5}, {0, 0, -0.6});
  EXPECT_EQ(game_arena.Get(), 3);
  Fly({0, 0, -0.6}, {0, 0, 0.4});
  EXPECT_EQ(game_arena.Get(), 5);
  // The windows are not cleared between the flights, so this is the total of both crossings.
  EXPECT_EQ(Wormholes(), 2);
}

TEST_F(LevelPortalTest, WithoutAPlayerOnlyTheClocksRun) {
  // This reference keeps the player alive while the world holds none.
  const StrongPtr<Player> player = w->player;
  w->player = nullptr;
  portal->Update(w, 0.5);
  // The player has to be back before the fixture's destructor, which writes through w->player.
  w->player = player;
  EXPECT_EQ(portal->time, 0.5);
  // Half a second of the default fade-in time of 1 gives 0.5.
  EXPECT_EQ(portal->fade, 0.5f);
  EXPECT_EQ(game_arena.Get(), 3);
}

// With a time of 1, steps of 0.25 reach full fade at the fourth and the fifth adds nothing. A time
// of 0 is full at the first step, and a negative one never leaves 0. Quarters are exact in binary,
// so the comparisons can be exact too.
TEST(LevelPortalFade, RisesOverFadeInTimeAndStaysAtOne) {
  struct Case {
    float fade_in_time;
    std::vector<float> fades;
  } cases[] = {
      {1.0f, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
      {0.0f, {1.0f, 1.0f}},
      {-1.0f, {0.0f, 0.0f}},
  };
  World* world = GetWorld();
  const StrongPtr<Player> player = world->player;
  // Only the clocks matter here, and with no player no passage can change the settings. The
  // pointer is put back at the end because the world is not the test's own.
  world->player = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fade_in_time);
    StrongPtr<LevelPortal> portal = new LevelPortal();
    portal->fade_in_time = c.fade_in_time;
    for (float expected : c.fades) {
      portal->Update(world, 0.25);
      EXPECT_EQ(portal->fade, expected);
    }
    // The clock runs on after the fade has reached 1, and also when the fade stays at 0.
    EXPECT_EQ(portal->time, 0.25 * c.fades.size());
  }
  world->player = player;
}

TEST_F(LevelPortalTest, TheExitBurstsOnceAndIsGoneAtTheNextStep) {
  PGameObject exit = GlobGameObjectFactory()->New("LevelPortalExit");
  exit->pos = exit->old_pos = {4, 5, 6};
  // The id is kept because the local pointer holds the object alive after the world drops it, so
  // only a lookup by id can show the removal.
  const int id = w->objects->Add(exit);
  w->objects->Update(w, kStep);
  // The first step both bursts and marks the exit dead, but the object leaves the list in the
  // second.
  EXPECT_FALSE(exit->alive);
  ASSERT_EQ(w->explosions->explosions.size(), 1u);
  EXPECT_EQ(w->explosions->explosions[0].pos, math3::Vec3<float>(4, 5, 6));
  EXPECT_EQ(w->sparks->bullets.size(), 1000u);
  EXPECT_EQ(w->sparks->bullets[0].pos, math3::Vec3<float>(4, 5, 6));
  w->objects->Update(w, kStep);
  EXPECT_EQ(w->objects->Find(id), nullptr);
  // An unchanged count shows that the second step removes the exit without running its burst
  // again.
  EXPECT_EQ(w->sparks->bullets.size(), 1000u);
  EXPECT_EQ(w->explosions->explosions.size(), 1u);
}

TEST(LevelPortalClasses, OverridesOfTheThreeClasses) {
  StrongPtr<LevelPortal> portal = new LevelPortal();
  StrongPtr<LevelPortal2> portal2 = new LevelPortal2();
  StrongPtr<LevelPortalExit> exit = new LevelPortalExit();
  EXPECT_EQ(portal->GetHUDCategory(), 1);
  EXPECT_EQ(portal2->GetHUDCategory(), 1);
  EXPECT_EQ(exit->GetHUDCategory(), 0);
  // The argument is null, so the overrides have to answer without looking at it.
  EXPECT_FALSE(portal->IsAimbotTarget(nullptr));
  EXPECT_FALSE(exit->IsAimbotTarget(nullptr));
  // Even with a radius a portal never enters the collision pass.
  CollisionDetector detector;
  portal->collision_radius = 5;
  exit->collision_radius = 5;
  portal->AddToCollisionDetector(GetWorld(), &detector);
  exit->AddToCollisionDetector(GetWorld(), &detector);
  // A sphere of radius 1 at the origin, within reach of the radius 5 given to both objects. Had
  // just one of them been entered, it would pair with this sphere; without it a lone entry would
  // go unnoticed.
  detector.AddSweptSphere(100, {0, 0, 0}, {0, 0, 0}, 1);
  CollisionPairs pairs;
  detector.Process(&pairs);
  EXPECT_TRUE(pairs.pairs.empty());
}

class LevelPortalMembers : public worldtest::LuaTableTest {};

// An empty table text reads a default; otherwise the given value is read back. The level 2.9 comes
// back as 2, cut and not rounded, and a position of two numbers gets 0 for z.
TEST_F(LevelPortalMembers, ReadBackAsScriptsSeeThem) {
  struct Case {
    const char* type;
    const char* table;
    const char* member;
    const char* read_back;
  } cases[] = {
      {"LevelPortal", "", "type", "LevelPortal"},
      {"LevelPortal", "", "level", "-1024"},
      {"LevelPortal", "", "visualizer", "-1024"},
      {"LevelPortal", "", "size", "1"},
      {"LevelPortal", "", "fade_in_time", "1"},
      {"LevelPortal", "time = 0.1", "time", "0.1"},
      {"LevelPortal", "level = 2.9", "level", "2"},
      {"LevelPortal2", "", "type", "LevelPortal2"},
      {"LevelPortal2", "visualizer = 4", "visualizer", "4"},
      {"LevelPortal2", "time_delta = 0.5", "time_delta", "0.5"},
      {"LevelPortalExit", "", "type", "LevelPortalExit"},
      {"LevelPortalExit", "pos = {1, 2}", "pos", "1,2,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.table + " " + c.member);
    // An empty table text leaves a trailing comma, as in {type = 'LevelPortal', }, which Lua
    // accepts.
    EXPECT_EQ(CreateAndRead(std::string("{type = '") + c.type + "', " + c.table + "}", c.member),
              c.read_back);
  }
  // fade is the drawing's own.
  Push("{type = 'LevelPortal', fade = 1}");
  PGameObject object = GlobGameObjectFactory()->NewFromLua(&m);
  // The table is still on the stack after the object is built, so it is popped here to keep the
  // stack balanced.
  lua_pop(L, 1);
  // The 1 in the table is ignored and the fade keeps its starting value.
  EXPECT_EQ(static_cast<LevelPortal*>(object.get())->fade, 0.0f);
}

}  // namespace levelportal_test

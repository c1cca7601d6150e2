// Entering a level from its parsed file: the order of the set-up, the arena placement and build, the
// start pose carried over from the old one, the scripts, the display values and the visualizer choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <lua.hpp>
#include <sstream>
#include <string>

#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/world/level_fixture.h"
#include "utils/mt19937.h"
#include "world/flower.h"
#include "world/levellists.h"

namespace {

using luatest::WithoutLineNumbers;
using math3::Quaternion;
using math3::Vec3;

// Feeds level texts to LoadLevelFile and checks what the load leaves behind in the current world,
// the settings, the random generators and the Lua state. A test prepares old state, calls Load
// once or twice, then compares the captured output, the world's members and Calls(), the notes
// left by the hooks in the scripts. Because those notes keep their order, they show what ran
// before what. Two parameterised classes reuse Load for tables of arena placements and visualizer
// settings. Old state has to be set before Load, since the tests check how the load replaces it or
// carries it over.
class LevelLoadingTest : public worldtest::LevelTest {
 protected:
  // Loads a level text into the current world; returns what went to standard output.
  std::string Load(const std::string& text) {
    // The capture has to exist before the load starts, or the first log lines would miss it. Line
    // numbers are stripped from the result, so tests match prefixes such as (N:LoadLevel).
    testsupport::CaptureStreams cap;
    std::istringstream in(text);
    LoadLevelFile(in, "level.txt");
    err = cap.Err();
    return WithoutLineNumbers(cap.Out());
  }

  // Standard error of the latest Load, which replaces the text of the one before.
  std::string err;
};

TEST_F(LevelLoadingTest, SetsUpTheLevelInOrder) {
  game_music_visualizer.Set(3);  // two visualizers: wraps to b
  // A counter other than 0 lets the reseeding show: the generators must end up seeded with 41 and
  // 41 + 100.
  world->frame_counter = 41;
  world->script_file = "$$data/old.lua";
  const std::string out = Load(worldtest::LevelText("  start_pos=1 2 3 1 0 0 0;\n  transform=0 0 0 1;\n",
                                                    "script{\n  file=$$data/level.lua;\n}\n"
                                                    "video{\n  abf=12;\n  brightness=3.5;\n}\n"));
  EXPECT_NE(out.find("(N:LoadLevel) World::LoadLevel\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  const int id = world->player->id;
  // The level script runs first, so its hooks are in place when the player's creation and the
  // first frame are reported. The visualizer runs between the script and the player.
  EXPECT_EQ(Calls(),
            "level.lua\nvisualizer b\non_object_created " + std::to_string(id) + "\non_game_frame 0.014285");
  EXPECT_EQ(world->objects->Count(), 1u);
  EXPECT_EQ(world->objects->Find(id).get(), world->player.get());
  EXPECT_EQ(world->script_file, "$$data/level.lua");
  EXPECT_EQ(param_abf.Get(), 12);
  EXPECT_EQ(param_brightness.Get(), 3.5);
  EXPECT_EQ(world->frame_in_level, 0);
  EXPECT_FALSE(world->started);
  EXPECT_FALSE(world->arena.finished) << "the build grows in on its thread";
  // Reseeded from the counter, which stays where it was.
  EXPECT_EQ(world->frame_counter, 41);
  // Compares first outputs, so it also fails if the load draws a number after seeding.
  EXPECT_EQ(FirstRandomGenerator()(), MT19937(41)());
  EXPECT_EQ(SecondRandomGenerator()(), MT19937(141)());
}

TEST_F(LevelLoadingTest, TheScriptsObjectsComeBeforeThePlayer) {
  // No init.lua: the fresh state has run no script, so it is not rebuilt and keeps add_flower.
  std::remove(dir.File("init.lua").c_str());
  // Must follow the removal of init.lua, so that the new state finds no such script to run. The
  // assertion below guards this precondition, as a rebuilt state would lose add_flower.
  GetCoreLua()->Reinit();
  ASSERT_FALSE(GetCoreLua()->ScriptRan());
  // A lambda without captures converts to a plain Lua C function, so it reaches the world through
  // GetWorld(). It returns 0 because it leaves no results on the Lua stack.
  lua_register(GetCoreLua()->State(), "add_flower", [](lua_State*) {
    GetWorld()->objects->Add(PGameObject(new Flower()));
    return 0;
  });
  dir.Write("level.lua", std::string(worldtest::kNoteHooks) + "add_flower() add_flower()\n");
  Load(worldtest::LevelText("  transform=0 0 0 1;\n", "script{\n  file=$$data/level.lua;\n}\n"));
  ASSERT_EQ(world->objects->Count(), 3u);
  const std::string calls = Calls();
  const int id = world->player->id;
  // Ids are handed out in order of adding, so the two flowers hold the two ids just below the
  // player's. The visualizer's note falls after the flowers and before the player.
  EXPECT_EQ(calls, "on_object_created " + std::to_string(id - 2) + "\non_object_created " +
                       std::to_string(id - 1) + "\nvisualizer a\non_object_created " + std::to_string(id) +
                       "\non_game_frame 0.014285");
}

// Applies the column-major matrix to a point.
Vec3<double> Apply(const float* m, const Vec3<double>& p) {
  // The translation sits in elements 12 to 14. The point's fourth coordinate counts as 1 and the
  // matrix's bottom row is ignored, which suits a matrix without perspective.
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// A world vector in the frame of the orientation.
Vec3<double> ToLocal(const Quaternion<double>& q, const Vec3<double>& v) {
  // Multiplies by the transpose, reading r(row, column) down the columns. For a rotation the
  // transpose is the inverse, so the orientation has to be a unit quaternion.
  const math3::Matrix3<double> r = QuatToMatrix3(q);
  return {r(0, 0) * v.x + r(1, 0) * v.y + r(2, 0) * v.z, r(0, 1) * v.x + r(1, 1) * v.y + r(2, 1) * v.z,
          r(0, 2) * v.x + r(1, 2) * v.y + r(2, 2) * v.z};
}

// The tolerance leaves room for the arena matrix being held in floats while the expected values
// are doubles.
void ExpectNear(const Vec3<double>& a, const Vec3<double>& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST_F(LevelLoadingTest, TheOldArenaAndTheSpeedStayWithTheCraft) {
  // A quaternion holds the cosine and sine of half the angle: both are sqrt(0.5) at 45 degrees,
  // giving a turn of 90. The start pose below uses cos 30 and sin 30 for a turn of 60.
  const double h = std::sqrt(0.5);
  const Quaternion<double> old_q(h, 0, h, 0);  // 90 degrees about y
  const Vec3<double> old_p(1, 2, 3);
  FlightView& view = world->player->flight_view;
  view.SetPose(old_q, old_p);
  view.velocity = {1, 2, 3};
  // A copy is needed because view refers to the live flight view, whose velocity the load turns.
  const Vec3<double> old_velocity = view.velocity;
  world->arena.offset = {5, 0, 0};
  world->arena.scale = 2;

  Load(worldtest::LevelText("  start_pos=10.1 -4 7 0.8660254037844386 0.5 0 0;\n  transform=0 0 0 1;\n"));
  const Quaternion<double> new_q(0.8660254037844386, 0.5, 0, 0);  // 60 degrees about x
  const Vec3<double> new_p(10.1, -4, 7);

  // A point of the old cloud sits where it sat relative to the craft.
  for (const Vec3<double>& g : {Vec3<double>(0.5, -1, 2), Vec3<double>(-3, 0, 1)}) {
    // Old placement is offset plus scale times point, taken relative to the craft. For (0.5, -1,
    // 2) that gives (5 + 1 - 1, -2 - 2, 4 - 3) = (5, -4, 1).
    const Vec3<double> before(5 + 2 * g.x - old_p.x, 2 * g.y - old_p.y, 2 * g.z - old_p.z);
    Vec3<double> after = Apply(world->arena.rest_matrix, g);
    after = Vec3<double>(after.x - new_p.x, after.y - new_p.y, after.z - new_p.z);
    ExpectNear(ToLocal(new_q, after), ToLocal(old_q, before), "rest point");
  }
  ExpectNear(ToLocal(new_q, view.velocity), ToLocal(old_q, old_velocity), "velocity");

  // All three poses must hold the new start, so that none still points at the old place.
  for (const math3::Pose<double>* pose : {&view.previous, &view.current, &view.visual}) {
    EXPECT_EQ(pose->position.x, 10.1);
    EXPECT_EQ(pose->orientation.x, 0.5);
  }
  // The object's own position has passed through a float, so it equals 10.1f widened to double and
  // not 10.1. The -4 is exact in both types.
  EXPECT_EQ(world->player->pos.x, static_cast<double>(10.1f));
  EXPECT_EQ(world->player->old_pos.x, static_cast<double>(10.1f));
  EXPECT_EQ(world->player->pos.y, -4);
}

struct PlacementCase {
  const char* name;
  const char* scene_keys;
  // At 0.02 the arena is finished when the load returns; the rows with a transform and -1 leave it
  // unfinished.
  float override_dt;
  bool old_level;
  bool finished;
  // Offset and scale are compared only for rows with old_level false; in the other rows the
  // placement follows from the cloud's bounds.
  Vec3<double> offset;
  double scale;
};

class LevelPlacementTest : public LevelLoadingTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(LevelPlacementTest, PlacesAndBuildsTheArena) {
  const PlacementCase& c = GetParam();
  // Has to be set before Load, because the load decides then how to build the arena.
  override_dt.Set(c.override_dt);
  const std::string out = Load(worldtest::LevelText(c.scene_keys));
  EXPECT_EQ(out.find("(N:LoadLevel) WARNING: loading old level file!\n") != std::string::npos, c.old_level)
      << out;
  EXPECT_EQ(world->arena.finished, c.finished);
  SceneFractal& arena = world->arena;
  if (c.old_level) {
    // Fitted into a 300-unit box about the origin.
    const Vec3<double> extent = arena.bounds_max - arena.bounds_min;
    // The longest side decides the scale: a cloud 60 units long would need a scale of 5.
    EXPECT_NEAR(std::max(extent.x, std::max(extent.y, extent.z)) * arena.scale, 300, 1e-6);
    EXPECT_NEAR((arena.bounds_min.x + arena.bounds_max.x) / 2 * arena.scale + arena.offset.x, 0, 1e-6);
    EXPECT_EQ(arena.ReadyPointCount(), kStars);
  } else {
    EXPECT_EQ(arena.offset.x, c.offset.x);
    EXPECT_EQ(arena.offset.y, c.offset.y);
    EXPECT_EQ(arena.offset.z, c.offset.z);
    EXPECT_EQ(arena.scale, c.scale);
    EXPECT_EQ(arena.inv_scale, 1 / c.scale);
  }
}

// Missing numbers leave the offset at 0 and the scale at 1, so "1 2" gives (1, 2, 0) at scale 1.
// Reading stops at the first bad token, so "1 x 3 4" does not use the 3 or the 4. An empty value
// is treated like an absent key.
INSTANTIATE_TEST_SUITE_P(
    Transforms, LevelPlacementTest,
    ::testing::Values(
        PlacementCase{"Given", "  transform=1 2 3 4;\n", -1, false, false, {1, 2, 3}, 4},
        PlacementCase{"Partial", "  transform=1 2;\n", -1, false, false, {1, 2, 0}, 1},
        PlacementCase{"UnreadableStopsReading", "  transform=1 x 3 4;\n", -1, false, false, {1, 0, 0}, 1},
        PlacementCase{"OverrideDtBuildsAtOnce", "  transform=0 0 0 2;\n", 0.02f, false, true, {0, 0, 0}, 2},
        PlacementCase{"Absent", "", -1, true, true, {}, 0},
        PlacementCase{"Empty", "  transform=;\n", -1, true, true, {}, 0}),
    luatest::CaseName());

TEST_F(LevelLoadingTest, NoScriptSectionRunsMainAndEmptiesTheScriptFile) {
  // Starts from a script path of an earlier level, so the test can tell an emptied member from an
  // untouched one.
  world->script_file = "$$data/level.lua";
  const std::string out =
      Load(worldtest::LevelText("  transform=0 0 0 1;\n", "video{\n  brightness=2;\n}\n"));
  EXPECT_NE(out.find("(N:LogUnreadLevelValues) level 'level.txt': video/abf is missing, using 0\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(world->script_file, "");
  EXPECT_EQ(Calls().substr(0, 9), "main.lua\n");
  EXPECT_EQ(param_abf.Get(), 0) << "an absent abf reads as 0";
  EXPECT_EQ(param_brightness.Get(), 2);
}

TEST_F(LevelLoadingTest, EachEntryRunsTheScriptInAFreshState) {
  // The counter is a Lua global. If the state outlived the first load, the second would note "runs
  // 2".
  dir.Write("level.lua",
            std::string(worldtest::kNoteHooks) + "runs = (runs or 0) + 1 note('runs ' .. runs)\n");
  const std::string level =
      worldtest::LevelText("  transform=0 0 0 1;\n", "script{\n  file=$$data/level.lua;\n}\n");
  Load(level);
  EXPECT_EQ(Calls().substr(0, 7), "runs 1\n");
  Load(level);
  EXPECT_EQ(Calls().substr(0, 7), "runs 1\n");
}

TEST_F(LevelLoadingTest, TheEasterEggScriptReportsItsAchievement) {
  // The script is empty, so the achievement cannot come from anything it does. The second load,
  // without a script section, must not report it again.
  dir.Write("ilu.lua", "");
  const std::string out =
      Load(worldtest::LevelText("  transform=0 0 0 1;\n", "script{\n  file=$$data/ilu.lua;\n}\n"));
  EXPECT_NE(out.find("(N:SetAchievement) found_easter_egg_1\n"), std::string::npos) << out;
  EXPECT_EQ(Load(worldtest::LevelText("  transform=0 0 0 1;\n")).find("found_easter_egg_1"),
            std::string::npos);
}

struct VisualizerCase {
  const char* name;
  int setting;
  const char* runs;
};

class VisualizerChoiceTest : public LevelLoadingTest, public ::testing::WithParamInterface<VisualizerCase> {};

// The setting wraps into the list both ways instead of running past it.
TEST_P(VisualizerChoiceTest, RunsTheWrappedEntry) {
  game_music_visualizer.Set(GetParam().setting);
  Load(worldtest::LevelText("  transform=0 0 0 1;\n"));
  // The first 22 characters are "main.lua" and its newline (9) plus a visualizer note and its
  // newline (13).
  EXPECT_EQ(Calls().substr(0, 22), std::string("main.lua\n") + GetParam().runs + "\n");
}

// With two entries, 4 wraps to 0, -1 to 1 and -4 to 0. A plain % would leave -1 for a setting of
// -1 and index before the list.
INSTANTIATE_TEST_SUITE_P(Indices, VisualizerChoiceTest,
                         ::testing::Values(VisualizerCase{"First", 0, "visualizer a"},
                                           VisualizerCase{"Second", 1, "visualizer b"},
                                           VisualizerCase{"PastTheEnd", 4, "visualizer a"},
                                           VisualizerCase{"MinusOne", -1, "visualizer b"},
                                           VisualizerCase{"MinusFour", -4, "visualizer a"}),
                         luatest::CaseName());

TEST_F(LevelLoadingTest, NoVisualizersIsAnErrorAndLoadingGoesOn) {
  std::remove(dir.File("music_visualizers/a.lua").c_str());
  std::remove(dir.File("music_visualizers/b.lua").c_str());
  // The list has to be read again, as deleting the files does not change what it already holds.
  GlobMusicVisualizers()->LoadList();
  Load(worldtest::LevelText("  transform=0 0 0 1;\n"));
  EXPECT_EQ(err, "no music visualizers found\n");
  // The sequence is the usual one without the visualizer's note, so the player and the first frame
  // do not depend on a visualizer.
  EXPECT_EQ(Calls(),
            "main.lua\non_object_created " + std::to_string(world->player->id) + "\non_game_frame 0.014285");
}

}  // namespace

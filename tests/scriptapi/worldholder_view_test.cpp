// The world holder with scripts that draw the game view through the script API: while their level is
// being entered, and in a call that asks for another level.
#include <gtest/gtest.h>

#include <string>

#include "glhelper/config/vfs.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/world/worldholder_fixture.h"
#include "utils/paths.h"
#include "world/levellists.h"

namespace {

using worldtest::kLevelNames;
using worldtest::WorldHolderTest;

// The view drawn inside a call of the program's Lua state: the game view in the holder's fixture, the
// userdata folder in the test's folder.
class WorldHolderViewTest : public WorldHolderTest {
 protected:
  void SetUp() override {
    WorldHolderTest::SetUp();
    userdata_ = GetVFS()->Translate("$$userdata");
    GetVFS()->SetFolder("userdata", dir.Path());
    SetGameView(&view_);
    // Each test in a frame of its own: a render draws the scene, a quarter of a frame's work.
    BeginScriptFrame();
  }
  void TearDown() override {
    SetGameView(nullptr);
    GetVFS()->SetFolder("userdata", userdata_);
    WorldHolderTest::TearDown();
  }

 private:
  Drawer3D view_;
  std::string userdata_;
};

struct EntryCase {
  const char* name;
  const char* before_render;  // what the level's script runs before it renders the view
};

class WorldHolderViewEntryTest : public WorldHolderViewTest,
                                 public ::testing::WithParamInterface<EntryCase> {};

// A level script that renders the view while its level is being entered enters it once: the drawing
// pass inside applies no level change, neither the entry's own nor one the script asks for.
TEST_P(WorldHolderViewEntryTest, EntersTheLevelOnce) {
  dir.Write("shot.lua", std::string(worldtest::kNoteHooks) + "note('shot.lua') " + GetParam().before_render +
                            " RenderScreenshot('shot.png', 8, 8)\n");
  dir.Write(std::string("levels/") + kLevelNames[1],
            worldtest::LevelText("", "script{\n  file=$$data/shot.lua;\n}\n"));
  game_arena.Set(1);
  const std::string out = Step();
  EXPECT_EQ(Count(out, "entering level"), 1u) << out;
  EXPECT_EQ(Count(Calls(), "shot.lua"), 1u);
  EXPECT_TRUE(FileExists(dir.File("script_images/shot.png")));
  EXPECT_EQ(GlobLevels()->current, kLevelNames[1]);
  EXPECT_EQ(Count(Step(), "entering level"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WorldHolderViewEntryTest,
                         ::testing::Values(EntryCase{"RendersOnly", ""},
                                           EntryCase{"AsksForAnotherLevel", "SetOption('game/arena', '3')"}),
                         luatest::CaseName());

struct CallCase {
  const char* name;
  const char* wrap_before;  // what encloses the change and the render
  const char* wrap_after;
};

class WorldHolderViewCallTest : public WorldHolderViewTest, public ::testing::WithParamInterface<CallCase> {};

// A script's call that changes the level and renders the view (a hook, or init.lua's first
// on_pre_draw while the start's change is pending) draws the level it runs in: the change waits for the
// outermost call to return, so the state the call runs in is not rebuilt under it, whatever runs
// between. The next step enters the level.
TEST_P(WorldHolderViewCallTest, ALevelChangeWaitsForTheOutermostCall) {
  const CallCase& c = GetParam();
  game_arena.Set(1);
  Step();
  for (const char* arena : {"2", "1"}) {
    SCOPED_TRACE(arena);
    testsupport::CaptureStreams capture;
    ASSERT_TRUE(GetCoreLua()->DoString(std::string(c.wrap_before) + "SetOption('game/arena', '" + arena +
                                           "') RenderScreenshot('changed.png', 8, 8)" + c.wrap_after +
                                           " after = 'rendered'",
                                       "hook"));
    EXPECT_EQ(Count(capture.Out(), "entering level"), 0u) << capture.Out();
    EXPECT_EQ(luatest::Eval(GetCoreLua()->State(), "after"), "rendered");
    EXPECT_EQ(Count(Step(), "entering level"), 1u);
    EXPECT_EQ(luatest::Eval(GetCoreLua()->State(), "after"), "nil");
  }
  EXPECT_TRUE(FileExists(dir.File("script_images/changed.png")));
}

INSTANTIATE_TEST_SUITE_P(Calls, WorldHolderViewCallTest,
                         ::testing::Values(CallCase{"Direct", "", ""},
                                           CallCase{"InACoroutine", "coroutine.wrap(function() ", " end)()"},
                                           CallCase{"InAProtectedCall", "assert(pcall(function() ", " end))"},
                                           CallCase{"InACallOfACall", "local function f() ",
                                                    " end local function g() f() end g()"}),
                         luatest::CaseName());

}  // namespace

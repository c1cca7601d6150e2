// The world holder with a level script that draws the game view through the script API while its
// level is being entered.
#include <gtest/gtest.h>

#include <string>

#include "glhelper/config/vfs.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/support/capture.h"
#include "tests/world/worldholder_fixture.h"
#include "utils/paths.h"

namespace {

using worldtest::kLevelNames;
using worldtest::WorldHolderTest;

// A level script that renders the view while its level is being entered enters it once: the drawing
// pass inside applies no level change.
TEST_F(WorldHolderTest, AScriptDrawingTheViewWhileItsLevelIsEnteredEntersItOnce) {
  const std::string userdata = GetVFS()->Translate("$$userdata");
  GetVFS()->SetFolder("userdata", dir.Path());
  dir.Write("shot.lua",
            std::string(worldtest::kNoteHooks) + "note('shot.lua') RenderScreenshot('shot.png', 8, 8)\n");
  dir.Write(std::string("levels/") + kLevelNames[1],
            worldtest::LevelText("", "script{\n  file=$$data/shot.lua;\n}\n"));
  Drawer3D view;
  SetGameView(&view);
  game_arena.Set(1);
  const std::string out = Step();
  SetGameView(nullptr);
  GetVFS()->SetFolder("userdata", userdata);
  EXPECT_EQ(Count(out, "entering level"), 1u) << out;
  EXPECT_EQ(Count(Calls(), "shot.lua"), 1u);
  EXPECT_TRUE(FileExists(dir.File("script_images/shot.png")));
  EXPECT_EQ(Count(Step(), "entering level"), 0u);
}

// A script's call that changes the level and renders the view (a hook, or init.lua's first
// on_pre_draw while the start's change is pending) draws the level it runs in: the change waits for the
// call to return, so the state the call runs in is not rebuilt under it. The next step enters the level.
TEST_F(WorldHolderTest, ALevelChangeWaitsForTheScriptCallThatRendersTheView) {
  const std::string userdata = GetVFS()->Translate("$$userdata");
  GetVFS()->SetFolder("userdata", dir.Path());
  Drawer3D view;
  SetGameView(&view);
  game_arena.Set(1);
  Step();
  for (const char* arena : {"2", "1"}) {
    SCOPED_TRACE(arena);
    testsupport::CaptureStreams capture;
    ASSERT_TRUE(GetCoreLua()->DoString(std::string("SetOption('game/arena', '") + arena +
                                           "') RenderScreenshot('changed.png', 8, 8) after = 'rendered'",
                                       "hook"));
    EXPECT_EQ(Count(capture.Out(), "entering level"), 0u) << capture.Out();
    EXPECT_EQ(luatest::Eval(GetCoreLua()->State(), "after"), "rendered");
    EXPECT_EQ(Count(Step(), "entering level"), 1u);
    EXPECT_EQ(luatest::Eval(GetCoreLua()->State(), "after"), "nil");
  }
  SetGameView(nullptr);
  GetVFS()->SetFolder("userdata", userdata);
  EXPECT_TRUE(FileExists(dir.File("script_images/changed.png")));
}

}  // namespace

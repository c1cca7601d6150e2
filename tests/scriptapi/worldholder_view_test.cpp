// The world holder with a level script that draws the game view through the script API while its
// level is being entered.
#include <gtest/gtest.h>

#include <string>

#include "glhelper/config/vfs.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "settings/settings.h"
#include "tests/scriptapi/api_environment.h"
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

}  // namespace

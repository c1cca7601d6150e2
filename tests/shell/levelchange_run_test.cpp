// The built program with a script that asks for another level and renders the view in the same call:
// the render draws the level the call runs in, the change waits for the call to return, and the game
// goes on in the next level (the state the call ran in was rebuilt under it, and the program crashed in
// Lua).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/shell/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using shelltest::ChildProcess;

const char kRendered[] = "rendered while the level change waits";

struct ChangeCase {
  const char* name;
  const char* level_script;   // of a level that sorts first, entered at the start; null: no such level
  const char* init_addition;  // appended to init.lua
  const char* next_level;     // the level entered after the render
};

class LevelChangeRunTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(LevelChangeRunTest, TheRenderWaitsForNoLevelChangeAndTheGameGoesOn) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display";
  const ChangeCase& c = GetParam();
  shelltest::ProgramFolder folder;
  const std::string data = folder.Data();
  if (c.level_script) shelltest::WriteLevel(data, "00_Hostile.txt", "00_hostile.lua", c.level_script);
  std::ofstream(data + "/init.lua", std::ios::app) << c.init_addition;
  testsupport::TempDir home;
  shelltest::WriteDisplaySettings(home, false, "game{\n  arena=0;\n}\n");
  ChildProcess run(folder.Program(), {folder.Program(), "--nosound"},
                   shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), home.Path());
  const std::string next = ":EnterLevel) entering level " + data + "/levels//" + c.next_level + "\n";
  ASSERT_TRUE(run.WaitForOutput(next, 90));
  // Still running two seconds on: the wait ends by killing it.
  EXPECT_EQ(run.Wait(2), -1) << run.Err();
  const std::string out = run.Out();
  EXPECT_LT(out.find(std::string(kRendered) + "\n"), out.find(next)) << out;
  struct stat image {};
  EXPECT_EQ(stat(home.File(".veltrane/script_images/x.png").c_str(), &image), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LevelChangeRunTest,
    testing::Values(ChangeCase{"AHookOfTheLevel",
                               "local n = 0\n"
                               "function on_screen_frame()\n"
                               "  n = n + 1\n"
                               "  if n == 20 then\n"
                               "    SetOption('game/arena', '1') RenderScreenshot('x.png', 64, 64)\n"
                               "    LogMessage('rendered while the level change waits')\n"
                               "  end\n"
                               "end\n",
                               "", "01_Coral_Reef.txt"},
                    ChangeCase{"TheFirstPreDrawOfInit", nullptr,
                               "\nlocal shot_taken = false\n"
                               "local pre_draw = on_pre_draw\n"
                               "function on_pre_draw(...)\n"
                               "  if not shot_taken then\n"
                               "    shot_taken = true RenderScreenshot('x.png', 64, 64)\n"
                               "    LogMessage('rendered while the level change waits')\n"
                               "  end\n"
                               "  return pre_draw(...)\n"
                               "end\n",
                               "01_Coral_Reef.txt"}),
    [](const testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

}  // namespace

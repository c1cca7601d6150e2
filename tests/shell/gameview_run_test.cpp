// The built program with its game view under the test display: frames drive fixed world steps (counted
// by a recorded replay, one record per step) until Shift+Escape ends the program with status 0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/shell/program_runner.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace {

using shelltest::ChildProcess;

TEST(GameViewRunTest, FramesStepTheWorldUntilShiftEscape) {
  // Shift+Escape goes to the focused window: a display where no other test's window takes the focus.
  testsupport::PrivateDisplay display;
  ASSERT_FALSE(display.Name().empty());
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
  shelltest::WriteDisplaySettings(home, false);
  const std::string replay = home.File("run.replay");
  ChildProcess run(folder.Program(), {folder.Program(), "--nosound", "--record=" + replay},
                   shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), home.Path());
  // The first fixed step enters the chosen level.
  ASSERT_TRUE(run.WaitForOutput(":EnterLevel) entering level ", 60));
  const std::string pid = std::to_string(run.Pid());
  // The program starts paused in the menu: Escape leaves it for the game, which then steps.
  ASSERT_EQ(std::system((testsupport::FocusWindow("--pid " + pid) + " key Escape").c_str()), 0);
  ASSERT_TRUE(run.WaitForOutput(":MustRestart) ", 30));
  ASSERT_EQ(
      std::system(("sleep 1 && " + testsupport::FocusWindow("--pid " + pid) + " key shift+Escape").c_str()),
      0);
  ASSERT_EQ(run.Wait(30), 0);
  const std::string out = run.Out();
  EXPECT_NE(out.find(":~Drawer3D) Drawer3D::~Drawer3D"), std::string::npos);
  EXPECT_EQ(out.find("caught GLexception"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(replay.c_str(), &st), 0);
  // The 8-byte header and a record for each of several steps.
  EXPECT_GT(st.st_size, 8 + 4 * 8) << st.st_size;
}

}  // namespace

// The built program with a stranger's level whose hooks loop without end (it sorts first, as a level
// dropped into data/levels would): the script calls of one frame share one limit, the frame's further
// calls are skipped and logged as a count, and the game answers Escape and Shift+Escape within about
// that limit (each call had a limit of its own, and a quit took minutes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <string>

#include "tests/shell/program_runner.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace scriptframe_run_test {

using shelltest::ChildProcess;

// The longest the program may take to answer a key: the frame the key arrives in and the next one, each
// up to the limit of 5 seconds, with room for a busy machine and the sanitizers.
constexpr double kAnswerSeconds = 40;

struct FrameCase {
  const char* name;
  const char* script;  // the level's; it logs "hostile hook entered" from the first hook that loops
  bool resume;         // Escape first enters the level from the start menu, where the world stands still
};

const char kEveryHook[] =
    "local function loop() LogMessage('hostile hook entered') while true do end end\n"
    "for _, name in ipairs({'on_game_frame', 'on_pre_draw', 'on_screen_frame', 'draw_HUD', "
    "'on_audio_frame',\n"
    "    'override_field_of_view', 'draw_audio_onto_background', 'load_scenefractal_shader', 'on_key',\n"
    "    'on_char', 'on_object_created', 'on_object_collision', 'on_exit_game'}) do\n"
    "  _G[name] = loop\n"
    "end\n";

// Ten sounds that die at once, once the game runs: two hooks each.
const char kTenSounds[] =
    "for i = 1, 10 do NewSound({file = '$$data/click1.wav', pos = {0, 0, -20}, lifetime = 0.1}) end\n"
    "local function loop() LogMessage('hostile hook entered') while true do end end\n"
    "on_object_death = loop\n"
    "on_object_erased = loop\n";

class ScriptFrameRunTest : public testing::TestWithParam<FrameCase> {};

static int Shell(const std::string& command) {
  return std::system(command.c_str());
}

// The seconds since the start.
static double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The number of the program's lines "... script calls skipped: ..." and the least count they give.
static int SkippedFrames(const std::string& out, int* least) {
  static const std::regex line(
      R"(\(\d+:ScriptFrame\) (\d+) script calls skipped: a frame's scripts ran longer than 5 seconds\n)");
  int frames = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
    const int count = std::stoi((*it)[1]);
    *least = frames == 0 ? count : std::min(*least, count);
    ++frames;
  }
  return frames;
}

TEST_P(ScriptFrameRunTest, TheGameAnswersEscapeAndShiftEscapeWithinAboutTheLimit) {
  const FrameCase& c = GetParam();
  testsupport::PrivateDisplay display;
  ASSERT_FALSE(display.Name().empty());
  shelltest::ProgramFolder folder;
  shelltest::WriteLevel(folder.Data(), "00_Hostile.txt", "00_hostile.lua", c.script);
  testsupport::TempDir home;
  shelltest::WriteDisplaySettings(home, false, "game{\n  arena=0;\n}\n");

  ChildProcess run(folder.Program(), {folder.Program()},
                   shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), home.Path());
  ASSERT_TRUE(run.WaitForOutput("user interface created", 90));
  const std::string pid = std::to_string(run.Pid());
  ASSERT_EQ(Shell(testsupport::FocusWindow("--pid " + pid)), 0);
  if (c.resume) {
    ASSERT_EQ(Shell("xdotool key Escape"), 0);
    ASSERT_TRUE(run.WaitForOutput("HideCursor()", kAnswerSeconds)) << run.Out();
  }
  ASSERT_TRUE(run.WaitForOutput("hostile hook entered", 90));
  if (!c.resume) {
    // The start menu is open: Escape enters the level.
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_EQ(Shell("xdotool key Escape"), 0);
    ASSERT_TRUE(run.WaitForOutput("HideCursor()", kAnswerSeconds)) << run.Out();
    std::cout << "Escape answered in " << Since(pressed) << " s\n";
  }
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_EQ(Shell("xdotool key shift+Escape"), 0);
  EXPECT_EQ(run.Wait(kAnswerSeconds), 0);
  std::cout << "Shift+Escape answered in " << Since(pressed) << " s\n";
  int least = 0;
  EXPECT_GE(SkippedFrames(run.Out(), &least), 1) << run.Out();
  // The hooks each frame calls past the one that loops, at least.
  EXPECT_GE(least, 2) << run.Out();
}

INSTANTIATE_TEST_SUITE_P(Levels, ScriptFrameRunTest,
                         testing::Values(FrameCase{"EveryHookLoops", kEveryHook, false},
                                         FrameCase{"TenSoundsDieAtOnce", kTenSounds, true}),
                         [](const testing::TestParamInfo<FrameCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace scriptframe_run_test

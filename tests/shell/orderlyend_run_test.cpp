// The built program with its test seams (a global that calls a C loop the watchdog cannot stop, a time
// limit of one second) meets the orderly end: the settings are saved as a quit saves them (a level's own
// settings too, the record once) with the file whose code froze recorded, the player's own settings kept
// during a playback, a recording kept, even with standard output blocked; and the start after it reaches
// a usable menu without that file, whichever kind it was. The lock stays beside the settings, the quit
// ends whatever its hook left to draw, and stray signals from outside stop nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "glhelper/config/stylemanager.h"
#include "scripting/limits/frozenscriptrecord.h"
#include "tests/shell/program_runner.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"
#include "utils/paths.h"

namespace orderlyend_run_test {

using shelltest::ChildProcess;

// A level's hook that never returns.
const char kFrozenHook[] = "function on_game_frame() endless_call_for_tests() end\n";
// After a file's own code: the game's steps logged once thirty have run.
const char kStepCounter[] = R"(
local step_before_count = on_game_frame or function() end
local steps = 0
function on_game_frame(dt)
  step_before_count(dt)
  steps = steps + 1
  if steps == 30 then LogMessage('played thirty steps') end
end
)";
// A level whose twentieth step freezes where the test seam is there.
const char kTwentySteps[] = R"(
local steps = 0
function on_game_frame()
  steps = steps + 1
  if steps == 20 then
    LogMessage('twenty steps')
    if endless_call_for_tests then endless_call_for_tests() end
  end
end
)";

static std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

static size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

static int Shell(const std::string& command) {
  return std::system(command.c_str());
}

class FrozenScriptRunTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display.Name().empty());
    shelltest::WriteDisplaySettings(home, false);
  }

  std::string Data(const std::string& name) const { return folder.Data() + "/" + name; }

  // A level that sorts first: the shipped first level with a script of its own.
  void AddLevel(const std::string& level, const std::string& script, const std::string& code) {
    shelltest::WriteLevel(folder.Data(), level, script, code);
  }

  void AddSettings(const std::string& text) { Write(settings, Read(settings) + text); }

  // With seams, the unstoppable call is there as endless_call_for_tests.
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args = {}, bool seams = true,
                                      int pipe_bytes = 0) {
    std::vector<std::string> argv = {folder.Program()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> extra = shelltest::DisplayEnvironment();
    extra.push_back("VELTRANE_TEST_CALL_SECONDS=1");
    if (seams) extra.push_back("VELTRANE_TEST_UNSTOPPABLE_CALL=endless_call_for_tests");
    const std::vector<std::string> env = shelltest::GameEnvironment(home.Path(), extra);
    if (pipe_bytes > 0)
      return std::make_unique<ChildProcess>(folder.Program(), argv, env, home.Path(), pipe_bytes);
    return std::make_unique<ChildProcess>(folder.Program(), argv, env, home.Path());
  }

  // The keys (xdotool's names) into the program's window.
  static void Keys(const ChildProcess& run, const std::string& keys) {
    ASSERT_EQ(Shell(testsupport::FocusWindow("--pid " + std::to_string(run.Pid())) + " key " + keys), 0);
  }

  // A click at a point of the program's window, as tools/e2e_targets.txt gives it.
  static void Click(const ChildProcess& run, int x, int y) {
    ASSERT_EQ(Shell(testsupport::FocusWindow("--pid " + std::to_string(run.Pid())) +
                    " mousemove --window \"$id\" --sync " + std::to_string(x) + " " + std::to_string(y) +
                    " click 1"),
              0);
  }

  // The game ends on its own with the frozen status and the log line, saves its settings with the file
  // recorded, removes its lock and leaves no new file of a save.
  void ExpectOrderlyEnd(ChildProcess& run, const std::string& call, const std::string& file,
                        const std::string& level) {
    ASSERT_EQ(run.Wait(90), 3);
    const std::string line =
        ") script call '" + call + "' of '" + file + "' could not be stopped in level '" + level +
        "': the game saves its settings and ends; the next start does not run that file\n";
    EXPECT_NE(run.Out().find(line), std::string::npos) << line << run.Out();
    EXPECT_NE(Setting("misc/frozen_scripts").find(file + "|"), std::string::npos) << Read(settings);
    struct stat st;
    EXPECT_NE(stat((settings + ".lock").c_str(), &st), 0);
    for (const auto& entry : std::filesystem::directory_iterator(home.File(".veltrane")))
      EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
  }

  // The value the saved settings give the key, as the program reads them back.
  std::string Setting(const std::string& key) const {
    gu::StyleManager style;
    std::istringstream in(Read(settings));
    EXPECT_TRUE(style.Load(in)) << Read(settings);
    StrongPtr<gu::DataAbstract, true> value = style.GetValueAtPath(key);
    return value ? value->ToString() : "(none)";
  }

  // The start runs without the file: it opens on the menu, Escape enters the level, whose steps run,
  // and Shift+Escape quits.
  void ExpectUsableMenu(ChildProcess& run, const std::string& file) {
    const std::string skipped = "Error 6 loading lua file '" + file + "' : " + kFrozenScriptRefused + "\n";
    ASSERT_TRUE(run.WaitForOutput(skipped, 90)) << skipped;
    ASSERT_TRUE(run.WaitForOutput("align_draw_calls=", 60)) << run.Out();
    PlayAndQuit(run);
  }

  // A recording, without the seams, of the level's flight until the line is logged; Shift+Escape then
  // quits it.
  std::unique_ptr<ChildProcess> RecordUntil(const std::string& replay, const std::string& line) {
    std::unique_ptr<ChildProcess> run = Start({"--record=" + replay}, false);
    EXPECT_TRUE(run->WaitForOutput("align_draw_calls=", 90));
    Keys(*run, "Escape");
    EXPECT_TRUE(run->WaitForOutput(line, 60)) << run->Out();
    Keys(*run, "shift+Escape");
    return run;
  }

  void PlayAndQuit(ChildProcess& run) {
    const size_t hidden = Count(run.Out(), "HideCursor()");
    Keys(run, "Escape");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Count(run.Out(), "HideCursor()") == hidden && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(Count(run.Out(), "HideCursor()"), hidden) << "Escape did not enter the level\n" << run.Out();
    ASSERT_TRUE(run.WaitForOutput("played thirty steps", 60)) << run.Out();
    Keys(run, "shift+Escape");
    EXPECT_EQ(run.Wait(30), 0);
  }

  // Shift+Escape goes to the focused window: a display of the test's own.
  testsupport::PrivateDisplay display;
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
  const std::string settings = home.File(".veltrane/config.101.txt");
};

struct FrozenFile {
  const char* name;
  const char* file;     // under the data folder, as the program names it
  const char* code;     // appended to it
  const char* call;     // the hook that freezes
  const char* level;    // the level it freezes in
  const char* counter;  // the file that counts the steps, one that still runs
};

class FrozenScriptRunStartTest : public FrozenScriptRunTest,
                                 public testing::WithParamInterface<FrozenFile> {};

// The level stays the one it froze in, without the file that froze.
TEST_P(FrozenScriptRunStartTest, TheNextStartOpensTheMenuWithoutTheFileThatFroze) {
  const FrozenFile& c = GetParam();
  AddLevel("00_Frozen.txt", "00_frozen.lua", "SetOption('game/difficulty', '3')\n");
  Write(Data(c.file), Read(Data(c.file)) + c.code);
  Write(Data(c.counter), Read(Data(c.counter)) + kStepCounter);
  std::unique_ptr<ChildProcess> run = Start();
  ExpectOrderlyEnd(*run, c.call, Data(c.file), c.level);
  // Set as the level's script ran, before the call that froze.
  EXPECT_EQ(Setting("game/difficulty"), "3");
  run = Start();
  ExpectUsableMenu(*run, Data(c.file));
  EXPECT_NE(run->Out().find("entering level " + Data("levels//") + c.level + "\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FrozenScriptRunStartTest,
    testing::Values(
        FrozenFile{"ALevelsScript", "levels/00_frozen.lua", kFrozenHook, "on_game_frame", "00_Frozen.txt",
                   "init.lua"},
        // The level's script runs, and is named nowhere.
        FrozenFile{"AMusicVisualizer", "music_visualizers//04_Calm.lua",
                   "function on_audio_frame() endless_call_for_tests() end\n", "on_audio_frame",
                   "00_Frozen.txt", "levels/00_frozen.lua"},
        // A function of no file: the first file that ran after init.lua, the level's script, is named.
        FrozenFile{"ACFunctionAsAHook", "levels/00_frozen.lua", "on_game_frame = endless_call_for_tests\n",
                   "on_game_frame", "00_Frozen.txt", "init.lua"},
        FrozenFile{"InitLuasHooks", "init.lua",
                   "function load_scenefractal_shader() endless_call_for_tests() end\n",
                   "load_scenefractal_shader", "00_Frozen.txt", "levels/00_frozen.lua"},
        // The level's own function that init.lua's hook calls: the level is named, not init.lua.
        FrozenFile{"ALevelsReplacementInitLuaCalls", "levels/00_frozen.lua",
                   "function GetShader() endless_call_for_tests() end\n", "load_scenefractal_shader",
                   "00_Frozen.txt", "init.lua"},
        // The level's own function that the visualizer calls: the level is named, not the visualizer.
        FrozenFile{"ALevelsReplacementAVisualizerCalls", "levels/00_frozen.lua",
                   "function GetMusicNotes() endless_call_for_tests() end\n", "on_audio_frame",
                   "00_Frozen.txt", "init.lua"}),
    [](const testing::TestParamInfo<FrozenFile>& p) { return std::string(p.param.name); });

class FrozenScriptRunEveryLevelTest : public FrozenScriptRunTest {};

// Four levels whose scripts all freeze, the fourth through the default script: the player picks the next
// level on the menu of each start after an orderly end, until every one is recorded; the fifth start
// still opens on its menu, and a level plays.
TEST_F(FrozenScriptRunEveryLevelTest, EachStartAfterAnOrderlyEndReachesAUsableMenu) {
  AddLevel("00_Frozen.txt", "00_frozen.lua", kFrozenHook);
  const std::vector<std::string> scripts = {"levels/00_frozen.lua", "levels/01_coral_reef.lua",
                                            "levels/02_ember_field.lua", "main.lua"};
  const std::vector<std::string> levels = {"00_Frozen.txt", "01_Coral_Reef.txt", "02_Ember_Field.txt",
                                           "03_Old_Quarry.txt"};
  for (const std::string& script : scripts) Write(Data(script), kFrozenHook);
  Write(Data("init.lua"), Read(Data("init.lua")) + kStepCounter);
  std::unique_ptr<ChildProcess> run = Start();
  ExpectOrderlyEnd(*run, "on_game_frame", Data(scripts[0]), levels[0]);
  for (size_t level = 1; level <= scripts.size(); ++level) {
    SCOPED_TRACE("start " + std::to_string(level + 1));
    run = Start();
    ASSERT_TRUE(run->WaitForOutput("align_draw_calls=", 90));
    ASSERT_TRUE(run->WaitForOutput("Error 6 loading lua file '" + Data(scripts[level - 1]) + "' : ", 60))
        << run->Out();
    // The Game page's "Arena +" (tools/e2e_targets.txt): the next level, entered behind the menu.
    Click(*run, 251, 43);
    const std::string entered = "entering level " + Data("levels//") + levels[level % levels.size()] + "\n";
    ASSERT_TRUE(run->WaitForOutput(entered, 60)) << run->Out();
    if (level < scripts.size()) {
      ExpectOrderlyEnd(*run, "on_game_frame", Data(scripts[level]), levels[level]);
    } else {
      PlayAndQuit(*run);
    }
  }
}

// The replay's settings apply to its playback alone, also when a call freezes during it.
TEST_F(FrozenScriptRunTest, APlaybackSavesThePlayersOwnSettings) {
  AddLevel("00_Steps.txt", "00_steps.lua", kTwentySteps);
  AddSettings("game{\n  difficulty=4;\n}\n");
  const std::string replay = home.File("steps.rpl");
  std::unique_ptr<ChildProcess> run = RecordUntil(replay, "twenty steps");
  ASSERT_EQ(run->Wait(30), 0);
  AddSettings("game{\n  difficulty=2;\n}\n");
  run = Start({"--play=" + replay});
  ExpectOrderlyEnd(*run, "on_game_frame", Data("levels/00_steps.lua"), "00_Steps.txt");
  EXPECT_NE(run->Out().find("loading settings"), std::string::npos);
  EXPECT_EQ(Setting("game/difficulty"), "2");
}

// The recording is closed: its file holds the steps before the frozen one and plays back.
TEST_F(FrozenScriptRunTest, ARecordingIsKept) {
  AddLevel("00_Steps.txt", "00_steps.lua", kTwentySteps);
  const std::string replay = home.File("steps.rpl");
  std::unique_ptr<ChildProcess> run = Start({"--record=" + replay});
  ASSERT_TRUE(run->WaitForOutput("align_draw_calls=", 90));
  Keys(*run, "Escape");
  ExpectOrderlyEnd(*run, "on_game_frame", Data("levels/00_steps.lua"), "00_Steps.txt");
  for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
  struct stat st;
  ASSERT_EQ(stat(replay.c_str(), &st), 0);
  run = Start({"--play=" + replay});
  EXPECT_EQ(run->Wait(90), 0);
  EXPECT_NE(run->Out().find("loading settings"), std::string::npos) << run->Out();
}

// Standard output is a pipe nobody reads any more, full, with the log's lines waiting, when a call
// freezes: the end saves and removes the lock all the same.
TEST_F(FrozenScriptRunTest, ABlockedStandardOutputStopsNothingOfTheEnd) {
  AddLevel("00_Frozen.txt", "00_frozen.lua", R"(
function on_game_frame()
  LogMessage('filling the log')
  for i = 1, 1000 do LogMessage(string.rep('x', 3000) .. i) end
  endless_call_for_tests()
end
)");
  std::unique_ptr<ChildProcess> run = Start({}, true, 4096);
  ASSERT_EQ(run->Wait(90), 3) << run->Err();
  EXPECT_NE(Setting("misc/frozen_scripts").find(Data("levels/00_frozen.lua") + "|"), std::string::npos)
      << Read(settings);
  struct stat st;
  EXPECT_NE(stat((settings + ".lock").c_str(), &st), 0);
}

// The orderly end writes what a quit writes: a setting the level added, and the record of frozen files
// once (twice, a large record doubled the file past what the next start reads).
TEST_F(FrozenScriptRunTest, TheEndWritesTheLevelsOwnSettingsAndTheRecordOnce) {
  AddLevel("00_Steps.txt", "00_steps.lua", R"(
local steps = 0
function on_game_frame()
  steps = steps + 1
  if steps == 5 then SetOption('wdnew/key', 'hello') end
  if steps == 20 then endless_call_for_tests() end
end
)");
  const std::string earlier = Data("levels/gone.lua") + "|1|2";
  AddSettings("misc{\n  frozen_scripts=" + gu::EscapeValue(JoinEscapedList({earlier})) + ";\n}\n");
  std::unique_ptr<ChildProcess> run = Start();
  ASSERT_TRUE(run->WaitForOutput("align_draw_calls=", 90));
  Keys(*run, "Escape");
  ExpectOrderlyEnd(*run, "on_game_frame", Data("levels/00_steps.lua"), "00_Steps.txt");
  EXPECT_EQ(Setting("wdnew/key"), "hello");
  EXPECT_EQ(Count(Read(settings), earlier), 1u) << Read(settings);
  std::vector<std::string> entries;
  SplitEscapedList(Setting("misc/frozen_scripts"), entries);
  ASSERT_EQ(entries.size(), 2u) << Setting("misc/frozen_scripts");
  EXPECT_EQ(entries[0], earlier);
}

// A settings file kept as it is (a folder here) keeps the lock beside it: a file named .lock in the
// working folder is someone else's, and stays as it was.
TEST_F(FrozenScriptRunTest, AKeptSettingsFileKeepsTheLockInItsFolder) {
  std::filesystem::remove(settings);
  ASSERT_TRUE(std::filesystem::create_directory(settings));
  // Windowed by default: the user's display settings are not read.
  const std::string defaults = Read(Data("default_config.txt"));
  ASSERT_NE(defaults.find("fullscreen=1;"), std::string::npos);
  Write(Data("default_config.txt"),
        std::regex_replace(defaults, std::regex("fullscreen=1;"), "fullscreen=0;"));
  const std::string foreign = home.Write(".lock", "someone else's");
  std::unique_ptr<ChildProcess> run = Start();
  ASSERT_TRUE(run->WaitForOutput("align_draw_calls=", 90));
  struct stat st;
  EXPECT_EQ(stat((settings + ".lock").c_str(), &st), 0);
  Keys(*run, "shift+Escape");
  EXPECT_EQ(run->Wait(30), 0);
  EXPECT_EQ(Read(foreign), "someone else's");
  EXPECT_NE(stat((settings + ".lock").c_str(), &st), 0);
  EXPECT_TRUE(std::filesystem::is_directory(settings));
}

// A quit hook that queues drawing far past what the renderer draws in minutes: the quit waits for it as
// long as a call may run, then leaves it undone and ends, by Shift+Escape as at the end of a replay.
TEST_F(FrozenScriptRunTest, TheQuitEndsWhateverItsHookLeftToDraw) {
  Write(Data("heavy_v.glsl"), "void main() { gl_Position = ftransform(); }\n");
  // Loops of fewer than 65,536 turns each, the most llvmpipe runs of one.
  Write(Data("heavy_f.glsl"), R"(
void main() {
  float c = gl_FragCoord.x * 0.001;
  for (int i = 0; i < 4000; ++i)
    for (int j = 0; j < 4000; ++j) c = fract(c * 1.37 + 0.11);
  gl_FragColor = vec4(c);
}
)");
  AddLevel("00_Heavy.txt", "00_heavy.lua", std::string(R"(
function on_exit_game()
  gl.UseProgram(GetShader("$$data/heavy_v.glsl", "$$data/heavy_f.glsl"))
  gl.MatrixMode(gl.PROJECTION) gl.LoadIdentity()
  gl.MatrixMode(gl.MODELVIEW) gl.LoadIdentity()
  for i = 1, 3 do gl.Rect(-1, -1, 1, 1) end
  LogMessage('the quit drew')
end
)") + kStepCounter);
  const std::string cut_off = "the drawing the quit's scripts queued is cut off\n";
  const std::string replay = home.File("heavy.rpl");
  std::unique_ptr<ChildProcess> run = RecordUntil(replay, "played thirty steps");
  EXPECT_EQ(run->Wait(15), 0);
  EXPECT_NE(run->Out().find("the quit drew"), std::string::npos);
  EXPECT_NE(run->Out().find(cut_off), std::string::npos);
  run = Start({"--play=" + replay}, false);
  ASSERT_TRUE(run->WaitForOutput("played thirty steps", 60)) << run->Out();
  EXPECT_EQ(run->Wait(30), 0);
  EXPECT_NE(run->Out().find(cut_off), std::string::npos);
}

// SIGUSR2 and SIGUSR1 from outside, as kill sends them, park and hurry nothing: the game still quits.
TEST_F(FrozenScriptRunTest, SignalsFromOutsideStopNothing) {
  std::unique_ptr<ChildProcess> run = Start();
  ASSERT_TRUE(run->WaitForOutput("align_draw_calls=", 90));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(kill(run->Pid(), SIGUSR2), 0);
    ASSERT_EQ(kill(run->Pid(), SIGUSR1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Keys(*run, "shift+Escape");
  EXPECT_EQ(run->Wait(30), 0);
}

}  // namespace orderlyend_run_test

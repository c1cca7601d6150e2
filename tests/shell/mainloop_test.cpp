// The built program end to end under the test display: start-up up to the main loop, Shift+Escape, and
// the shut-down that saves the settings and removes the lock file; the fatal end without levels.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/shell/program_runner.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace {

using shelltest::ChildProcess;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Shell(const std::string& command) {
  return std::system(command.c_str());
}

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display.Name().empty());
    // Windowed, and trusted as windowed.
    shelltest::WriteDisplaySettings(home, false);
  }

  // Starts the program, waits for its main loop (and for the text given, when one is), sends Shift+Escape
  // to its window and waits for the end.
  void RunAndQuit(const std::vector<std::string>& extra_args, const std::string& wait_for = "") {
    std::vector<std::string> argv = {folder.Program()};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    ChildProcess run(folder.Program(), argv,
                     shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), home.Path());
    ASSERT_TRUE(run.WaitForOutput("user interface created, entering event loop", 60));
    if (!wait_for.empty()) {
      ASSERT_TRUE(run.WaitForOutput(wait_for, 60));
    }
    EXPECT_EQ(Read(settings + ".lock"), "a");
    const std::string pid = std::to_string(run.Pid());
    ASSERT_EQ(Shell(testsupport::FocusWindow("--pid " + pid) + " key shift+Escape"), 0);
    ASSERT_EQ(run.Wait(30), 0);
    out = run.Out();
  }

  // Shift+Escape goes to the focused window: a display where no other test's window takes the focus.
  testsupport::PrivateDisplay display;
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
  const std::string settings = home.File(".veltrane/config.101.txt");
  std::string out;
};

TEST_F(MainLoopTest, ShiftEscapeEndsTheLoopAndSavesTheSettings) {
  RunAndQuit({});
  // In this order: the settings are saved after the interface has gone, and before the context goes.
  std::string::size_type at = 0;
  for (const char* line :
       {":main) Globe vertices: 2562", ":main) calling init ", ":OnLaunch) unconfirmed mode: false",
        ":main) audio initialized", ":main) opengl extensions initialized", ":main) playlist to settings",
        ":main) leaderboards update on exit", "GUTest::~GUTest()", ":main) onexit(1)",
        ":SaveOptions) Saving options to ", ":main) destroying context(2)", ":main) exiting"}) {
    at = out.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " missing or out of order:\n" << out;
  }
  EXPECT_NE(out.find("Opening default device"), std::string::npos);
  // The standalone program has no platform to start, pump or shut down.
  EXPECT_EQ(out.find("Steam"), std::string::npos);
  const std::string saved = Read(settings);
  EXPECT_NE(saved.find("config_file_version=133;"), std::string::npos) << saved;
  EXPECT_NE(saved.find("playlist="), std::string::npos);
  struct stat st;
  EXPECT_NE(stat((settings + ".lock").c_str(), &st), 0);
  // The windowed start made its mode the trusted one.
  EXPECT_NE(saved.find("rollback{\n    custom_res_x="), std::string::npos);
}

TEST_F(MainLoopTest, NoSoundStartsWithoutAnAudioDevice) {
  RunAndQuit({"--nosound"});
  EXPECT_NE(out.find(":main) audio initialized"), std::string::npos);
  EXPECT_EQ(out.find("Opening default device"), std::string::npos);
}

TEST_F(MainLoopTest, ALockFileLeftBehindBringsTheRollbackModeBack) {
  shelltest::WriteDisplaySettings(home, true);
  home.Write(".veltrane/config.101.txt.lock", "a");
  RunAndQuit({"--nosound"});
  EXPECT_NE(out.find(":LogOptions) Settings: fs=0 "), std::string::npos);
  EXPECT_NE(Read(settings).find("current{\n    custom_res_x="), std::string::npos);
}

// "--play" with a file that is no replay it can play: the reason is logged and the game opens as a plain
// start does, paused on its menu. The interface pass logs its drawn aligns only while the menu shows,
// and the cursor is hidden only while the game runs in the game view.
TEST_F(MainLoopTest, APlaybackThatCannotStartLeavesTheGameOnItsMenu) {
  ASSERT_EQ(mkdir(home.File("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(home.File("fifo").c_str(), 0644), 0);
  home.Write("notes.txt", "no replay here\n");
  struct Case {
    const char* file;
    const char* log;
  };
  for (const Case& c :
       {Case{"no_such_file", ":PlayFrom) cannot open no_such_file: No such file or directory\n"},
        Case{"folder", ":PlayFrom) cannot open folder: Is a directory\n"},
        Case{"fifo", ":PlayFrom) cannot open fifo: not a regular file\n"},
        Case{"notes.txt", ":PlayFrom) invalid file signature\n"}}) {
    RunAndQuit({"--nosound", std::string("--play=") + c.file}, "align_draw_calls=");
    EXPECT_NE(out.find(c.log), std::string::npos) << c.file << "\n" << out;
    EXPECT_EQ(out.find("HideCursor()"), std::string::npos) << c.file << "\n" << out;
  }
}

// With audio started and the window open, an empty level folder ends the process at once: nothing
// runs after the fatal line (no shut-down, no library clean-up), and the lock file stays.
TEST_F(MainLoopTest, WithoutLevelsTheProgramEndsAtTheFatalLine) {
  const std::string levels = folder.Data() + "/levels";
  std::filesystem::remove_all(levels);
  ASSERT_EQ(mkdir(levels.c_str(), 0755), 0);
  const std::string saved = Read(settings);
  ChildProcess run(folder.Program(), {folder.Program()},
                   shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), home.Path());
  ASSERT_EQ(run.Wait(60), 1);
  const std::string err = run.Err();
  const std::string fatal = "\nfatal error: no levels found\n";
  ASSERT_GE(err.size(), fatal.size()) << err;
  EXPECT_EQ(err.substr(err.size() - fatal.size()), fatal) << err;
  out = run.Out();
  EXPECT_NE(out.find(":main) audio initialized"), std::string::npos);
  EXPECT_EQ(out.find(":main) onexit(1)"), std::string::npos);
  EXPECT_EQ(Read(settings + ".lock"), "a");
  EXPECT_EQ(Read(settings), saved);
}

}  // namespace

// The online program end to end under the test display, against the local service: the platform's
// start-up and shut-down lines, the leaderboards section of the Scores page, and an achievement and a
// score that one run stores, ended by its quit key or killed, and the next one finds through the
// service's file.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/shell/program_runner.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace steam_program_test {

using shelltest::ChildProcess;

static std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where the text starts in the output; npos when it is not there.
static size_t At(const std::string& out, const std::string& text) {
  return out.find(text);
}

// The message of the log line after the one that starts at or before pos.
static std::string NextMessage(const std::string& out, size_t pos) {
  const size_t start = out.find('\n', pos) + 1;
  const size_t text = out.find(") ", start) + 2;
  return out.substr(text, out.find('\n', text) - text);
}

const char* const kStatNames[] = {"Total",       "Enemies shot", "Allies saved",    "Bonuses",
                                  "Flowers met", "Ghosts met",   "Arena wormholes", "Snowflakes collected",
                                  "Allies shot", "Allies eaten", "Deaths"};

// Where the last download of the 11 leaderboards of the 5-minute period is logged; npos while one is
// missing.
static size_t LastDownloadOf5m(const std::string& out) {
  size_t last = 0;
  for (const char* name : kStatNames) {
    const size_t at = At(out, std::string("OnDownloadedEntries ") + name + "/5m\n");
    if (at == std::string::npos) return at;
    last = std::max(last, at);
  }
  return last;
}

// A flower as big as the arena around the start: the player meets it in the first game step.
const char kFlowerScript[] = "NewGameObject{type = \"Flower\", pos = {0, 0, -5}, size = 60}\n";

class SteamProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display.Name().empty());
    shelltest::WriteDisplaySettings(home, false);
    // The shipped first arena alone, with a script of the test's own, whose name holds "ilu.lua":
    // loading the level reports an achievement.
    shelltest::WriteLevel(folder.Data(), "01_Test.txt", "ilu.lua", "", true);
  }

  void UseScript(const std::string& text) { std::ofstream(folder.Data() + "/levels/ilu.lua") << text; }

  // Starts the program and waits for its main loop.
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& env = {}) {
    std::vector<std::string> vars = shelltest::DisplayEnvironment();
    vars.insert(vars.end(), env.begin(), env.end());
    auto run = std::make_unique<ChildProcess>(folder.Program(), std::vector<std::string>{folder.Program()},
                                              shelltest::GameEnvironment(home.Path(), vars), home.Path());
    EXPECT_TRUE(run->WaitForOutput("user interface created, entering event loop", 60));
    return run;
  }

  // Sends keys to the program's window.
  static void Keys(const ChildProcess& run, const std::string& keys) {
    const std::string command =
        testsupport::FocusWindow("--pid " + std::to_string(run.Pid())) + " key " + keys;
    ASSERT_EQ(std::system(command.c_str()), 0) << keys;
  }

  static std::string Quit(ChildProcess& run) {
    Keys(run, "shift+Escape");
    EXPECT_EQ(run.Wait(60), 0);
    return run.Out();
  }

  // Clicks the widget at its target of the end-to-end run (tools/e2e_targets.txt: page|label|x|y, in the
  // window; the menu keeps its place whatever the window's size).
  static void Click(const ChildProcess& run, const std::string& page, const std::string& label) {
    std::ifstream targets(std::string(VELTRANE_SOURCE_DIR) + "/tools/e2e_targets.txt");
    const std::string key = page + "|" + label + "|";
    std::string line;
    while (std::getline(targets, line) && line.compare(0, key.size(), key) != 0) {
    }
    ASSERT_EQ(line.compare(0, key.size(), key), 0) << "no target " << key;
    std::string at = line.substr(key.size());
    at[at.find('|')] = ' ';
    const std::string command = testsupport::FocusWindow("--pid " + std::to_string(run.Pid())) +
                                " mousemove --sync --window \"$id\" " + at + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0) << key;
  }

  // Escape from the menu shown at start to the game view, and back: each change of the interface mode
  // uploads the scores; the menu shown at start has connected the leaderboards.
  static void ToTheGameAndBack(ChildProcess& run, const std::string& wait_for) {
    Keys(run, "Escape");
    ASSERT_TRUE(run.WaitForOutput(wait_for, 60)) << run.Out();
    Keys(run, "Escape");
  }

  std::string Store() const { return Read(home.File(".veltrane/standin_store.txt")); }

  // True once the store file holds the player's score of 1 on the Flowers met/life board; false after
  // the seconds given.
  bool StoreHoldsTheFlower(int seconds) const {
    for (int i = 0; i < seconds * 20; ++i) {
      const std::string stored = Store();
      const size_t user = stored.find("user_1=", stored.find("name=Flowers met/life;"));
      if (user != std::string::npos && stored.compare(user, 9, "user_1=1;") == 0) return true;
      usleep(50000);
    }
    return false;
  }

  // A run with no flower shows the one flower met before, stored as the Flowers met score.
  void ExpectTheFlowerFoundByTheNextRun() {
    UseScript("");
    std::unique_ptr<ChildProcess> run = Start();
    ToTheGameAndBack(*run, "OnDownloadedEntries Flowers met/life\n");
    const std::string out = Quit(*run);
    const size_t download = At(out, "OnDownloadedEntries Flowers met/life\n");
    ASSERT_NE(download, std::string::npos) << out;
    EXPECT_EQ(NextMessage(out, download), "nickname=Player score=1 rank=1") << out;
    EXPECT_EQ(At(out, ":SetAchievement) flew_through_flower\n"), std::string::npos);
    EXPECT_NE(Store().find("flew_through_flower"), std::string::npos);
  }

  testsupport::PrivateDisplay display;
  shelltest::ProgramFolder folder{VELTRANE_GAME_STEAM};
  testsupport::TempDir home;
};

TEST_F(SteamProgramTest, AchievementAndScoreOfOneRunAreFoundByTheNext) {
  UseScript(kFlowerScript);
  {
    std::unique_ptr<ChildProcess> run = Start();
    ToTheGameAndBack(*run, ":SetAchievement) flew_through_flower\n");
    const std::string out = Quit(*run);
    // The platform starts right after the log header and shuts down last.
    const size_t init = At(out, ":main) Initializing Steam\n");
    ASSERT_NE(init, std::string::npos) << out;
    EXPECT_LT(At(out, ":main) sizeof(wchar_t)="), init);
    EXPECT_LT(init, At(out, ":main) Steam initialized, result=1\n"));
    EXPECT_LT(At(out, ":main) Steam initialized, result=1\n"), At(out, ":main) Globe vertices:"));
    // The menu shown at start holds the leaderboards section: its table is built in the first frame.
    EXPECT_NE(At(out, ":BuildView) BuildView\n"), std::string::npos);
    EXPECT_NE(At(out, ":Connect) Requesting current steam stats\n"), std::string::npos);
    EXPECT_NE(At(out, ":SetAchievement) found_easter_egg_1\n"), std::string::npos);
    const size_t down = At(out, ":main) Shutting down Steam\n");
    EXPECT_LT(At(out, "DestroyContext() done"), down);
    EXPECT_LT(down, At(out, ":main) Steam shut down\n"));
    EXPECT_EQ(At(out, "unsent: "), std::string::npos) << out;
  }
  const std::string stored = Store();
  EXPECT_NE(stored.find("flew_through_flower"), std::string::npos) << stored;
  EXPECT_NE(stored.find("found_easter_egg_1"), std::string::npos) << stored;
  ExpectTheFlowerFoundByTheNextRun();
}

// The store is written when the program stores its stats and when a score is uploaded: a kill loses
// neither.
TEST_F(SteamProgramTest, AKilledRunKeepsItsAchievementAndScore) {
  UseScript(kFlowerScript);
  {
    std::unique_ptr<ChildProcess> run = Start();
    ToTheGameAndBack(*run, ":SetAchievement) flew_through_flower\n");
    // The Escape back to the menu uploads the flower.
    ASSERT_TRUE(StoreHoldsTheFlower(60)) << Store();
    ASSERT_EQ(kill(run->Pid(), SIGKILL), 0);
    EXPECT_EQ(run->Wait(60), -2);
    EXPECT_EQ(At(run->Out(), "Shutting down Steam"), std::string::npos);
  }
  const std::string stored = Store();
  EXPECT_NE(stored.find("flew_through_flower"), std::string::npos) << stored;
  EXPECT_NE(stored.find("found_easter_egg_1"), std::string::npos) << stored;
  ExpectTheFlowerFoundByTheNextRun();
}

// A fresh start, with no store file yet: the menu the game opens on connects the leaderboards, and the
// Scores page, opened with a click, fills with the player's scores without a flight first.
TEST_F(SteamProgramTest, AFreshStartShowsTheScoresOnTheScoresPageWithoutAFlight) {
  ASSERT_TRUE(Store().empty());
  std::unique_ptr<ChildProcess> run = Start();
  ASSERT_TRUE(run->WaitForOutput("align_draw_calls=", 60));
  Click(*run, "Controls", "Scores");
  // The shown period's 11 leaderboards downloaded with the player's score, then the table built again.
  std::string out;
  size_t last = std::string::npos;
  for (int i = 0; i < 60 * 20; ++i) {
    out = run->Out();
    last = LastDownloadOf5m(out);
    if (last != std::string::npos && out.find(":BuildView) BuildView\n", last) != std::string::npos) break;
    usleep(50000);
  }
  ASSERT_NE(last, std::string::npos) << out << run->Err();
  EXPECT_NE(out.find(":BuildView) BuildView\n", last), std::string::npos) << out;
  for (const char* name : kStatNames) {
    const size_t download = At(out, std::string("OnDownloadedEntries ") + name + "/5m\n");
    EXPECT_EQ(NextMessage(out, download), "nickname=Player score=0 rank=1") << name;
  }
  EXPECT_EQ(At(out, "HideCursor()"), std::string::npos) << "the game view was never shown";
  Quit(*run);
  // The connection uploaded the player's scores to all 55 leaderboards.
  const std::string stored = Store();
  size_t scores = 0;
  for (size_t at = stored.find("user_1="); at != std::string::npos; at = stored.find("user_1=", at + 1))
    ++scores;
  EXPECT_EQ(scores, 55u) << stored;
}

TEST_F(SteamProgramTest, AFailedStartShowsTheLocalScoresAndSkipsTheShutDown) {
  std::unique_ptr<ChildProcess> run = Start({"VELTRANE_STANDIN=fail_start"});
  ToTheGameAndBack(*run, ":Connect) !SteamUserStats()\n");
  const std::string out = Quit(*run);
  EXPECT_NE(At(out, ":main) Initializing Steam\n"), std::string::npos);
  EXPECT_NE(At(out, ":main) Steam initialized, result=0\n"), std::string::npos);
  EXPECT_EQ(At(out, "BuildView"), std::string::npos);
  EXPECT_EQ(At(out, "Shutting down Steam"), std::string::npos);
  EXPECT_EQ(At(out, "Steam shut down"), std::string::npos);
  EXPECT_NE(At(out, ":main) exiting\n"), std::string::npos);
}

}  // namespace steam_program_test

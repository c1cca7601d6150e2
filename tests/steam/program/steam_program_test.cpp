// The online program end to end under the test display, against the local service: the platform's
// start-up and shut-down lines, the leaderboards section of the Scores page, and an achievement and a
// score that one run stores, ended by its quit key or killed, and the next one finds through the
// service's file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/shell/program_runner.h"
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

// A flower as big as the arena around the start: the player meets it in the first game step.
const char kFlowerScript[] = "NewGameObject{type = \"Flower\", pos = {0, 0, -5}, size = 60}\n";

class SteamProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display.Name().empty());
    shelltest::WriteDisplaySettings(home, false);
    const std::string levels = folder.Data() + "/levels";
    std::filesystem::remove_all(levels);
    ASSERT_EQ(mkdir(levels.c_str(), 0755), 0);
    // The shipped first arena with a script of the test's own, whose name holds "ilu.lua": loading the
    // level reports an achievement.
    std::string level = Read(std::string(VELTRANE_SOURCE_DIR) + "/data/levels/01_Coral_Reef.txt");
    const std::string script = "01_coral_reef.lua";
    ASSERT_NE(level.find(script), std::string::npos);
    level.replace(level.find(script), script.size(), "ilu.lua");
    std::ofstream(levels + "/01_Test.txt") << level;
    UseScript("");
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
    const std::string command = "id=$(xdotool search --sync --pid " + std::to_string(run.Pid()) +
                                " | head -n 1) && xdotool windowfocus --sync \"$id\" key " + keys;
    ASSERT_EQ(std::system(command.c_str()), 0) << keys;
  }

  static std::string Quit(ChildProcess& run) {
    Keys(run, "shift+Escape");
    EXPECT_EQ(run.Wait(60), 0);
    return run.Out();
  }

  // Escape from the menu shown at start to the game view, and back: each change of the interface mode
  // uploads the scores, the first one connecting the leaderboards.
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

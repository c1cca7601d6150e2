// The built program enters each shipped level (one program per level, run side by side): every class
// the levels place resolves in the class registry and is created without a Lua error, and the quit key
// ends each program cleanly.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/program_runner.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace {

using shelltest::ChildProcess;

const std::string kShipped = std::string(VELTRANE_SOURCE_DIR) + "/data";

// Logs every object a script creates as "created <type> <id>" (id 0: the class did not resolve).
constexpr const char* kCreationLog = R"(
local new_game_object = NewGameObject
function NewGameObject(description)
  local id = new_game_object(description)
  LogMessage('created ' .. tostring(description.type) .. ' ' .. id)
  return id
end
)";
// Runs after the level's script, from the music visualizer.
constexpr const char* kLevelReady = "level script done";

std::vector<std::string> Files(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(name);
  }
  if (dir) closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A program folder whose init.lua and visualizers are the shipped ones with the logging above, and a
// HOME whose settings choose the level.
struct LevelRun {
  explicit LevelRun(int level) {
    const std::string data = folder.Data();
    unlink((data + "/init.lua").c_str());
    WriteFile(data + "/init.lua", ReadFile(kShipped + "/init.lua") + kCreationLog);
    const std::string visualizers = data + "/music_visualizers";
    std::filesystem::remove_all(visualizers);
    mkdir(visualizers.c_str(), 0755);
    for (const std::string& name : Files(kShipped + "/music_visualizers", ".lua"))
      WriteFile(visualizers + "/" + name,
                ReadFile(kShipped + "/music_visualizers/" + name) + "\nLogMessage('" + kLevelReady + "')\n");
    shelltest::WriteDisplaySettings(home, false, "game{\n  arena=" + std::to_string(level) + ";\n}\n");
    run = std::make_unique<ChildProcess>(
        folder.Program(), std::vector<std::string>{folder.Program(), "--nosound"},
        shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), home.Path());
  }

  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
  std::unique_ptr<ChildProcess> run;
};

TEST(LevelsRunTest, EveryLevelCreatesItsClassesWithoutALuaError) {
  // Keys go to the focused window: a display where no other test's window takes the focus.
  testsupport::PrivateDisplay display;
  ASSERT_FALSE(display.Name().empty());
  const std::vector<std::string> levels = Files(kShipped + "/levels", ".txt");
  ASSERT_FALSE(levels.empty());
  std::vector<std::unique_ptr<LevelRun>> runs;
  for (size_t i = 0; i < levels.size(); ++i) runs.push_back(std::make_unique<LevelRun>(static_cast<int>(i)));

  std::set<std::string> created;
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i]);
    ChildProcess& run = *runs[i]->run;
    ASSERT_TRUE(run.WaitForOutput(kLevelReady, 90));
    // The quit key ends it cleanly: the level's state closes after the program's other objects.
    const std::string pid = std::to_string(run.Pid());
    EXPECT_EQ(std::system((testsupport::FocusWindow("--pid " + pid) + " key shift+Escape").c_str()), 0);
    EXPECT_EQ(run.Wait(60), 0);
    const std::string out = run.Out();
    const size_t entering = out.find(":EnterLevel) entering level ");
    ASSERT_NE(entering, std::string::npos) << out;
    EXPECT_EQ(out.find("/" + levels[i] + "\n", entering), out.find('\n', entering) - levels[i].size() - 1);
    EXPECT_EQ(out.find("running lua"), std::string::npos) << out;
    EXPECT_EQ(out.find("loading lua"), std::string::npos) << out;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("created ", 0) != 0) continue;
      const size_t blank = line.rfind(' ');
      EXPECT_NE(line.substr(blank + 1), "0") << line;
      created.insert(line.substr(8, blank - 8));
    }
  }
  // The classes of the bots and special objects as they land, and the world's own that levels place.
  for (const char* name :
       {"AgileAttacker", "Chewer", "Fighter", "Meteorites", "Snowflake", "ChristmasTree", "TextBillboard",
        "LevelPortal", "LevelPortal2", "LevelPortalExit", "MusicWaveSource", "Chaser", "BouncyBall",
        "AcceleratorSegment", "BonusPod", "SimpleBonusPod"}) {
    EXPECT_EQ(created.count(name), 1u) << name;
    EXPECT_NE(runs[0]->run->Out().find("Reg '" + std::string(name) + "' = "), std::string::npos) << name;
  }
}

}  // namespace

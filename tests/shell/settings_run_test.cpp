// The built program started with every setting of its settings file, and every number setting of its
// command line, at one extreme (huge, negative, zero, no number, 64 KiB long; one program per extreme,
// run side by side) reaches its menu and quits cleanly, and the file it saves holds what was written
// wherever the setting's range holds it or it is no number, the nearer end of the range elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/stylemanager.h"
#include "settings/settings.h"
#include "tests/shell/program_runner.h"
#include "tests/support/capture.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace settings_run_test {

using shelltest::ChildProcess;

namespace {

const std::string kDefaults = std::string(VELTRANE_SOURCE_DIR) + "/data/default_config.txt";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The defaults file with every value replaced by the text.
std::string EveryValue(const std::string& text) {
  static const std::regex value("^(\\s*[A-Za-z0-9_]+)=.*;$");
  std::istringstream lines(ReadFile(kDefaults));
  std::string file;
  for (std::string line; std::getline(lines, line);)
    file += std::regex_replace(line, value, "$1=" + text + ";") + "\n";
  return file;
}

// Every value of a settings file by its key.
std::vector<std::pair<std::string, std::string>> Values(const std::string& text) {
  gu::StyleManager store;
  std::istringstream in(text);
  store.Load(in);
  std::vector<std::pair<std::string, std::string>> values;
  std::function<void(gu::StyleEntry&, const std::string&)> walk = [&](gu::StyleEntry& section,
                                                                      const std::string& prefix) {
    for (auto& [name, slot] : section.slots) values.emplace_back(prefix + name, slot.GetValue()->ToString());
    for (auto& [name, child] : section.children) walk(*child, prefix + name + "/");
  };
  walk(*store.CurrentSection(), "");
  return values;
}

// What the program writes itself at every start: the display mode it opened, the renderer's choice and
// the file's version, the arena and visualizer wrapped into their lists, the play queue joined as a list.
bool SetByTheProgram(const std::string& key) {
  for (const char* prefix : {"display/current/", "display/rollback/"})
    if (key.rfind(prefix, 0) == 0) return true;
  for (const char* name : {"visual/geometry_shader_enabled", "config_file_version", "game/arena",
                           "game/music_visualizer", "music/playlist"})
    if (key == name) return true;
  return false;
}

// What the settings file keeps for a setting of this program once the text is written into it.
std::string Held(const std::string& key, const std::string& text) {
  StrongPtr<gu::DataAbstract, true> setting = GetOptions().GetValueAtPath(key);
  if (!setting) return text;
  testsupport::CaptureStreams quiet;
  setting->FromString(text);
  const std::string held = setting->FileText();
  setting->ResetToDefault();
  return held;
}

struct Extreme {
  const char* label;
  std::string text;
  const char* stars;                // what the file keeps for visual/max_scene_stars then
  std::vector<std::string> logged;  // lines the start logs
};

struct Start {
  Start(const Extreme& e) : extreme(e) {
    mkdir(home.File(".veltrane").c_str(), 0755);
    mkdir(home.File(".local").c_str(), 0755);
    mkdir(home.File(".local/share").c_str(), 0755);
    home.Write(".veltrane/config.101.txt", EveryValue(e.text));
    std::vector<std::string> argv = {shelltest::GameProgram(), "--nosound"};
    for (const char* name : {"listen_port", "connect_port", "override_dt", "debug", "dont_hide_mouse"})
      argv.push_back(std::string("--") + name + "=" + e.text);
    run = std::make_unique<ChildProcess>(
        shelltest::GameProgram(), argv,
        shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), home.Path());
  }

  Extreme extreme;
  testsupport::TempDir home;
  std::unique_ptr<ChildProcess> run;
};

}  // namespace

TEST(SettingsRunTest, EveryExtremeReachesTheMenuAndSavesWhatTheRangesHold) {
  testsupport::PrivateDisplay display;
  ASSERT_FALSE(display.Name().empty());
  const std::vector<Extreme> extremes = {
      {"huge",
       "2000000000",
       "4000000",
       {"setting visual/max_scene_stars=2000000000 is out of range 1..4000000, 4000000 used"}},
      // An integer reads its first digit.
      {"huge number",
       "1e39",
       "1",
       {"setting visual/gamma_correction=3.40282e+38 is out of range 0..10, 10 used"}},
      {"negative",
       "-2000000000",
       "1",
       {"setting visual/max_scene_stars=-2000000000 is out of range 1..4000000, 1 used"}},
      {"zero", "0", "1", {"setting visual/max_scene_stars=0 is out of range 1..4000000, 1 used"}},
      // Text that holds no number is kept as it was.
      {"NaN", "nan", "nan", {"setting visual/max_scene_stars=nan is no number, 1000000 used"}},
      {"no number",
       "abc",
       "abc",
       {"setting visual/max_scene_stars=abc is no number, 1000000 used",
        "setting sound/sound_volume=abc is no number, 0.8 used",
        "setting sound/music_volume=abc is no number, 1.5 used",
        "setting visual/gamma_correction=abc is no number, 1.5 used"}},
      {"64 KiB",
       std::string(65536, '9'),
       "4000000",
       {"setting visual/max_scene_stars=2147483647 is out of range 1..4000000, 4000000 used"}},
  };
  std::vector<std::unique_ptr<Start>> starts;
  for (const Extreme& e : extremes) starts.push_back(std::make_unique<Start>(e));

  for (const auto& start : starts) {
    SCOPED_TRACE(start->extreme.label);
    ChildProcess& run = *start->run;
    // The end of the first frame's interface pass: the menu shows.
    ASSERT_TRUE(run.WaitForOutput("\nalign_draw_calls=", 120));
  }
  for (const auto& start : starts) {
    SCOPED_TRACE(start->extreme.label);
    ChildProcess& run = *start->run;
    const std::string pid = std::to_string(run.Pid());
    ASSERT_EQ(std::system((testsupport::FocusWindow("--pid " + pid) + " key shift+Escape").c_str()), 0);
    ASSERT_EQ(run.Wait(60), 0);
    const std::string out = run.Out();
    for (const std::string& line : start->extreme.logged)
      EXPECT_NE(out.find(") " + line + "\n"), std::string::npos) << line;

    const std::string saved = ReadFile(start->home.File(".veltrane/config.101.txt"));
    int compared = 0;
    for (const auto& [key, value] : Values(saved)) {
      if (SetByTheProgram(key)) continue;
      EXPECT_EQ(value, Held(key, start->extreme.text)) << key;
      ++compared;
    }
    EXPECT_EQ(compared, 93);
    EXPECT_NE(saved.find("\n  max_scene_stars=" + std::string(start->extreme.stars) + ";\n"),
              std::string::npos);
  }
}

}  // namespace settings_run_test

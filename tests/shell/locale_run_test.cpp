// The built program under the user's locales de_DE.UTF-8 and de_DE.ISO-8859-1 (made with localedef for
// the test) keeps the "C" locale for its numbers and character classes: a level's script gets stock
// Lua 5.1's results at every frame, before and after each of the five file dialogs (the Editor's save,
// load and script choice, the Sound&Music page's music and playlist), the files the program writes
// through them and at its exit have the same bytes as under "C", and a letter typed on a German
// keyboard still reaches the game as the letter. One program per locale, each on a display of its own,
// played side by side.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/program_runner.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace locale_run_test {

using shelltest::ChildProcess;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a script sees of the locale: number texts both ways, a formatted number, a date, the class of each
// byte above 127 (a alpha, p punct, l lower, w alnum, . none), upper and lower case of 0xe9, the order of
// "a" and "B". Logged at load, with each typed character, and whenever a frame sees it differ.
const char kProbeScript[] = R"(
local function probe()
  local t = {tostring(1.5), tostring(tonumber("1.5")), string.format("%.1f", 2.25), os.date("!%A %B %c", 0)}
  local classes = ""
  for b = 128, 255 do
    local c = string.char(b)
    classes = classes .. (c:find("%a") and "a" or c:find("%p") and "p" or c:find("%l") and "l" or
                          c:find("%w") and "w" or ".")
  end
  t[#t + 1] = classes
  t[#t + 1] = string.format("%02x %02x", string.byte(string.upper("\233")), string.byte(string.lower("\201")))
  t[#t + 1] = tostring("a" < "B")
  return table.concat(t, " | ")
end
local first = probe()
LogMessage("PROBE " .. first)
function on_screen_frame()
  local now = probe()
  if now ~= first then LogMessage("PROBE CHANGED " .. now) first = now end
end
function on_char(c)
  LogMessage(string.format("CHAR %02x", string.byte(c)))
end
)";

// What stock Lua 5.1 gives in the "C" locale.
const std::string kStock = "1.5 | 1.5 | 2.2 | Thursday January Thu Jan  1 00:00:00 1970 | " +
                           std::string(128, '.') + " | e9 c9 | false";

// Where the end-to-end run clicks (tools/e2e_targets.txt), in a window of 800 x 600 pixels.
std::string Target(const std::string& page, const std::string& label) {
  std::ifstream in(std::string(VELTRANE_SOURCE_DIR) + "/tools/e2e_targets.txt");
  const std::string prefix = page + "|" + label + "|";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::string xy = line.substr(prefix.size());
    std::replace(xy.begin(), xy.end(), '|', ' ');
    return xy;
  }
  ADD_FAILURE() << "no target " << prefix;
  return "0 0";
}

// One program under one locale on its own display, played as a player would.
class LocaleRun {
 public:
  LocaleRun(const std::string& locale, const std::string& locales, const std::string& display)
      : locale_(locale), display_(display) {
    shelltest::WriteLevel(folder_.Data(), "01_Probe.txt", "probe.lua", kProbeScript, true);
    shelltest::WriteDisplaySettings(home_, false);
    home_.Write(".veltrane/config.101.txt",
                ReadFile(home_.File(".veltrane/config.101.txt")) +
                    "visual{\n  gamma_correction=1.25;\n}\nsound{\n  music_volume=0.75;\n}\n");
    mkdir(home_.File(".local").c_str(), 0755);
    mkdir(home_.File(".local/share").c_str(), 0755);
    mkdir(hud_.c_str(), 0755);
    run_ = std::make_unique<ChildProcess>(
        folder_.Program(), std::vector<std::string>{folder_.Program()},
        shelltest::GameEnvironment(home_.Path(),
                                   {"LIBGL_ALWAYS_SOFTWARE=1", "DISPLAY=" + display, "LANG=" + locale,
                                    "LOCPATH=" + locales, "GALLIUM_HUD=fps", "GALLIUM_HUD_VISIBLE=false",
                                    "GALLIUM_HUD_DUMP_DIR=" + hud_, "GALLIUM_HUD_PERIOD=0.1"}),
        home_.Path());
  }

  // Plays the run; empty when every step took effect, else what did not.
  std::string Play() {
    if (!run_->WaitForOutput("\nalign_draw_calls=", 120)) return "no first frame";
    window_ = Output(testsupport::FindWindow("--pid " + std::to_string(run_->Pid())));
    if (window_.empty()) return "no window";
    // The size the click targets are measured for.
    Xdo("xdotool windowsize --sync " + window_ + " 800 600");
    Settle();
    // Set while the program is connected: the server's own map comes back when its last client leaves.
    if (Xdo("setxkbmap de") != 0) return "no German keyboard";
    if (!TypeLetter()) return "the typed letter did not arrive before the dialogs";
    // Through the pages as tools/e2e_targets.txt lists them.
    const char* const pages[] = {"Game", "Display", "Visuals", "Sound&Music", "Controls", "Editor"};
    for (size_t i = 0; i + 1 < std::size(pages); ++i)
      if (!Click(pages[i], pages[i + 1])) return std::string("the page ") + pages[i + 1] + " did not show";
    // Each dialog opens in the folder of the file it is given: only names are typed, none that begins
    // like a name the folder holds before, so the chooser's completion has nothing to add.
    if (!Dialog("Editor", "Save level as", "saved_level.txt") || !Appears(LevelFile()))
      return "no level saved; the levels folder holds:" + Listing(folder_.Data() + "/levels");
    if (!Dialog("Editor", "Load level", "saved_level.txt") || !Logged(":LoadLevel) World::LoadLevel\n", 2))
      return "no level loaded";
    const size_t probes = Count("\nPROBE ");
    if (!Dialog("Editor", "Choose Script", "probe.lua", "Choose script") || !Logged("\nPROBE ", probes + 1))
      return "the chosen script did not run";
    if (!Click("Editor", "Sound&Music")) return "the page Sound&Music did not show";
    if (!Dialog("Sound&Music", "Add files", "drift.ogg", "Add music") || !Logged("added_music", 1))
      return "no music added";
    if (!Dialog("Sound&Music", "Save", "list.m3u", "Save playlist as M3U") || !Appears(PlaylistFile()))
      return "no playlist saved; its folder holds:" + Listing(folder_.Data() + "/music_playlists");
    if (!TypeLetter()) return "the typed letter did not arrive after the dialogs";
    Xdo("xdotool windowfocus --sync " + window_ + " key shift+Escape");
    if (run_->Wait(60) != 0) return "no clean end";
    return "";
  }

  // A file the run wrote, with its folders named alike in every run.
  std::string Written(const std::string& path) const {
    std::string text = ReadFile(path);
    for (const auto& [folder, name] :
         {std::pair<std::string, std::string>{folder_.Folder(), "<program>"}, {home_.Path(), "<home>"}}) {
      for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
        text.replace(at, folder.size(), name);
    }
    return text;
  }

  std::string Level() const { return Written(LevelFile()); }
  std::string Playlist() const { return Written(PlaylistFile()); }
  std::string Settings() const { return Written(home_.File(".veltrane/config.101.txt")); }
  std::string Out() const { return run_->Out(); }
  const std::string& Locale() const { return locale_; }

 private:
  std::string LevelFile() const { return folder_.Data() + "/levels/saved_level.txt"; }
  std::string PlaylistFile() const { return folder_.Data() + "/music_playlists/list.m3u"; }

  // The names a folder holds, for a failure's message.
  static std::string Listing(const std::string& folder) {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names += " \"" + entry.path().filename().string() + "\"";
    return names;
  }

  int Xdo(const std::string& command) const {
    return std::system(("export DISPLAY=" + display_ + "; " + command).c_str());
  }

  std::string Output(const std::string& command) const {
    testsupport::TempDir out;
    Xdo(command + " >" + out.File("o"));
    std::string text = ReadFile(out.File("o"));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  size_t Count(const std::string& text) const {
    const std::string out = run_->Out();
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  }

  bool Until(const std::function<bool()>& done, int seconds = 60) const {
    for (int i = 0; i < seconds * 20; ++i) {
      if (done()) return true;
      usleep(50000);
    }
    return false;
  }

  bool Logged(const std::string& text, size_t count) const {
    return Until([&] { return Count(text) >= count; });
  }

  bool Appears(const std::string& path) const {
    return Until([&] {
      struct stat st;
      return stat(path.c_str(), &st) == 0 && st.st_size > 0;
    });
  }

  // The frames the renderer has drawn, one line each tenth of a second of its dump.
  size_t Frames() const {
    const std::string fps = ReadFile(hud_ + "/fps");
    return static_cast<size_t>(std::count(fps.begin(), fps.end(), '\n'));
  }

  // Waits until two more frames were drawn, so the input sent before has been handled.
  void Settle() const {
    const size_t frames = Frames() + 2;
    Until([&] { return Frames() >= frames; });
  }

  // The pointer reaches the widget in a frame before the press does: a busy program takes both in one
  // frame otherwise, and the press finds nothing under the pointer yet.
  void Point(const std::string& page, const std::string& label) const {
    Xdo("xdotool windowfocus --sync " + window_ + " mousemove --window " + window_ + " " +
        Target(page, label));
    Settle();
  }

  // Clicks a page's tab and waits until the pages change. On a loaded machine a click now and then
  // reaches the program and changes no page: it is made again, three times at most.
  bool Click(const std::string& page, const std::string& label) const {
    const size_t changes = Count("\nselected changed\n");
    for (int attempt = 0; attempt < 3; ++attempt) {
      Point(page, label);
      Xdo("xdotool click 1");
      if (Until([&] { return Count("\nselected changed\n") > changes; }, 20)) {
        Settle();
        return true;
      }
    }
    return false;
  }

  // Presses the button, waits for its dialog (no frame is drawn while it is open) and gives it the name;
  // the file chooser's location entry holds the name of a chosen file: it is replaced. The program opens
  // the dialog in the frame that takes the click: when four frames went by after the click without one,
  // the click took no effect (as a tab's now and then on a loaded machine, see Click) and is made again,
  // three times at most.
  bool Dialog(const std::string& page, const std::string& button, const std::string& name,
              const std::string& title = "") {
    const size_t dialogs = Count(" gtk_file_chooser_dialog_new\n");
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
      Point(page, button);
      Xdo("xdotool click 1");
      const size_t frames = Frames() + 4;
      Until([&] { return Count(" gtk_file_chooser_dialog_new\n") > dialogs || Frames() >= frames; });
      opened = Count(" gtk_file_chooser_dialog_new\n") > dialogs;
    }
    return opened &&
           Xdo(testsupport::FocusWindow("--name '^" + (title.empty() ? button : title) + "$'") +
               " sleep 0.5 key ctrl+l sleep 0.3 key ctrl+a type --delay 20 '" + name + "'") == 0 &&
           Xdo("sleep 0.3; xdotool key Return") == 0;
  }

  // In the game view the key right of L on a German keyboard types a-umlaut, which the level's script
  // sees as its Latin-1 byte; the menu comes back after.
  bool TypeLetter() {
    const size_t typed = Count("\nCHAR e4\n");
    for (int attempt = 0; attempt < 3; ++attempt) {
      Xdo("xdotool windowfocus --sync " + window_ + " key Escape");
      Settle();
      Xdo("xdotool key 48");
      const bool arrived = Until([&] { return Count("\nCHAR e4\n") > typed; });
      Xdo("xdotool key Escape");
      Settle();
      if (arrived) return true;
    }
    return false;
  }

  std::string locale_, display_;
  shelltest::ProgramFolder folder_;
  testsupport::TempDir home_;
  std::string hud_ = home_.File("hud");
  std::unique_ptr<ChildProcess> run_;
  std::string window_;
};

}  // namespace

TEST(LocaleRunTest, ScriptsAndFilesKeepTheCLocaleThroughEveryFileDialog) {
  testsupport::TempDir locales;
  for (const char* charset : {"UTF-8", "ISO-8859-1"}) {
    const std::string command =
        std::string("localedef -i de_DE -f ") + charset + " " + locales.File(std::string("de_DE.") + charset);
    ASSERT_EQ(std::system(command.c_str()), 0) << command << ": the package locales holds the sources";
  }
  // Declared in this order, the displays give DISPLAY back in the reverse one.
  testsupport::PrivateDisplay c_display, utf8_display, latin1_display;
  std::vector<std::unique_ptr<LocaleRun>> runs;
  runs.push_back(std::make_unique<LocaleRun>("C", locales.Path(), c_display.Name()));
  runs.push_back(std::make_unique<LocaleRun>("de_DE.UTF-8", locales.Path(), utf8_display.Name()));
  runs.push_back(std::make_unique<LocaleRun>("de_DE.ISO-8859-1", locales.Path(), latin1_display.Name()));
  std::vector<std::string> failures(runs.size());
  std::vector<std::thread> players;
  for (size_t i = 0; i < runs.size(); ++i) players.emplace_back([&, i] { failures[i] = runs[i]->Play(); });
  for (std::thread& t : players) t.join();

  for (size_t i = 0; i < runs.size(); ++i) {
    const LocaleRun& run = *runs[i];
    SCOPED_TRACE(run.Locale());
    const std::string out = run.Out();
    ASSERT_EQ(failures[i], "") << out.substr(out.size() > 20000 ? out.size() - 20000 : 0);
    EXPECT_NE(out.find("\nPROBE " + kStock + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("PROBE CHANGED"), std::string::npos) << out.substr(out.find("PROBE CHANGED"), 400);
    if (i == 0) continue;
    EXPECT_EQ(run.Level(), runs[0]->Level());
    EXPECT_EQ(run.Playlist(), runs[0]->Playlist());
    EXPECT_EQ(run.Settings(), runs[0]->Settings());
  }
  EXPECT_NE(runs[0]->Settings().find("\n  gamma_correction=1.25;\n"), std::string::npos);
  EXPECT_NE(runs[0]->Playlist().find("<program>/data/music/drift.ogg"), std::string::npos);
}

}  // namespace locale_run_test

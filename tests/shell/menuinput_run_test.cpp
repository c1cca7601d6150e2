// The built program's menu driven through the X server as a player drives it, on a display of the
// test's own. Input read in one poll of the window's events (the program is stopped while it is sent, as
// a busy machine leaves it between frames) reaches the menu in the order it came and with the state it
// came with: a click on Display and at once on Visuals shows Visuals and leaves the game paused; a wheel
// step over the Gamma number with Alt held, Alt let go in the same poll, steps it ten times. On the
// Editor page, Auto resize and Next fractal show the changed arena behind the open menu.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/shell/program_runner.h"
#include "tests/shell/program_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace {

using shelltest::ChildProcess;

// The menu's widgets where the end-to-end run finds them; the menu keeps to the window's top left.
constexpr int kWidth = 1000;
constexpr int kHeight = 600;
const char kDisplayTab[] = "89 94";
const char kVisualsTab[] = "89 118";
const char kEditorTab[] = "89 190";
const char kGammaNumber[] = "358 110";
const char kNextFractal[] = "452 109";
const char kAutoResize[] = "481 78";

int Count(const std::string& text, const std::string& what) {
  int found = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
  return found;
}

bool WaitForCount(ChildProcess& run, const std::string& text, int count, double seconds) {
  for (double waited = 0; waited < seconds; waited += 0.05) {
    if (Count(run.Out(), text) >= count) return true;
    usleep(50000);
  }
  return false;
}

class MenuInputRun : public ::testing::Test {
 protected:
  // Starts the program paused on its menu in a window of that size and waits for the menu.
  void Start(int width = kWidth, int height = kHeight, const std::string& settings = "") {
    ASSERT_FALSE(display.Name().empty());
    shelltest::WriteDisplaySettings(home, false, settings);
    run = std::make_unique<ChildProcess>(
        folder.Program(), std::vector<std::string>{folder.Program(), "--nosound"},
        shelltest::GameEnvironment(home.Path(), shelltest::DisplayEnvironment()), folder.Folder());
    ASSERT_TRUE(run->WaitForOutput(":EnterLevel) entering level ", 60));
    window = shelltest::WindowOf(run->Pid());
    ASSERT_NE(window, 0u);
    id = std::to_string(window);
    const shelltest::WindowPixels opened = shelltest::ReadWindow(window);
    if (opened.width == width && opened.height == height) return;
    ASSERT_EQ(Xdotool("windowsize --sync " + id + " " + std::to_string(width) + " " + std::to_string(height)),
              0);
    ASSERT_TRUE(run->WaitForOutput("resize", 30));
  }

  int Xdotool(const std::string& commands) { return std::system(("xdotool " + commands).c_str()); }

  // A click at a place of the window.
  std::string Click(const char* at) { return " mousemove --window " + id + " " + at + " click 1"; }

  // Sends the xdotool commands while the program is stopped: it reads them all in its next poll.
  void InOnePoll(const std::string& commands) {
    ASSERT_EQ(kill(run->Pid(), SIGSTOP), 0);
    const int sent = Xdotool(commands);
    ASSERT_EQ(kill(run->Pid(), SIGCONT), 0);
    ASSERT_EQ(sent, 0);
  }

  // Quits with Shift+Escape; the settings file as the program saved it.
  std::string Quit() {
    EXPECT_EQ(Xdotool("windowfocus --sync " + id + " key shift+Escape"), 0);
    EXPECT_EQ(run->Wait(60), 0);
    std::ifstream in(home.File(".veltrane/config.101.txt"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::PrivateDisplay display;
  shelltest::ProgramFolder folder;
  testsupport::TempDir home;
  std::unique_ptr<ChildProcess> run;
  unsigned long window = 0;
  std::string id;
};

TEST_F(MenuInputRun, ClicksAndTheWheelOfOnePollActInTheOrderTheyCame) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Display, then Visuals: the first click switches the page, and the second lands on the Visuals tab of
  // the layout the next frame shows. Over the Gamma number of that page, Alt down, a wheel step, Alt up.
  const int switched = Count(run->Out(), "selected changed");
  InOnePoll(Click(kDisplayTab) + Click(kVisualsTab) + " mousemove --window " + id + " " + kGammaNumber +
            " keydown alt click 4 keyup alt");
  // A resumed game would hide the cursor in the frame that reads these events, before the quit's.
  ASSERT_TRUE(WaitForCount(*run, "selected changed", switched + 2, 60));
  const std::string settings = Quit();
  const std::string out = run->Out();
  EXPECT_EQ(out.find("HideCursor()"), std::string::npos) << "the second click resumed the game";
  EXPECT_NE(settings.find("  gamma_correction=1.6;\n"), std::string::npos) << settings;
}

// Pixels of the window's rows from top on with a channel above 48.
int Lit(const shelltest::WindowPixels& p, int top) {
  int lit = 0;
  for (int y = top; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) lit += p.Brightest(x, y) > 48;
  return lit;
}

// The share of the pixels of the window's rows from top on that are lit (a channel above 48) in one
// picture and not in the other, of those lit in either: 0 for the same picture, 1 for two apart.
double LitApart(const shelltest::WindowPixels& a, const shelltest::WindowPixels& b, int top) {
  int either = 0, one = 0;
  for (int y = top; y < std::min(a.height, b.height); ++y)
    for (int x = 0; x < std::min(a.width, b.width); ++x) {
      const bool lit_a = a.Brightest(x, y) > 48, lit_b = b.Brightest(x, y) > 48;
      either += lit_a || lit_b;
      one += lit_a != lit_b;
    }
  return either ? static_cast<double>(one) / either : 0;
}

// The Editor page over a level whose start looks from 450 units away at its arena: Auto resize moves the
// arena into the editor's box and Next fractal grows the next one; each time, the arena below the open
// menu's panel is the new one, as the menu shows it when it is opened again, not the one before.
TEST_F(MenuInputRun, TheEditorsChangesShowBehindTheMenu) {
  shelltest::WriteLevel(folder.Data(), "01_Start.txt", "empty.lua", "", true);
  {
    std::ifstream in(folder.Data() + "/levels/01_Start.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string level = text.str();
    const std::string start = "start_pos=0 0 0 1 0 0 0;";
    const size_t at = level.find(start);
    ASSERT_NE(at, std::string::npos) << level;
    level.replace(at, start.size(), "start_pos=0 0 450 1 0 0 0;");
    std::ofstream(folder.Data() + "/levels/01_Start.txt") << level;
  }
  // The menu's panel ends above this row on the Editor page.
  constexpr int kBelowPanel = 420;
  ASSERT_NO_FATAL_FAILURE(Start(1280, 1024, "visual{\n  max_scene_stars=20000;\n}\n"));
  // The window below the panel once two readings half a second apart agree: the frames after the last
  // input are drawn, and while the game rests they show the same picture.
  const auto shown = [&] {
    shelltest::WindowPixels last = shelltest::ReadWindow(window);
    const size_t below = 3 * static_cast<size_t>(kBelowPanel) * static_cast<size_t>(last.width);
    for (double waited = 0; waited < 60; waited += 0.5) {
      usleep(500000);
      shelltest::WindowPixels now = shelltest::ReadWindow(window);
      const bool settled = now.rgb.size() == last.rgb.size() && now.rgb.size() > below &&
                           std::equal(now.rgb.begin() + below, now.rgb.end(), last.rgb.begin() + below);
      last = std::move(now);
      if (settled) break;
    }
    return last;
  };
  // Closed and opened again, the menu shows over a picture of the game drawn anew: the game view hides
  // the cursor in the frame that shows it.
  const auto reopened = [&] {
    const int hidden = Count(run->Out(), "HideCursor()");
    EXPECT_EQ(Xdotool("windowfocus --sync " + id + " key Escape"), 0);
    EXPECT_TRUE(WaitForCount(*run, "HideCursor()", hidden + 1, 60));
    EXPECT_EQ(Xdotool("windowfocus --sync " + id + " key Escape"), 0);
    return shown();
  };
  ASSERT_EQ(Xdotool(Click(kEditorTab)), 0);
  shelltest::WindowPixels before = shown();
  EXPECT_GT(Lit(before, kBelowPanel), 1000) << "the level's arena below the panel";
  struct Step {
    const char* button;
    const char* at;
    const char* done;  // the log line that the change is made
  };
  for (const Step& step : {Step{"Auto resize", kAutoResize, "On apply"},
                           Step{"Next fractal", kNextFractal, "Total tree build time"}}) {
    SCOPED_TRACE(step.button);
    const int done = Count(run->Out(), step.done);
    ASSERT_EQ(Xdotool(Click(step.at)), 0);
    ASSERT_TRUE(WaitForCount(*run, step.done, done + 1, 60));
    const shelltest::WindowPixels after = shown();
    const shelltest::WindowPixels again = reopened();
    const double changed = LitApart(before, again, kBelowPanel);
    const double stale = LitApart(after, again, kBelowPanel);
    EXPECT_GT(changed, 0.5) << "the arenas before and after look alike";
    EXPECT_LT(stale, 0.2) << "the menu kept the arena before in view (" << changed << " apart from it)";
    before = again;
  }
  Quit();
}

}  // namespace

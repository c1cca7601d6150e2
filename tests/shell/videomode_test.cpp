/*
 * Checks how a launch picks the window mode, guards it with a lock file and goes back to the
 * rollback mode, and when a changed setting asks for a restart. Each test writes the global
 * display settings, calls one step, then reads back the settings, the window fields, the log or
 * the restart flag. The launch cases pass an opener that records the request and plays the window
 * layer's answer, so no window is needed. These globals outlive a test, so SetUp gives the window,
 * the desktop size and the restart flag known values first.
 */
#include "shell/videomode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "glhelper/window/baseglutils.h"
#include "settings/settings.h"
#include "shell/optionsfile.h"
#include "tests/shell/options_fixture.h"
#include "tests/support/capture.h"

namespace {

// The four display settings as one value, used for both the current and the rollback set. fs and
// custom are 0 or 1; x and y are the stored size, which a launch uses only when custom is 1.
struct Display {
  int fs, custom, x, y;
};

void SetCurrent(const Display& d) {
  display_current_fullscreen.Set(d.fs);
  display_current_use_custom_res.Set(d.custom);
  display_current_custom_res_x.Set(d.x);
  display_current_custom_res_y.Set(d.y);
}

void SetRollback(const Display& d) {
  display_rollback_fullscreen.Set(d.fs);
  display_rollback_use_custom_res.Set(d.custom);
  display_rollback_custom_res_x.Set(d.x);
  display_rollback_custom_res_y.Set(d.y);
}

Display Current() {
  return {display_current_fullscreen.Get(), display_current_use_custom_res.Get(),
          display_current_custom_res_x.Get(), display_current_custom_res_y.Get()};
}

Display Rollback() {
  return {display_rollback_fullscreen.Get(), display_rollback_use_custom_res.Get(),
          display_rollback_custom_res_x.Get(), display_rollback_custom_res_y.Get()};
}

// Kept in the same namespace as Display so that EXPECT_EQ finds it by argument-dependent lookup.
bool operator==(const Display& a, const Display& b) {
  return a.fs == b.fs && a.custom == b.custom && a.x == b.x && a.y == b.y;
}

// GoogleTest prints a failed comparison through this; without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Display& d) {
  return out << "fs=" << d.fs << " custom=" << d.custom << " " << d.x << "x" << d.y;
}

class VideoModeTest : public shelltest::OptionsFolders {
 protected:
  // Also called by hand between the cases of the reject test, so it must be repeatable and has to
  // clear whatever a step may have set.
  void SetUp() override {
    OptionsFolders::SetUp();
    // The lock file's path is this one with ".lock" added, so this line also decides where the
    // lock goes.
    settings_file_path = user.File("config.101.txt");
    context = GetContextWrapper();
    context->fullscreen = false;
    // A windowed launch leaves this size alone, which is why the windowed cases expect a request
    // for 1000 x 600 and not for the desktop size.
    context->width = 1000;
    context->height = 600;
    context->quit = false;
    desktop_mode = {1920, 1080};
    restart_requested = false;
  }

  // Points to the process-wide window object; the fixture does not own it.
  ContextWrapper* context = nullptr;
  VideoModeConfig config;
};

// What the window opener was asked for, and how it answers: it may refuse, or fall back to a window.
struct LaunchCase {
  const char* label;
  bool lock;
  bool first;
  Display current;
  Display rollback;
  int open;  // 1 opens as asked, 0 fails, 2 falls back to a 1000 x 600 window
  // What the opener must be asked for, not what it ends up with: "fullscreenFellBack" wants true
  // here although the window it gets is not fullscreen.
  bool want_fullscreen;
  int want_w, want_h;
  // True when the launch uses a fullscreen mode that the rollback settings do not vouch for.
  bool want_unconfirmed;
  // The settings after the launch, which may differ from those set before it.
  Display want_current;
  Display want_rollback;
};

// The fixture already derives from a GoogleTest class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class Launch : public VideoModeTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(Launch, AppliesTheDisplaySettingsAndTheLockFile) {
  const LaunchCase& c = GetParam();
  if (c.lock) user.Write("config.101.txt.lock", "a");
  first_run = c.first;
  SetCurrent(c.current);
  SetRollback(c.rollback);
  bool asked_fullscreen = false;
  int asked_w = 0, asked_h = 0;
  // Notes the request before it plays the answer, because the fallback overwrites the same window
  // fields.
  auto opener = [&](ContextWrapper& window) {
    asked_fullscreen = window.fullscreen;
    asked_w = window.width;
    asked_h = window.height;
    if (c.open == 2) {
      // The fallback is reported through the window's fields, with success returned, so the launch
      // has to read them again after the opener.
      window.fullscreen = false;
      window.width = 1000;
      window.height = 600;
    }
    return c.open != 0;
  };
  testsupport::CaptureStreams capture;
  const bool opened = OnLaunch(config, 0, nullptr, opener);
  const std::string out = capture.Out();
  EXPECT_EQ(config.lock_path, user.File("config.101.txt.lock"));
  // The lock file is there after the launch in every case, even when no window opened. A run that
  // ends without removing it makes the next launch start from the rollback mode.
  EXPECT_EQ(Read(config.lock_path), "a");
  EXPECT_EQ(asked_fullscreen, c.want_fullscreen);
  EXPECT_EQ(asked_w, c.want_w);
  EXPECT_EQ(asked_h, c.want_h);
  EXPECT_EQ(config.unconfirmed, c.want_unconfirmed);
  EXPECT_EQ(Current(), c.want_current);
  EXPECT_EQ(Rollback(), c.want_rollback);
  EXPECT_NE(out.find(std::string(":OnLaunch) unconfirmed mode: ") + (c.want_unconfirmed ? "true" : "false")),
            std::string::npos);
  if (c.open == 0) {
    EXPECT_FALSE(opened);
    EXPECT_NE(
        out.find(":OnLaunch) Unable to create OpenGL window! It is probably a problem with your graphics "
                 "card driver.\nYou can try to re-install your graphics drivers and reboot. Exiting.\n"),
        std::string::npos);
    return;
  }
  EXPECT_TRUE(opened);
  // The size of the window that a fullscreen request got.
  EXPECT_EQ(config.accepted_width, c.want_fullscreen ? c.want_current.x : 0);
  EXPECT_EQ(config.accepted_height, c.want_fullscreen ? c.want_current.y : 0);
  EXPECT_NE(out.find(":OnLaunch) OnLaunch end\n"), std::string::npos);
  std::ostringstream log;
  log << ":LogOptions) Settings: fs=" << c.want_current.fs << " custom=" << c.want_current.custom << " "
      << c.want_current.x << "x" << c.want_current.y << "\n";
  EXPECT_NE(out.find(log.str()), std::string::npos) << out;
}

// The stored size 1024 x 768 differs from both the desktop and the window, so a result shows which
// of the three was used.
const Display kWin1024{0, 0, 1024, 768};
// Without the custom flag the stored size is ignored: the launch opens 1920 x 1080 and the
// settings become kFsDesktop.
const Display kFs1024{1, 0, 1024, 768};
const Display kFsCustom1024{1, 1, 1024, 768};
const Display kFsDesktop{1, 0, 1920, 1080};

// Two cases end unconfirmed: a fullscreen start over a windowed rollback, and a custom 800 x 600
// over a rollback of 1024 x 768. With a lock file the current mode is first replaced by the
// rollback, so the two agree and nothing is left to confirm. On a first run the lock leads to a
// window even though the rollback is fullscreen.
INSTANTIATE_TEST_SUITE_P(
    VideoMode, Launch,
    ::testing::Values(
        // A windowed start takes the desktop size as its fullscreen size and trusts it at once.
        LaunchCase{"windowed",
                   false,
                   false,
                   kWin1024,
                   kFs1024,
                   1,
                   false,
                   1000,
                   600,
                   false,
                   {0, 0, 1920, 1080},
                   {0, 0, 1920, 1080}},
        // Fullscreen at the desktop size after a fullscreen rollback: confirmed whatever the rollback size.
        LaunchCase{"desktopConfirmed", false, false, kFs1024, kFsCustom1024, 1, true, 1920, 1080, false,
                   kFsDesktop, kFsCustom1024},
        LaunchCase{"rollbackWindowed", false, false, kFs1024, kWin1024, 1, true, 1920, 1080, true, kFsDesktop,
                   kWin1024},
        LaunchCase{"customSizeDiffers",
                   false,
                   false,
                   {1, 1, 800, 600},
                   kFsCustom1024,
                   1,
                   true,
                   800,
                   600,
                   true,
                   {1, 1, 800, 600},
                   kFsCustom1024},
        LaunchCase{"customSizeSame", false, false, kFsCustom1024, kFsCustom1024, 1, true, 1024, 768, false,
                   kFsCustom1024, kFsCustom1024},
        // A lock file left behind: the rollback mode comes back before the window opens.
        LaunchCase{"lockRollbackCustom",
                   true,
                   false,
                   {1, 1, 800, 600},
                   kFsCustom1024,
                   1,
                   true,
                   1024,
                   768,
                   false,
                   kFsCustom1024,
                   kFsCustom1024},
        LaunchCase{"lockRollbackDesktop",
                   true,
                   false,
                   {1, 1, 800, 600},
                   kFs1024,
                   1,
                   true,
                   1920,
                   1080,
                   false,
                   kFsDesktop,
                   kFs1024},
        LaunchCase{"lockRollbackWindowed",
                   true,
                   false,
                   kFs1024,
                   kWin1024,
                   1,
                   false,
                   1000,
                   600,
                   false,
                   {0, 0, 1920, 1080},
                   {0, 0, 1920, 1080}},
        LaunchCase{"lockFirstRun",
                   true,
                   true,
                   kFs1024,
                   kFs1024,
                   1,
                   false,
                   1000,
                   600,
                   false,
                   {0, 0, 1920, 1080},
                   {0, 0, 1920, 1080}},
        // The window layer could not switch the mode and opened a window.
        LaunchCase{"fullscreenFellBack",
                   false,
                   false,
                   kFs1024,
                   kFs1024,
                   2,
                   true,
                   1920,
                   1080,
                   false,
                   {0, 0, 1000, 600},
                   kFs1024},
        LaunchCase{"noWindow", false, false, kFs1024, kFs1024, 0, true, 1920, 1080, false, kFsDesktop,
                   kFs1024}),
    [](const ::testing::TestParamInfo<LaunchCase>& p) { return std::string(p.param.label); });

TEST_F(VideoModeTest, ALockFileThatCannotBeWrittenIsLogged) {
  // The folder "missing" does not exist, so the lock file cannot be created. The launch still has
  // to succeed and only log the path.
  settings_file_path = user.File("missing/config.101.txt");
  SetCurrent(kWin1024);
  testsupport::CaptureStreams capture;
  EXPECT_TRUE(OnLaunch(config, 0, nullptr, [](ContextWrapper&) { return true; }));
  EXPECT_NE(capture.Out().find(":WriteLockFile) could not write the lock file " +
                               user.File("missing/config.101.txt.lock")),
            std::string::npos)
      << capture.Out();
}

TEST_F(VideoModeTest, MustRestartComparesWithTheRunningWindow) {
  testsupport::CaptureStreams quiet;
  // Windowed: only the fullscreen setting counts.
  SetCurrent({0, 1, 800, 600});
  // Custom 800 x 600 differs from the 1000 x 600 window but does not matter while both are
  // windowed.
  EXPECT_FALSE(MustRestart(config));
  SetCurrent({1, 0, 1920, 1080});
  EXPECT_TRUE(MustRestart(config));
  // Fullscreen at 1920 x 1080.
  context->fullscreen = true;
  // Set by hand in place of a launch, which would store the size of the fullscreen window here.
  config.accepted_width = 1920;
  config.accepted_height = 1080;
  EXPECT_FALSE(MustRestart(config));
  // One differing side is enough: 1200 against an accepted height of 1080.
  SetCurrent({1, 1, 1920, 1200});
  EXPECT_TRUE(MustRestart(config));
  SetCurrent({0, 0, 1920, 1080});
  EXPECT_TRUE(MustRestart(config));
  context->fullscreen = false;
}

TEST_F(VideoModeTest, ApplyRestartsOnlyWhenTheModeDiffers) {
  testsupport::CaptureStreams capture;
  // The case without a change comes first, because the flags that the second Apply sets would hide
  // a wrong request.
  SetCurrent({0, 1, 800, 600});
  Apply(config);
  EXPECT_FALSE(restart_requested);
  EXPECT_FALSE(context->quit);
  SetCurrent(kFs1024);
  Apply(config);
  EXPECT_TRUE(restart_requested);
  EXPECT_TRUE(context->quit);
  EXPECT_NE(capture.Out().find(":Apply) must restart\n"), std::string::npos);
}

// Page 1 is the menu, 0 the game and 2 the restart dialog. The window is not fullscreen, so
// kWin1024 closes the menu and kFs1024, which asks for fullscreen, leads to the dialog.
TEST_F(VideoModeTest, LeaveMenuShowsTheRestartDialogOnlyForAChangedMode) {
  testsupport::CaptureStreams quiet;
  SetCurrent(kWin1024);
  ui_pager.Set(1);
  LeaveMenu();
  EXPECT_EQ(ui_pager.Get(), 0);
  SetCurrent(kFs1024);
  ui_pager.Set(1);
  LeaveMenu();
  EXPECT_EQ(ui_pager.Get(), 2);
  ui_pager.Set(1);
}

TEST_F(VideoModeTest, RejectModeBringsTheRollbackBackAndRestarts) {
  struct Case {
    bool first;
    Display current, rollback, want;
  };
  // On a first run even a fullscreen rollback is not used as it stands: kFs1024 comes back
  // windowed, with its stored 1024 x 768 kept.
  for (const Case& c : {Case{false, {1, 1, 800, 600}, kFsCustom1024, kFsCustom1024},
                        Case{false, {1, 1, 800, 600}, kWin1024, kWin1024},
                        Case{true, {1, 1, 800, 600}, kFs1024, {0, 0, 1024, 768}}}) {
    // Clears the restart and quit flags that the case before set; otherwise the two checks on them
    // would pass without RejectMode doing anything.
    SetUp();
    first_run = c.first;
    SetCurrent(c.current);
    SetRollback(c.rollback);
    testsupport::CaptureStreams capture;
    RejectMode(config);
    EXPECT_EQ(Current(), c.want);
    EXPECT_TRUE(restart_requested);
    EXPECT_TRUE(context->quit);
    EXPECT_NE(capture.Out().find(":RejectMode) Mode change rejected \n"), std::string::npos);
  }
  // Global as well, and the last case left it true.
  first_run = false;
}

}  // namespace

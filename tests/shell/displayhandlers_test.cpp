// The display and scores pages' value handlers and the exit button.
#include <gtest/gtest.h>

#include <string>

#include "glhelper/window/baseglutils.h"
#include "tests/shell/handlers_fixture.h"

namespace {

using shelltest::HandlersTest;

// The shared fixture under this file's name.
using DisplayHandlersTest = HandlersTest;

TEST_F(DisplayHandlersTest, ExitEndsTheMainLoopAfterItsStep) {
  // The flag belongs to the shared context: cleared first so that a true below can only come from
  // OnExit, and cleared again at the end for whatever runs next.
  GetContextWrapper()->quit = false;
  testsupport::CaptureStreams capture;
  gui->OnExit(event);
  const std::string out = capture.Out();
  EXPECT_TRUE(GetContextWrapper()->quit);
  EXPECT_NE(out.find(":OnExit) Onexit\n"), std::string::npos);
  GetContextWrapper()->quit = false;
}

TEST_F(DisplayHandlersTest, ValueHandlersLogUnderTheirNames) {
  // Set before the handler is connected, so the later Set(2) is a real change and the only one it
  // hears.
  gui->mLeaderboardsViewMode.Set(0);
  gui->mLeaderboardsViewMode.change_event.Connect(gui->mOnLeaderboardsViewModeChanged);
  display_no_vsync.change_event.Connect(gui->mOnVSyncChanged);
  testsupport::CaptureStreams capture;
  gui->mLeaderboardsViewMode.Set(2);
  // Flips between 0 and 1 from whatever the setting holds, so the value differs and the change
  // event fires.
  display_no_vsync.Set(display_no_vsync.Get() == 0 ? 1 : 0);
  display_no_vsync.ResetToDefault();
  const std::string out = capture.Out();
  EXPECT_NE(out.find(":OnLeaderboardsViewModeChanged) \n"), std::string::npos) << out;
  EXPECT_NE(out.find(":OnVSyncChanged) OnVSyncChanged\n"), std::string::npos) << out;
}

}  // namespace

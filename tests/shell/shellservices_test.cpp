// The shell's small services: the quit request ends the main loop after its current step, the menu, and
// the video-card warning.
#include "shell/shellservices.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "glhelper/gl/glerror.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "settings/settings.h"
#include "shell/startup.h"
#include "tests/support/capture.h"

namespace {

// Counts the loop's updates and draws; the second update asks to quit.
class QuitRequest {
 public:
  explicit QuitRequest(ContextWrapper* context) {
    context->update_event.Connect(mOnUpdate);
    context->draw_screen_event.Connect(mOnDraw);
  }
  int updates = 0;
  int draws = 0;

 private:
  void OnUpdate(ContextWrapper*) {
    if (++updates == 2) RequestQuit();
  }
  void OnDraw(ContextWrapper*) { ++draws; }
  EventReceiverFunc<QuitRequest, ContextWrapper*, &QuitRequest::OnUpdate> mOnUpdate{this};
  EventReceiverFunc<QuitRequest, ContextWrapper*, &QuitRequest::OnDraw> mOnDraw{this};
};

TEST(ShellServicesTest, RequestQuitEndsTheLoopAfterTheCurrentStep) {
  glfw27::SetHiddenWindows(true);
  ContextWrapper* context = GetContextWrapper();
  if (!glfw27::WindowOpened()) {
    testsupport::CaptureStreams quiet;
    ASSERT_TRUE(context->OpenWindow()) << "no display";
  }
  context->show_fps = false;
  QuitRequest request(context);
  context->MainLoop();
  EXPECT_EQ(request.updates, 2);
  EXPECT_EQ(request.draws, 2);  // the step that asked still draws
  EXPECT_TRUE(context->quit);
}

TEST(ShellServicesTest, ShowMenuSelectsTheMenuPage) {
  ui_pager.Set(0);
  ShowMenu();
  EXPECT_EQ(ui_pager.Get(), 1);
}

struct WarningCase {
  const char* name;
  bool gl_failed;
  const char* details;
  const char* warning;
};

class VideoCardWarning : public ::testing::TestWithParam<WarningCase> {
 protected:
  void TearDown() override {
    gl_failed = false;
    video_card_details.clear();
  }
};

TEST_P(VideoCardWarning, OnlyWhileTheGLFailureFlagIsSet) {
  const WarningCase& c = GetParam();
  gl_failed = c.gl_failed;
  video_card_details = c.details;
  EXPECT_EQ(GetVideoCardWarning(), c.warning);
}

INSTANTIATE_TEST_SUITE_P(
    ShellServices, VideoCardWarning,
    ::testing::Values(
        WarningCase{"Set", true, "are on console",
                    "Your video card does not support all effects\nSome objects may have failed "
                    "to render\nTry updating video card driver\nDetails are on console"},
        WarningCase{"SetWithoutDetails", true, "",
                    "Your video card does not support all effects\nSome objects may have failed "
                    "to render\nTry updating video card driver\nDetails "},
        WarningCase{"Clear", false, "are on console", ""}),
    [](const ::testing::TestParamInfo<WarningCase>& p) { return std::string(p.param.name); });

}  // namespace

// The shell's small services: the menu and the video-card warning.
#include "shell/shellservices.h"

#include <gtest/gtest.h>

#include <string>

#include "glhelper/gl/glerror.h"
#include "settings/settings.h"
#include "shell/startup.h"

namespace {

// The page is set to 0 first, so that the 1 read back comes from ShowMenu and not from an earlier
// test.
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
  // Both variables are global, and this runs after a failed check too, so no row's failure state
  // reaches another test.
  void TearDown() override {
    gl_failed = false;
    video_card_details.clear();
  }
};

TEST_P(VideoCardWarning, OnlyWhileTheGLFailureFlagIsSet) {
  const WarningCase& c = GetParam();
  gl_failed = c.gl_failed;
  video_card_details = c.details;
  // The details are added straight after "Details ", so empty details leave the text ending in a
  // space. With the flag clear the result is empty, even though the last row sets details.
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

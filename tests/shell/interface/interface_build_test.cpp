// The constructor's steps: what it logs and where, which handlers run while it builds, the state it
// leaves, and its paths for a missing style file, a configured capture device and an empty level list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "glhelper/gu/keyboard.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "tests/shell/interface/interface_fixture.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace interface_build_test {

using uitest::InterfaceTest;

static size_t CountContaining(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(part) != std::string::npos;
  }));
}

// The shared fixture under this file's name.
using InterfaceBuildTest = InterfaceTest;

TEST_F(InterfaceBuildTest, EndsWithItsClosingStepsWithTheGamePausedAndTheFocusOnTheGameView) {
  WriteStyle("font_size=14;\n");
  Build();
  // The prefixed log lines; a few low-level lines (texture and font loading) carry no prefix.
  std::vector<std::string> lines;
  for (const std::string& line : Lines(out))
    if (!line.empty() && line[0] == '(') lines.push_back(line);
  ASSERT_GE(lines.size(), 8u);
  std::vector<std::string> tail;
  for (size_t i = lines.size() - 8; i < lines.size() - 1; ++i) tail.push_back(Unnumbered(lines[i]));
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "UpdateParamsView) ",
                      "UpdateParamsView) end",
                      "RefreshPlaylists) start",
                      "RefreshPlaylists) end",
                      "OnMusicVisualizerChanged) OnLevelChanged(3)",
                      "UpdateParamsView) ",
                      "UpdateParamsView) end",
                  }));
  EXPECT_EQ(lines.back(), "(2750:GUTest) end");

  // Only the visualizer's handler runs, once; nothing starts an arena build or counts as an edit.
  EXPECT_EQ(CountContaining(lines, ":OnMusicVisualizerChanged) "), 1u);
  for (const char* quiet : {":OnLevelChanged) ", "OnParamChanged", "used_the_editor", "OnVSyncChanged",
                            "OnLeaderboardsViewModeChanged", "used_audio_capture", "OnResume"})
    EXPECT_EQ(CountContaining(lines, quiet), 0u) << quiet;
  EXPECT_EQ(err.find("fatal error"), std::string::npos);

  Drawer3D* view = GetGameView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->paused);
  EXPECT_EQ(gu::GetKeyboardManager()->GetFocus().get(), view);
  EXPECT_EQ(gui->mUIManager.root.get(), view);
  EXPECT_EQ(ui_pager.Get(), 1);
  EXPECT_EQ(gui->mSelectedPage.Get(), 0);
  EXPECT_EQ(gui->mLevelName.Get(), "");
  EXPECT_EQ(gui->mMusicVisualizerName.Get(), GlobMusicVisualizers()->DisplayName("04_Calm.lua"));

  EXPECT_EQ(gui->mParamA.Get(), 7.0);
  EXPECT_EQ(gui->mParamB.Get(), 30.0);
  EXPECT_EQ(gui->mParamC.Get(), 1.0);
  EXPECT_EQ(gui->mParamSeed.Get(), 0);
  EXPECT_EQ(param_brightness.Get(), 6.0);
  const GeneratorParams& params = GetWorld()->arena.params;
  EXPECT_EQ(gui->mParamDt.Get(), params.step_length);
  EXPECT_EQ(gui->mParamGentype.Get(), params.normalized_steps);
  for (size_t i = 0; i < gui->mCoefficients.size(); ++i)
    EXPECT_EQ(gui->mCoefficients[i].Get(), params.coefficients[i]) << i;

  EXPECT_EQ(gui->mTestServo.velocity.min, -8);
  EXPECT_EQ(gui->mTestServo.jerk.max, 10);
  EXPECT_EQ(gui->mTestServo.lookahead, 0.35f);

  // The application sees typed characters before the widget tree.
  ContextWrapper* context = GetContextWrapper();
  const int own = RingIndex(context->char_event, gui->mOnChar);
  const int tree = RingIndex(context->char_event, gui->mUIManager.mOnChar);
  EXPECT_GE(own, 0);
  EXPECT_GT(tree, own);
  EXPECT_TRUE(InRing(context->refresh_event, gui->mOnRefresh));
  EXPECT_TRUE(InRing(context->key_event, gui->mOnKey));
  EXPECT_TRUE(InRing(context->activate_event, gui->mOnActivate));
}

// Without a style file, or with an empty one, the interface is built all the same and its values and
// events are in place.
class StyleFileTest : public InterfaceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StyleFileTest, IsNotNeeded) {
  if (GetParam()) WriteStyle("");
  Build();
  EXPECT_EQ(Lines(out).back(), "(2750:GUTest) end");
  EXPECT_EQ(err.find("style"), std::string::npos) << err;
  gu::StyleManager& style = gui->mUIManager.style;
  EXPECT_EQ(style.GetValueAtPath("gamma_slider/value").get(), visual_gamma_correction.data.get());
  EXPECT_TRUE(InRing(*style.InsertEvent("resume_game_button/on_click"), gui->mOnResume));
  EXPECT_NE(GetGameView(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(MissingOrEmpty, StyleFileTest, ::testing::Bool());

TEST_F(InterfaceBuildTest, TheConfiguredCaptureDeviceIsChosenOnlyWhenListed) {
  const std::vector<std::string>& names = GetAudioManager()->capture_device_names;
  ASSERT_FALSE(names.empty());
  ASSERT_EQ(names[0], "None");
  struct Case {
    const char* configured;
    bool listed;
  };
  for (const Case& c : {Case{"None", true}, Case{"no such device", false}}) {
    sound_capture_device.Set(c.configured);
    Build();
    EXPECT_EQ(gui->mCaptureDeviceIndex.Get(), 0) << c.configured;
    EXPECT_EQ(out.find("SetCaptureDevice") != std::string::npos, c.listed) << c.configured;
    EXPECT_EQ(sound_capture_device.Get(), c.configured);
    EXPECT_EQ(out.find("used_audio_capture"), std::string::npos) << c.configured;
    testsupport::CaptureStreams quiet;
    gui.reset();
  }
}

TEST_F(InterfaceBuildTest, WithoutLevelsTheProgramEndsBeforeBuildingAnything) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  std::filesystem::remove_all(data.File("levels"));
  std::filesystem::create_directory(data.File("levels"));
  EXPECT_EXIT(
      {
        GlobLevels()->LoadList();
        GUTest never;
      },
      ::testing::ExitedWithCode(1), "fatal error: no levels found\n");
}

}  // namespace interface_build_test

// Plays every shipped level with every shipped music visualizer: the real data folder, the real Lua
// state, the world holder's steps and drawing passes and the audio hooks, under Xvfb and OpenAL Soft's
// null driver. No script may fail and no hook may be missing.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "audio/audio.h"
#include "audio/soundbuffers.h"
#include "glhelper/config/settings.h"
#include "glhelper/config/vfs.h"
#include "render/drawer3d.h"
#include "scripting/corelua.h"
#include "scripting/scripthooks.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "world/levellists.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace levels_play_test {

constexpr int kSteps = 240;
constexpr double kStep = 0.014285;
constexpr int kLevels = 3;
constexpr int kVisualizers = 4;

// The lines that report a failure; the error stream also carries the GL checks' and shader builds'
// success lines.
std::string FailureLines(const std::string& text) {
  std::string lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    for (const char* mark : {"Error ", ": error", "error loading", "failed", "not found", "missing"}) {
      if (line.find(mark) == std::string::npos) continue;
      lines += line + "\n";
      break;
    }
    start = end + 1;
  }
  return lines;
}

class ShippedLevelPlay : public testsupport::DisplayTest,
                         public ::testing::WithParamInterface<std::tuple<int, int>> {
 protected:
  static void SetUpTestSuite() {
    DisplayTest::SetUpTestSuite();
    testsupport::CaptureStreams quiet;
    GetAudioManager();
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
    GlobLevels()->LoadList();
    GlobMusicVisualizers()->LoadList();
  }
  static void TearDownTestSuite() {
    {
      testsupport::CaptureStreams quiet;
      GlobWorldHolder()->SetWorld("", nullptr);
      DeleteSoundBuffers();
    }
    DisplayTest::TearDownTestSuite();
  }

  void SetUp() override {
    DisplayTest::SetUp();
    visual_max_scene_stars.Set(3000);
  }
  void TearDown() override {
    visual_max_scene_stars.ResetToDefault();
    game_arena.ResetToDefault();
    game_music_visualizer.ResetToDefault();
  }
};

TEST_P(ShippedLevelPlay, RunsWithoutAScriptErrorOrAMissingHook) {
  ASSERT_EQ(GlobLevels()->names.size(), static_cast<size_t>(kLevels));
  ASSERT_EQ(GlobMusicVisualizers()->names.size(), static_cast<size_t>(kVisualizers));
  game_arena.Set(std::get<0>(GetParam()));
  game_music_visualizer.Set(std::get<1>(GetParam()));
  WorldHolder* holder = GlobWorldHolder();
  Drawer3D view;
  view.viewport_width = kWidth;
  view.viewport_height = kHeight;
  testsupport::CaptureStreams cap;
  holder->SetWorld("", nullptr);
  holder->ForceReenterLevel();
  LuaMachine* lua = GetCoreLua();
  for (int i = 0; i < kSteps; ++i) {
    view.step_clock += static_cast<int64_t>(kStep * 1e6);
    holder->Update(&view, kStep);
    if (i % 4 != 0) continue;
    CallOnAudioFrame(*lua, 4 * kStep);
    CallDrawAudioOntoBackground(*lua, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    holder->DrawDepth3D(&view);
    holder->Draw3D(&view);
    holder->DrawHUD(&view, false);
  }
  const std::string out = cap.Out();
  const std::string err = cap.Err();
  EXPECT_EQ(FailureLines(out), "");
  EXPECT_EQ(FailureLines(err), "");
  EXPECT_NE(out.find("entering level"), std::string::npos) << out;
  EXPECT_GT(GetWorld()->objects->Count(), 5u) << "the script placed its objects";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedLevelPlay,
                         ::testing::Combine(::testing::Range(0, kLevels), ::testing::Range(0, kVisualizers)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& p) {
                           return "Level" + std::to_string(std::get<0>(p.param)) + "Visualizer" +
                                  std::to_string(std::get<1>(p.param));
                         });

}  // namespace levels_play_test

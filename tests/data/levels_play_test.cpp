// Plays every shipped level with every shipped music visualizer: the real data folder, the real Lua
// state, the world holder's steps and drawing passes and the audio hooks, under Xvfb and OpenAL Soft's
// null driver. No script may fail and no hook may be missing. And every shipped level lets a new player
// start: no enemy within 30 units of where the player enters, and an idle player at the default
// difficulty lives through the first 20 seconds of play.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/soundbuffers.h"
#include "glhelper/config/vfs.h"
#include "render/drawer3d.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scripthooks.h"
#include "settings/settings.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "world/gameobjectfactory.h"
#include "world/levellists.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace levels_play_test {

constexpr int kSteps = 240;
// Twenty seconds of play and a little more.
constexpr int kIdleSteps = 1430;
constexpr double kStep = 0.014285;
constexpr int kLevels = 3;
constexpr int kVisualizers = 4;

// The lines that report a failure; the error stream also carries the GL checks' and shader builds'
// success lines.
static std::string FailureLines(const std::string& text) {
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

class ShippedLevels : public testsupport::DisplayTest {
 protected:
  static void SetUpTestSuite() {
    DisplayTest::SetUpTestSuite();
    testsupport::CaptureStreams quiet;
    GetAudioManager();
    // As main does before any level: the classes inherit their parents' members, "pos" among them.
    GlobGameObjectFactory()->PropagateInheritance();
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

class LevelsPlay : public ShippedLevels, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(LevelsPlay, RunsWithoutAScriptErrorOrAMissingHook) {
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
    holder->Update(view.step_clock, kStep);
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

INSTANTIATE_TEST_SUITE_P(Data, LevelsPlay,
                         ::testing::Combine(::testing::Range(0, kLevels), ::testing::Range(0, kVisualizers)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& p) {
                           return "Level" + std::to_string(std::get<0>(p.param)) + "Visualizer" +
                                  std::to_string(std::get<1>(p.param));
                         });

class ShippedLevelStart : public ShippedLevels, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedLevelStart, NoEnemyWithinThirtyUnitsAndAnIdlePlayerLivesTwentySeconds) {
  game_arena.Set(GetParam());
  game_difficulty.ResetToDefault();
  visual_max_scene_stars.ResetToDefault();
  WorldHolder* holder = GlobWorldHolder();
  Drawer3D view;
  // Where each enemy stands when the game starts, and how low the idle player's health falls.
  std::vector<std::pair<std::string, double>> enemies;
  float lowest = 1;
  bool started = false;
  int steps = 0, idle = 0;
  {
    testsupport::CaptureStreams quiet;
    holder->SetWorld("", nullptr);
    holder->ForceReenterLevel();
    // The world places the level's objects once the arena is built, at the latest at its step 800.
    for (; steps < 900 && !GetWorld()->started; ++steps) holder->Update(view.step_clock, kStep);
    started = GetWorld()->started;
    const math3::Vec3<double> start = GetWorld()->player->flight_view.current.position;
    for (const auto& entry : GetWorld()->objects->objects) {
      GameObject& object = *entry.second;
      if (object.faction < 0)
        enemies.emplace_back(object.GetClassName(), (math3::Vec3<double>(object.pos) - start).Length());
    }
    for (; idle < kIdleSteps && GetWorld()->player->alive; ++idle) {
      holder->Update(view.step_clock, kStep);
      lowest = std::min(lowest, GetWorld()->player->health);
    }
  }
  ASSERT_TRUE(started) << "the game did not start in " << steps << " steps";
  EXPECT_FALSE(enemies.empty());
  for (const auto& [name, distance] : enemies)
    EXPECT_GE(distance, 30.0) << name << " is too close to the start";
  EXPECT_EQ(idle, kIdleSteps) << "the idle player died after " << idle * kStep << " s";
  EXPECT_GT(lowest, 0.0001f);
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedLevelStart, ::testing::Range(0, kLevels),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return "Level" + std::to_string(p.param);
                         });

}  // namespace levels_play_test

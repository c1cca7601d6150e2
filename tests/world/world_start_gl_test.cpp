// A level whose arena grows in the background starts only after the world finishes the build at
// its step 800, however early the points are all there.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/world/step_fixture.h"

namespace {

constexpr int kStars = 2000;

class WorldStartGlBackground : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    visual_max_scene_stars.Set(kStars);
  }
  void TearDown() override { visual_max_scene_stars.ResetToDefault(); }
};

TEST_F(WorldStartGlBackground, StartsInTheStepAfterTheBuildIsFinished) {
  worldtest::StepScript script;
  ASSERT_TRUE(script.ok);
  testsupport::CaptureStreams cap;
  World world;
  const int64_t step_clock = 0;
  // The build runs on its own thread, as in a level, and counts its starts.
  static std::atomic<int> threads;
  threads = 0;
  auto* const saved = start_arena_thread;
  start_arena_thread = [](std::function<void()> body) {
    ++threads;
    return std::thread(std::move(body));
  };
  world.arena.StartAsyncUpdate(0);
  start_arena_thread = saved;
  EXPECT_EQ(threads.load(), 1);
  // Every point is produced and uploaded long before step 800.
  while (world.arena.produced.load() < kStars) std::this_thread::yield();
  world.arena.UploadPoints(kStars);
  ASSERT_EQ(world.arena.uploaded, kStars);

  for (int step = 0; step <= 800; ++step) {
    ASSERT_EQ(world.frame_in_level, step);
    world.Update(step_clock, 0.014285);
    ASSERT_FALSE(world.started) << step;
  }
  EXPECT_TRUE(world.arena.finished);
  EXPECT_EQ(script.Eval("#calls"), "801");  // on_game_frame only
  world.Update(step_clock, 0.014285);
  EXPECT_TRUE(world.started);
  EXPECT_EQ(world.objects->objects.size(), 20u);
  const std::string calls = script.Calls();
  EXPECT_EQ(calls.find("on_game_start"), 801 * std::string("on_game_frame 0.014285 shoot=0 yaw=0\n").size());
  cap.Out();
}

}  // namespace

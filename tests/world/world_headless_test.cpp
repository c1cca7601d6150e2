// The world, its player and its arena are built with no window and no audio device, as "--mkseeds"
// builds them: a process of its own, so that no earlier test has opened either.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio/audio.h"
#include "tests/support/capture.h"
#include "world/world.h"

namespace {

TEST(WorldHeadless, BuildsWithNoWindowAndNoAudioDevice) {
  // What happens once a process runs in a fresh one (the statement's own), so the test runs again alike.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        testsupport::CaptureStreams cap;
        {
          World world;
          EXPECT_FALSE(AudioEnabled());
          EXPECT_EQ(GetAudioManager()->device, nullptr);
          ASSERT_NE(world.player.get(), nullptr);
          EXPECT_TRUE(world.player->alive);
          EXPECT_FALSE(world.arena.buffer.HasName());
          EXPECT_EQ(world.arena.ReadyPointCount(), 0);
          EXPECT_FALSE(world.StartGame());
          world.Reset();
          EXPECT_EQ(world.objects->Add(world.player), 1);
        }
        const std::string out = cap.Out();
        EXPECT_NE(out.find(":Open) Failed to open device\n"), std::string::npos) << out;
        EXPECT_NE(out.find(":World) World::World\n"), std::string::npos) << out;
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

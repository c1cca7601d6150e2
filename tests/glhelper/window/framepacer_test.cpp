// Frame pacing on a fake clock: without working vertical sync frames end at most once per refresh
// period; a driver that waits for the retrace, or an arbitrary frame rate, is left alone.
#include "glhelper/window/framepacer.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kPeriod = 16667;  // 60 Hz

struct Case {
  const char* name;
  bool vsync_wanted;
  int64_t draw_us;
  int64_t swap_us;
  int max_frames;
  int min_frames;
};

// Frames that end within one simulated second.
int FramesInASecond(const Case& c) {
  FramePacer pacer;
  int64_t now = 0;
  int frames = 0;
  while (true) {
    now += c.draw_us + c.swap_us;
    if (now > 1000000) return frames;
    ++frames;
    now += pacer.WaitAfterSwap(now, c.swap_us, kPeriod, c.vsync_wanted);
  }
}

TEST(FramePacer, CapsFramesAtTheRefreshRateOnlyWhereTheDriverDoesNot) {
  const Case cases[] = {
      {"swaps that return at once are capped", true, 2000, 100, 61, 59},
      {"an arbitrary frame rate is not", false, 2000, 100, 500, 470},
      {"swaps held for the retrace wait for nothing more", true, 2000, 14000, 63, 62},
      {"frames slower than the refresh wait for nothing", true, 30000, 100, 34, 33},
  };
  for (const Case& c : cases) {
    const int frames = FramesInASecond(c);
    EXPECT_LE(frames, c.max_frames) << c.name;
    EXPECT_GE(frames, c.min_frames) << c.name;
  }
}

TEST(FramePacer, ALateFrameShortensTheNextWaitAndALongStallStartsAfresh) {
  FramePacer pacer;
  EXPECT_EQ(pacer.WaitAfterSwap(1000, 100, kPeriod, true), 0);
  EXPECT_EQ(pacer.WaitAfterSwap(3000, 100, kPeriod, true), 1000 + kPeriod - 3000);
  // The next frame may end one period after the last deadline; this one ends 5 ms past it.
  const int64_t deadline = 1000 + 2 * kPeriod;
  EXPECT_EQ(pacer.WaitAfterSwap(deadline + 5000, 100, kPeriod, true), 0);
  EXPECT_EQ(pacer.WaitAfterSwap(deadline + 6000, 100, kPeriod, true), kPeriod - 6000);
  // A stall of a second: no burst of frames to catch up.
  const int64_t late = deadline + 1000000;
  EXPECT_EQ(pacer.WaitAfterSwap(late, 100, kPeriod, true), 0);
  EXPECT_EQ(pacer.WaitAfterSwap(late + 1000, 100, kPeriod, true), kPeriod - 1000);
}

TEST(FramePacer, AnUnknownPeriodWaitsForNothing) {
  FramePacer pacer;
  EXPECT_EQ(pacer.WaitAfterSwap(1000, 100, 0, true), 0);
  EXPECT_EQ(pacer.WaitAfterSwap(1100, 100, 0, true), 0);
}

}  // namespace

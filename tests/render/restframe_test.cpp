// The budget of pictures that move by themselves while the game rests, and the copies of what was drawn.
#include "render/restframe.h"

#include <gtest/gtest.h>

#include <vector>

#include "glhelper/config/data.h"
#include "tests/support/display_harness.h"

namespace {

TEST(RestFrameBudget, AMovingPictureWaitsUntilItsCostIsTheShareOfTheWallTime) {
  RestBudget budget(0.2);
  EXPECT_TRUE(budget.Allows(0, 0)) << "the first picture at once";
  budget.Spend(1000000, 500000);
  // The next frame finds that the picture took 100 ms of CPU: allowed 500 ms after it began.
  EXPECT_DOUBLE_EQ(budget.SecondsUntilAllowed(1100000), 0) << "the cost is not known yet";
  EXPECT_FALSE(budget.Allows(1100000, 600000));
  EXPECT_DOUBLE_EQ(budget.SecondsUntilAllowed(1100000), 0.4);
  // Work of other threads meanwhile does not count.
  EXPECT_FALSE(budget.Allows(1499999, 3000000));
  EXPECT_TRUE(budget.Allows(1500000, 3000000));
  budget.Spend(1500000, 3000000);
  EXPECT_TRUE(budget.Allows(1500001, 3000000)) << "a picture that cost nothing";
  budget.Spend(2000000, 3000000);
  budget.Reset();
  EXPECT_TRUE(budget.Allows(2000001, 3500000));
}

TEST(RestKey, EveryPartTellsTwoPicturesApart) {
  const RestKey base;
  std::vector<RestKey> changed(11, base);
  changed[0].values = 1;
  changed[1].window_events = 1;
  changed[2].music_frames = 1;
  changed[3].pulse_frames = 1;
  changed[4].arena_revision = 1;
  changed[5].world = &base;
  changed[6].width = 1;
  changed[7].height = 1;
  changed[8].paused = true;
  changed[9].ui_pager = 1;
  changed[10].clip[15] = 1;
  EXPECT_TRUE(base == RestKey());
  for (size_t i = 0; i < changed.size(); ++i) EXPECT_FALSE(changed[i] == base) << i;
}

class FrameCopyTest : public testsupport::DisplayTest {};

TEST_F(FrameCopyTest, PutsBackTheSamePixels) {
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 0.5f, 0);
  glBegin(GL_TRIANGLES);
  glVertex2d(-1, -1);
  glVertex2d(1, -1);
  glVertex2d(0, 1);
  glEnd();
  const std::vector<uint8_t> drawn = ReadPixels(0, 0, kWidth, kHeight);
  RestKey key;
  key.width = kWidth;
  FrameCopy copy(gu::value_revision);
  EXPECT_FALSE(copy.Holds(key));
  copy.Store(0, kWidth, kHeight, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, key);
  ASSERT_TRUE(copy.Holds(key));
  RestKey other = key;
  other.values = 1;
  EXPECT_FALSE(copy.Holds(other));
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  copy.Restore(0);
  EXPECT_EQ(ReadPixels(0, 0, kWidth, kHeight), drawn);
  copy.Clear();
  EXPECT_FALSE(copy.Holds(key));
}

// A picture is kept under the key it was drawn from, the drawing's own value writes included; a drawing
// that moves the rest of its key on (the growing arena uploads its next points) is not kept, as no later
// frame could show it.
TEST_F(FrameCopyTest, KeepsAPictureOnlyUnderTheKeyItWasDrawnFrom) {
  struct Case {
    const char* name;
    uint64_t values_written;
    int points_uploaded;
    bool kept;
  };
  const Case cases[] = {
      {"nothing changes", 0, 0, true},
      {"the drawing writes a value", 1, 0, true},
      {"the drawing uploads points", 0, 10, false},
  };
  const auto window = [] { return FrameTarget{0, kWidth, kHeight, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t revision = 5;
    uint64_t arena = 0;
    int draws = 0;
    FrameCopy copy(revision);
    const auto key = [&] {
      RestKey k;
      k.width = kWidth;
      k.arena_revision = arena;
      return k;
    };
    const auto draw = [&] {
      ++draws;
      revision += c.values_written;
      arena += c.points_uploaded;
      return true;
    };
    RestKey from = key();
    from.values = revision;
    copy.ShowOrDraw(true, key, window, draw);
    EXPECT_EQ(draws, 1);
    RestKey drawn = key();
    drawn.values = revision;
    EXPECT_EQ(copy.Holds(from) || copy.Holds(drawn), c.kept);
    copy.ShowOrDraw(true, key, window, draw);
    EXPECT_EQ(draws, c.kept ? 1 : 2) << "the next frame";
    copy.ShowOrDraw(false, key, window, draw);
    EXPECT_FALSE(copy.Holds(from) || copy.Holds(drawn)) << "not kept: nothing held";
  }
}

// A drawing that answers false (a hook drew into it) is not kept. Over a kept picture again runs after
// the pixels are back, each time, and what it draws shows over them: a false answer lets them go after
// that frame, and the next frame draws.
TEST_F(FrameCopyTest, WhatTheFrameDoesAgainDrawsOverTheKeptPixelsAndDecidesWhetherTheyStay) {
  const auto window = [] { return FrameTarget{0, kWidth, kHeight, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}; };
  const auto key = [] {
    RestKey k;
    k.width = kWidth;
    return k;
  };
  uint64_t revision = 0;
  FrameCopy copy(revision);
  int draws = 0;
  int agains = 0;
  bool keepable = false;
  bool still = true;
  bool again_draws = false;
  const auto draw = [&] {
    ++draws;
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return keepable;
  };
  // Red over the left half when it draws.
  const auto again = [&] {
    ++agains;
    if (again_draws) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, kWidth / 2, kHeight);
      glClearColor(1, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    }
    return still;
  };
  // The frame over a window the main loop cleared.
  const auto frame = [&] {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    copy.ShowOrDraw(true, key, window, draw, again);
  };
  frame();
  frame();
  EXPECT_EQ(draws, 2) << "not kept";
  EXPECT_EQ(agains, 0);

  keepable = true;
  frame();
  const std::vector<uint8_t> drawn = ReadPixels(0, 0, kWidth, kHeight);
  frame();
  EXPECT_EQ(draws, 3);
  EXPECT_EQ(agains, 1);
  EXPECT_EQ(ReadPixels(0, 0, kWidth, kHeight), drawn) << "the kept pixels, again drew nothing";
  still = false;
  again_draws = true;
  frame();
  EXPECT_EQ(draws, 3);
  EXPECT_EQ(agains, 2);
  EXPECT_EQ(ReadPixels(0, 0, 1, 1), (std::vector<uint8_t>{255, 0, 0, 255})) << "again's drawing on top";
  EXPECT_EQ(ReadPixels(kWidth - 1, 0, 1, 1), (std::vector<uint8_t>{0, 255, 0, 255})) << "shown once more";
  frame();
  EXPECT_EQ(draws, 4) << "let go";
  EXPECT_EQ(agains, 2);
  glClearColor(0, 0, 0, 0);
}

}  // namespace

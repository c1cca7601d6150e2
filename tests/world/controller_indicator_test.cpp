// The steering indicator drawn by the controller over the game view.
#include <cmath>
#include <limits>
#include <vector>

#include "settings/settings.h"
#include "tests/support/display_harness.h"
#include "world/controller.h"

namespace {

using testsupport::DisplayTest;

class ControllerIndicator : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    input_mouse_mode.Set(0);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
  }
  void TearDown() override {
    input_mouse_mode.ResetToDefault();
    input_mouse_reverse_x.ResetToDefault();
  }

  // Points the indicator at window pixel (x, y) of the 64 x 64 view: steering runs from -0.5 at the
  // left or top edge to 0.5 at the other.
  void Aim(float x, float y) {
    c.state.yaw = x / kWidth - 0.5f;
    c.state.pitch = y / kHeight - 0.5f;
  }

  // The green channel at (x, y) counted from the top left.
  int Green(int x, int y) {
    const std::vector<uint8_t> px = ReadPixels(x, kHeight - 1 - y, 1, 1);
    return px[1];
  }
  // The brightest pixel of the 3 x 3 block around (x, y): lines fall on either side of a pixel centre.
  std::vector<uint8_t> Around(int x, int y) {
    std::vector<uint8_t> best(4);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const std::vector<uint8_t> px = ReadPixels(x + dx, kHeight - 1 - (y + dy), 1, 1);
        if (px[1] > best[1]) best = px;
      }
    }
    return best;
  }
  std::vector<float> CurrentColor() {
    std::vector<float> color(4);
    glGetFloatv(GL_CURRENT_COLOR, color.data());
    return color;
  }

  Controller c;
  IndicatorView view{false, kWidth, kHeight};
};

TEST_F(ControllerIndicator, ACrossAtThePointerAndALineFromTheCentre) {
  Aim(48, 24);
  c.DrawIndicator(view, true);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE);
  const std::vector<float> color = CurrentColor();
  EXPECT_NEAR(color[0], 0.1f, 1e-6);
  EXPECT_NEAR(color[1], 0.25f, 1e-6);
  EXPECT_EQ(color[2], 0);

  // The four strokes, each 4 pixels out from the pointer, and the 4-pixel gap at its middle.
  const int strokes[][2] = {{52, 28}, {44, 20}, {44, 28}, {52, 20}};
  for (const auto& s : strokes) {
    const std::vector<uint8_t> px = Around(s[0], s[1]);
    EXPECT_NEAR(px[0], 26, 1) << s[0] << "," << s[1];
    EXPECT_NEAR(px[1], 64, 1) << s[0] << "," << s[1];
    EXPECT_EQ(px[2], 0);
  }
  EXPECT_EQ(Green(48, 24), 0);
  EXPECT_NEAR(Around(40, 28)[1], 64, 1);
  // Nothing at the centre itself: the line starts 5 pixels out.
  EXPECT_EQ(Green(32, 32), 0);
}

TEST_F(ControllerIndicator, ReversedSteeringStillPointsAtThePointer) {
  input_mouse_reverse_x.Set(1);
  Aim(48, 16);
  c.state.yaw = -c.state.yaw;
  c.DrawIndicator(view, true);
  EXPECT_NEAR(Around(52, 20)[1], 64, 1);
  EXPECT_EQ(Green(16, 16), 0);
}

TEST_F(ControllerIndicator, NothingIsDrawnUnlessAsked) {
  struct Case {
    const char* name;
    bool paused;
    bool marker;
    int mouse_mode;
    std::vector<float> color;
  } cases[] = {
      {"paused", true, true, 0, {1, 1, 1, 1}},
      {"no marker", false, false, 0, {1, 1, 0, 1}},
      {"relative mouse", false, true, 1, {0, 1, 0, 1}},
  };
  for (const Case& k : cases) {
    SetUp();
    Aim(48, 16);
    input_mouse_mode.Set(k.mouse_mode);
    view.paused = k.paused;
    c.DrawIndicator(view, k.marker);
    EXPECT_EQ(LitPixels(), 0) << k.name;
    EXPECT_EQ(CurrentColor(), k.color) << k.name;
    EXPECT_EQ(glIsEnabled(GL_BLEND), k.paused ? GL_FALSE : GL_TRUE) << k.name;
  }
}

TEST_F(ControllerIndicator, AViewWithoutAreaOrUnusableOutputsDrawNoCross) {
  struct Case {
    const char* name;
    int width, height;
    float yaw;
  } cases[] = {
      {"minimised", 0, 0, 0.25f},
      {"no height", kWidth, 0, 0.25f},
      {"not a number", kWidth, kHeight, std::numeric_limits<float>::quiet_NaN()},
      {"huge", kWidth, kHeight, 1e30f},
  };
  for (const Case& k : cases) {
    SetUp();
    c.state.yaw = k.yaw;
    c.DrawIndicator({false, k.width, k.height}, true);
    EXPECT_EQ(LitPixels(), 0) << k.name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << k.name;
  }
}

}  // namespace

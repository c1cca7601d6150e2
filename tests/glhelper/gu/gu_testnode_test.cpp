#include "glhelper/gu/gu_testnode.h"

#include "tests/glhelper/gu/gu_draw_fixture.h"
#include "tests/support/display_harness.h"  // named: GL tests run without leak checks

namespace {

class GuTestNodeDraw : public testsupport::DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    NewManager();
    node = StrongPtr<gu::TestNode>(new gu::TestNode(*mgr, {10, 10}, {1e20, 1e20}, {1, 1}));
  }
  void TearDown() override {
    node = nullptr;
    DrawFixture::TearDown();
  }
  // Whether the pixel is near the colour, within the blending of a few pixels of gradient.
  static bool Near(const Rgb& got, const Rgb& want) {
    for (int k = 0; k < 3; ++k)
      if (got[k] < want[k] - 24 || got[k] > want[k] + 24) return false;
    return true;
  }

  StrongPtr<gu::TestNode> node;
};

TEST_F(GuTestNodeDraw, TakesItsSizeWithinItsLimitsAndLabelsIt) {
  EXPECT_EQ(node->GetPriority(), V(1, 1));
  EXPECT_EQ(Measure(*node, {200, 50}), V(200, 50));
  EXPECT_EQ(node->drawn_size, V(200, 50));
  EXPECT_EQ(node->SizeLabel(), "200x50");
  EXPECT_EQ(Measure(*node, {4, 12.5}), V(10, 12.5));
  EXPECT_EQ(node->SizeLabel(), "10x12.5");
  // A measuring pass draws nothing.
  for (int x : {0, 5, 9}) EXPECT_EQ(Pixel(x, 5), (Rgb{0, 0, 0}));
}

TEST_F(GuTestNodeDraw, PaintsAGradientFromRedThroughGreenAndYellowToBlue) {
  EXPECT_EQ(DrawAt(*node, {64, 32}), V(64, 32));
  EXPECT_TRUE(Near(Pixel(0, 0), {255, 0, 0}));
  EXPECT_TRUE(Near(Pixel(0, 31), {0, 255, 0}));
  EXPECT_TRUE(Near(Pixel(63, 31), {255, 255, 0}));
  EXPECT_TRUE(Near(Pixel(63, 0), {0, 0, 255}));
  EXPECT_EQ(Pixel(32, 40), (Rgb{0, 0, 0}));
}

// The gradient is nowhere white; the label "64x32" is, in the built-in font's 8 x 14 cells at the origin.
TEST_F(GuTestNodeDraw, LabelsItselfWithItsSizeAndKeepsTheMatrix) {
  DrawAt(*node, {64, 32});
  int white = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 40; ++x) white += Pixel(x, y) == Rgb{255, 255, 255};
  EXPECT_GT(white, 20);
  for (int y = 14; y < 32; ++y) EXPECT_NE(Pixel(20, y), (Rgb{255, 255, 255})) << y;
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(V(m[12], m[13]), V(0, 0));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GuTestNodeDraw, MarksThePointerUntilItLeaves) {
  EXPECT_EQ(node->marker, V(-100, -100));
  EXPECT_TRUE(node->DispatchMouse({32, 45}, 0, Mouse(0), Mouse(0)));
  EXPECT_EQ(node->marker, V(32, 45));
  // Drawn 64 x 32, so the marker's diamond, 5 pixels each way, lies below the rectangle.
  DrawAt(*node, {64, 32});
  EXPECT_NE(Pixel(32, 45), (Rgb{0, 0, 0}));
  EXPECT_NE(Pixel(29, 45), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(32, 51), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(26, 45), (Rgb{0, 0, 0}));
  EXPECT_TRUE(node->DispatchMouse({32, 45}, 1, Mouse(1), Mouse(0)));
  EXPECT_EQ(node->marker, V(-100, -100));
  Clear(0, 0, 0);
  DrawAt(*node, {64, 32});
  EXPECT_EQ(Pixel(32, 45), (Rgb{0, 0, 0}));
}

}  // namespace

// Accelerator segments drawn into a real GL context with the ring program: a ring around the axis,
// dimmed by wear and gone when worn out.
#include <gtest/gtest.h>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "tests/world/draw_fixture.h"
#include "tests/world/test_view.h"
#include "world/acceleratorsegment.h"

namespace {

class AcceleratorSegmentDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    ring->pos = ring->old_pos = {0, 0, 0};
    // Seen along its axis, the ring spans radius 1.5 to 3 times the scale.
    ring->scale = 1.0f;
    // Dim enough that wear shows before the colour saturates.
    ring->brightness = 0.002f;
  }

  worldtest::TestView drawer;
  StrongPtr<AcceleratorSegment> ring = new AcceleratorSegment();
};

TEST_F(AcceleratorSegmentDrawing, RingProgramBuildsWithBothUniforms) {
  ProgramObject* p = GetAccelRingShader();
  ASSERT_TRUE(p->IsOk());
  EXPECT_GE(glGetUniformLocation(p->id, "brightness"), 0);
  EXPECT_GE(glGetUniformLocation(p->id, "t"), 0);
}

TEST_F(AcceleratorSegmentDrawing, ARingAroundTheAxisDimmedByWear) {
  ring->Draw3D(&drawer);
  EXPECT_EQ(CheckGLError("ring", false), static_cast<GLenum>(GL_NO_ERROR));
  const int lit = LitPixels();
  EXPECT_GT(lit, 20);
  // The hole in the middle stays dark (8 units over 64 pixels: radius 1.5 is 12 pixels).
  EXPECT_EQ(LitPixels(kWidth / 2 - 8, kHeight / 2 - 8, 16, 16), 0);
  const std::vector<uint8_t> full = ReadPixels(0, 0, kWidth, kHeight);

  glClear(GL_COLOR_BUFFER_BIT);
  ring->health = 0.1f;
  ring->Draw3D(&drawer);
  const std::vector<uint8_t> worn = ReadPixels(0, 0, kWidth, kHeight);
  long sum_full = 0, sum_worn = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    sum_full += full[i];
    sum_worn += worn[i];
  }
  EXPECT_LT(sum_worn, sum_full);

  glClear(GL_COLOR_BUFFER_BIT);
  ring->health = -0.01f;
  ring->Draw3D(&drawer);
  EXPECT_EQ(LitPixels(), 0);
}

}  // namespace

/*
 * Checks how drawing parameters are handed from a parent node to a child and turned into the
 * OpenGL scissor. The first tests are plain arithmetic on position and clip rectangle, while the
 * rest read back GL state or pixels. A child is prepared by translating a copy of the parent's
 * parameters, clipping it to its size and applying the scissor under a modelview matrix moved by
 * the same offset.
 */
#include "glhelper/gu/gu_drawparams.h"

#include <array>
#include <vector>

#include "tests/support/display_harness.h"

namespace {

using testsupport::DisplayTest;
using V = math3::Vec2<double>;

gu::DrawParams Params(V pos, V size, V low, V high) {
  gu::DrawParams p;
  p.pos = pos;
  p.size = size;
  p.clip_low = low;
  p.clip_high = high;
  return p;
}

TEST(GuDrawParams, TranslateMovesThePositionAndTheClipRectangleOppositeWays) {
  gu::DrawParams p = Params({10, 10}, {50, 50}, {0, 0}, {50, 50});
  p.Translate({5, 7});
  EXPECT_EQ(p.pos, V(15, 17));
  // The clip rectangle is in the node's own coordinates, so moving the node by (5, 7) shifts it
  // back: 0 - 5 = -5 and 50 - 7 = 43.
  EXPECT_EQ(p.clip_low, V(-5, -7));
  EXPECT_EQ(p.clip_high, V(45, 43));
  EXPECT_EQ(p.size, V(50, 50));
}

TEST(GuDrawParams, ClipToSizeIntersectsWithTheNodesArea) {
  struct Case {
    V low, high, size, want_low, want_high;
  };
  // The low corner becomes the larger of itself and 0, the high corner the smaller of itself and
  // the size. Rectangles that do not meet are left inverted, as in the last row with low 300 and
  // high 200.
  const std::vector<Case> cases = {
      {{-1e20, -1e20}, {1e20, 1e20}, {200, 100}, {0, 0}, {200, 100}},
      {{10, -5}, {150, 80}, {200, 100}, {10, 0}, {150, 80}},
      {{300, 300}, {400, 400}, {200, 100}, {300, 300}, {200, 100}},
  };
  for (const Case& c : cases) {
    gu::DrawParams p = Params({}, c.size, c.low, c.high);
    p.ClipToSize();
    EXPECT_EQ(p.clip_low, c.want_low);
    EXPECT_EQ(p.clip_high, c.want_high);
  }
}

// The scissor under a window-like orthographic projection of a w x h viewport, origin top left.
class Scissor : public DisplayTest {
 protected:
  void Ortho(int w, int h) {
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_SCISSOR_TEST);
    // An odd starting box, so that one left over from here cannot pass for a computed result.
    glScissor(1, 2, 3, 4);
  }
  static bool Enabled() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }
  static std::array<GLint, 4> Box() {
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    return box;
  }
};

TEST_F(Scissor, MatchesTheClipRectangleInWindowCoordinates) {
  struct Case {
    const char* name;
    V low, high;
    bool enabled;
    std::array<GLint, 4> box;  // when enabled
  };
  // GL counts rows from the bottom, so "inside" has y = 600 - 70 = 530 and height 70 - 20 = 50.
  // Edges are first limited to the window: 700 to 900 becomes 700 to 800. Swapped corners give the
  // same box as ordered ones. A limit on the right edge alone does not switch the scissor on.
  const std::vector<Case> cases = {
      {"unbounded", {-1e20, -1e20}, {1e20, 1e20}, false, {}},
      {"right_edge_not_examined", {-1e20, -1e20}, {100, 1e20}, false, {}},
      {"open_except_bottom", {-1e20, -1e20}, {1e20, 100}, true, {0, 500, 800, 100}},
      {"inside", {10, 20}, {110, 70}, true, {10, 530, 100, 50}},
      {"beyond_the_window", {700, -50}, {900, 30}, true, {700, 570, 100, 30}},
      {"wholly_outside", {900, 700}, {1000, 800}, true, {800, 0, 0, 0}},
      {"low_beyond_high", {110, 70}, {10, 20}, true, {10, 530, 100, 50}},
      {"empty", {50, 50}, {50, 50}, true, {50, 550, 0, 0}},
  };
  Ortho(800, 600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glDisable(GL_SCISSOR_TEST);
    Params({}, {}, c.low, c.high).ApplyScissor();
    EXPECT_EQ(Enabled(), c.enabled);
    if (c.enabled) {
      EXPECT_EQ(Box(), c.box);
    }
    // A negative width or height passed to glScissor would raise an error here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(Scissor, FollowsTheModelviewTranslation) {
  Ortho(800, 600);
  Params({}, {}, {10, 10}, {110, 60}).ApplyScissor();
  const auto before = Box();
  gu::DrawParams child = Params({}, {}, {10, 10}, {110, 60});
  child.Translate({30, 40});
  EXPECT_EQ(child.clip_low, V(-20, -30));
  // The matrix must move by the same offset as the parameters: -20 + 30 and -30 + 40 lead back to
  // (10, 10), hence the same box.
  glTranslated(30, 40, 0);
  child.ApplyScissor();
  EXPECT_EQ(Box(), before);
}

// Clipping a child and re-applying the parent's rectangle restores the parent's scissor; the root's
// rectangle switches it off again. Only pixels inside the child's rectangle get painted.
TEST_F(Scissor, ReapplyingTheParentsRectangleRestoresItsClipping) {
  Ortho(kWidth, kHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  gu::DrawParams root = Params({}, {kWidth, kHeight}, {-1e20, -1e20}, {1e20, 1e20});
  gu::DrawParams child = root;
  child.Translate({8, 8});
  child.size = {16, 16};
  child.ClipToSize();
  glPushMatrix();
  glTranslated(8, 8, 0);
  child.ApplyScissor();
  glColor3f(1, 1, 1);
  // Reaches beyond the child's 16 x 16 area on all sides, so the scissor alone decides what is
  // painted.
  glRectd(-8, -8, 56, 56);
  // The scissor follows the modelview matrix, so the parent's matrix has to be back before its
  // rectangle is applied.
  glPopMatrix();
  root.ApplyScissor();
  EXPECT_FALSE(Enabled());
  const std::vector<uint8_t> px = ReadPixels(0, 0, kWidth, kHeight);
  int lit = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool on = px[(static_cast<size_t>(y) * kWidth + x) * 4] > 128;
      // Window rows count from the bottom: the child covers x 8..23, top rows 8..23.
      const bool inside = x >= 8 && x < 24 && (kHeight - 1 - y) >= 8 && (kHeight - 1 - y) < 24;
      EXPECT_EQ(on, inside) << x << "," << y;
      lit += on;
    }
  }
  // Holds only if the child fits wholly in the window; the loop alone would also pass with part of
  // it cut off.
  EXPECT_EQ(lit, 16 * 16);
}

}  // namespace

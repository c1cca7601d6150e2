/*
 * Checks the GL matrix, colour and textured quad helpers against state read back from GL. The
 * matrix tests run a pose through a helper and compare the sixteen modelview entries with a table;
 * one chains the inverse view and the pose to reach the identity. The colour test reads the
 * current colour, and the quad test draws into the window and reads pixels. The helpers work on
 * current GL state, so each test first sets the state it relies on.
 */
#include "glhelper/gl/glmath.h"

#include <cmath>
#include <vector>

#include "tests/support/display_harness.h"
#include "utils/rgbe.h"

namespace {

using testsupport::DisplayTest;

class GLMath : public DisplayTest {};

// Entry column * 4 + row, so the translation sits at 12, 13 and 14. The modelview matrix is
// returned whatever matrix mode is set.
std::vector<double> ModelView() {
  std::vector<double> m(16);
  glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
  return m;
}

struct PoseCase {
  const char* name;
  // Orientation as w, x, y, z, then position.
  math3::Pose<float> pose;
  std::vector<double> matrix;  // column order
};

TEST_F(GLMath, MultMatrixPosOriAppliesRotationThenTranslation) {
  // Cosine and sine of 45 degrees: a quaternion holds half the angle, so w = z = h turns by 90.
  const float h = static_cast<float>(std::sqrt(0.5));
  const std::vector<PoseCase> cases = {
      {"identity", {{1, 0, 0, 0}, {0, 0, 0}}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"translation", {{1, 0, 0, 0}, {1, -2, 3.5f}}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -2, 3.5, 1}},
      // Quarter turn about z: the x axis (column 0) maps to y.
      {"quarter_turn_about_z", {{h, 0, 0, h}, {4, 5, 6}}, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}},
      // Length 2 scales the rotation part by 4.
      {"unnormalised", {{2, 0, 0, 0}, {0, 0, 0}}, {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
  };
  glMatrixMode(GL_MODELVIEW);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // MultMatrixPosOri multiplies onto what is there; without the reset each case would pile onto
    // the one before.
    glLoadIdentity();
    MultMatrixPosOri(c.pose);
    const auto m = ModelView();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], c.matrix[i], 1e-6) << i;
  }
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLMath, MultMatrixPosOriMultipliesTheCurrentMatrix) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(10, 0, 0);
  glScaled(2, 2, 2);
  // The pose lands on the right of the current matrix: x becomes 10 + 2 * 1 = 12, y and z 0 + 2 *
  // 1 = 2. Multiplied from the left, x would be 10 + 1 = 11.
  MultMatrixPosOri({{1, 0, 0, 0}, {1, 1, 1}});
  const auto m = ModelView();
  EXPECT_DOUBLE_EQ(m[0], 2);
  EXPECT_DOUBLE_EQ(m[12], 12);
  EXPECT_DOUBLE_EQ(m[13], 2);
  EXPECT_DOUBLE_EQ(m[14], 2);
}

struct ViewCase {
  const char* name;
  math3::Pose<double> pose;
  std::vector<double> matrix;  // column order
};

TEST_F(GLMath, LoadInverseViewMatrixIsTheViewOfACameraAtThePose) {
  const double h = std::sqrt(0.5);
  // The inverse of a turn R at position p has R transposed and the translation -(R transposed *
  // p). For the quarter turn, R transposed takes (4, 5, 6) to (5, -4, 6), hence -5, 4, -6.
  const std::vector<ViewCase> cases = {
      {"identity", {{1, 0, 0, 0}, {0, 0, 0}}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"translation", {{1, 0, 0, 0}, {1, -2, 3.5}}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 2, -3.5, 1}},
      // A camera turned a quarter about z sees the world turned back: its y axis maps to x.
      {"quarter_turn_about_z",
       {{h, 0, 0, h}, {4, 5, 6}},
       {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -5, 4, -6, 1}},
  };
  glMatrixMode(GL_MODELVIEW);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    glLoadIdentity();
    // A leftover that must vanish: a helper that multiplied instead of loading would leave 7, 8, 9
    // in the identity case.
    glTranslated(7, 8, 9);
    LoadInverseViewMatrix(c.pose);
    const auto m = ModelView();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], c.matrix[i], 1e-12) << i;
  }
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLMath, InverseViewMatrixUndoesThePoseTransform) {
  // A unit quaternion of no special angle: (0.5, 0.1, -0.7, 0.5) normalised.
  const double n = std::sqrt(0.25 + 0.01 + 0.49 + 0.25);
  // The squares add up to 1.00, so n is 1 but for rounding.
  const math3::Pose<double> pose{{0.5 / n, 0.1 / n, -0.7 / n, 0.5 / n}, {3, -1, 2}};
  const math3::Pose<float> same{
      math3::Quaternion<float>(static_cast<float>(pose.orientation.w), static_cast<float>(pose.orientation.x),
                               static_cast<float>(pose.orientation.y),
                               static_cast<float>(pose.orientation.z)),
      math3::Vec3<float>(pose.position)};
  glMatrixMode(GL_MODELVIEW);
  // Loading replaces the matrix, so no identity is needed first. The product is inverse view times
  // pose, which cancels only if both helpers read the quaternion alike.
  LoadInverseViewMatrix(pose);
  MultMatrixPosOri(same);
  const auto m = ModelView();
  const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], identity[i], 1e-6) << i;
}

TEST_F(GLMath, GLColorRGBESetsThePackedBytes) {
  const std::vector<math3::Color<float>> colors = {{1, 1, 1}, {0.25f, 0.5f, 1}, {6, 12, 60}, {0, 0, 0}};
  for (const auto& c : colors) {
    const uint32_t packed = PackColorRGBE(c);
    for (int form = 0; form < 2; ++form) {
      // Half of 255 is 127.5, which no byte can give, so a component the call leaves unset fails
      // the comparison.
      glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
      if (form == 0) {
        GLColorRGBE(c);
      } else {
        GLColorRGBE(c.r, c.g, c.b);
      }
      GLfloat got[4];
      glGetFloatv(GL_CURRENT_COLOR, got);
      // Component k is compared with bits 8k to 8k + 7: red is the lowest byte, alpha the highest.
      // A byte of 51 must read back as 51 / 255 = 0.2.
      for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(got[k], ((packed >> (8 * k)) & 0xff) / 255.f)
            << "byte " << k << " of " << std::hex << packed;
      }
    }
  }
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A 2 x 2 texture of four colours, one per texel, sampled nearest, fills the window's 64 x 64 pixels
// (origin top left, as the toolkit draws); each quadrant shows the texel its texture coordinates reach.
TEST_F(GLMath, DrawTexturedQuadMapsTheTextureCornersToTheRectangleCorners) {
  // Texel rows from t = 0: red, green, then blue, white.
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // The default minifying filter needs mipmaps; with level 0 alone the texture would be incomplete
  // and not sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  // The default texture environment multiplies texel and current colour, so white leaves the
  // texels as they are.
  glColor3f(1, 1, 1);

  using V = math3::Vec2<double>;
  // Corner p1 gets t1 and p2 gets t2. In flipped_rectangle p1 is the top right, so the red texel
  // shows there and red[1] is 255. Red and green bytes are enough to tell the texels apart: blue
  // gives 0, 0 and white 255, 255.
  struct Case {
    const char* name;
    V p1, p2, t1, t2;
    // Red byte of the top left, top right, bottom left and bottom right quadrants, then green.
    std::vector<int> red, green;
  };
  const std::vector<Case> cases = {
      {"upright", {0, 0}, {64, 64}, {0, 0}, {1, 1}, {255, 0, 0, 255}, {0, 255, 0, 255}},
      {"flipped_texture", {0, 0}, {64, 64}, {1, 1}, {0, 0}, {255, 0, 0, 255}, {255, 0, 255, 0}},
      {"flipped_rectangle", {64, 0}, {0, 64}, {0, 0}, {1, 1}, {0, 255, 255, 0}, {255, 0, 255, 0}},
      {"one_texel", {0, 0}, {64, 64}, {0.75, 0.25}, {0.75, 0.25}, {0, 0, 0, 0}, {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    DrawTexturedQuad(c.p1, c.p2, c.t1, c.t2);
    glEnd();
    // Centres of the quadrants, read with GL's rows counted from the bottom.
    const int at[4][2] = {{16, 47}, {47, 47}, {16, 16}, {47, 16}};
    for (int q = 0; q < 4; ++q) {
      const std::vector<uint8_t> px = ReadPixels(at[q][0], at[q][1], 1, 1);
      EXPECT_EQ(px[0], c.red[q]) << "quadrant " << q;
      EXPECT_EQ(px[1], c.green[q]) << "quadrant " << q;
    }
  }
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &tex);
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

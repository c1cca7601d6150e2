/*
 * Checks 4x4 float inversion through InvertMatrix4, which takes its output first, and the product
 * and indexing of the 3x3 matrix type. Tables of invertible and singular inputs drive the loops,
 * and Multiply confirms an inverse by multiplying it back. Standard output is captured anew for
 * each table case, because a failed inversion must print one line and a successful one nothing.
 */
#include "utils/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/capture.h"

namespace {

using Mat = float[16];

// Entries are row-major: row r, column c sits at r * 4 + c. The output must not be one of the
// inputs, since entries are written while later sums still read both.
void Multiply(const float (&a)[16], const float (&b)[16], float (&out)[16]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = s;
    }
  }
}

struct InvertibleCase {
  const char* name;
  float in[16];
};

// A rigid transform, a scaled and sheared one, and one whose first row has a zero leading entry.
const std::vector<InvertibleCase> kInvertible = {
    {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"rotation_and_translation", {0, -1, 0, 5, 1, 0, 0, -2, 0, 0, 1, 3, 0, 0, 0, 1}},
    {"scale_and_shear", {2, 0.5f, 0, 1, 0, 3, 0.25f, 0, 0, 0, 4, -1, 0.1f, 0, 0, 1}},
    {"zero_leading_entry", {0, 2, 1, 0, 1, 0, 0, 3, 0, 1, 4, 0, 2, 0, 1, 1}},
};

TEST(InvertMatrix4, InvertibleMatricesGiveTheInverseSilently) {
  for (const auto& c : kInvertible) {
    SCOPED_TRACE(c.name);
    testsupport::CaptureStreams cap;
    Mat inv;
    EXPECT_TRUE(InvertMatrix4(inv, c.in));
    Mat product;
    Multiply(c.in, inv, product);
    // Indices 0, 5, 10 and 15 are the diagonal, so the product is compared with the identity.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.f : 0.f, 1e-5) << i;
    EXPECT_EQ(cap.Out(), "");
  }
}

TEST(InvertMatrix4, IdentityIsExactAndInPlaceWorks) {
  Mat m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Mat out;
  ASSERT_TRUE(InvertMatrix4(out, m));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], m[i]) << i;

  // One array serves as input and output. The inverse's bottom row is -1/2, -2/4, -3/8: each entry
  // negated and divided by its column's diagonal.
  Mat a = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1};
  ASSERT_TRUE(InvertMatrix4(a, a));
  const Mat expected = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a[i], expected[i]) << i;
}

struct SingularCase {
  const char* name;
  float in[16];
  bool zeros;  // false: the output is not a number
};

const float kNan = std::numeric_limits<float>::quiet_NaN();

const std::vector<SingularCase> kSingular = {
    {"two_equal_rows", {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 0, 0, 1, 1}, true},
    {"zero_column", {0, 2, 3, 4, 0, 6, 7, 8, 0, 1, 3, 4, 0, 0, 1, 1}, true},
    {"all_zero", {}, true},
    {"not_a_number", {kNan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false},
};

TEST(InvertMatrix4, SingularMatrixLogsAndReportsFailure) {
  for (const auto& c : kSingular) {
    SCOPED_TRACE(c.name);
    testsupport::CaptureStreams cap;
    // Left uninitialised, because a failed call must still fill all sixteen entries.
    Mat out;
    EXPECT_FALSE(InvertMatrix4(out, c.in));
    for (int i = 0; i < 16; ++i) {
      if (c.zeros) {
        EXPECT_EQ(out[i], 0.f) << i;
      } else {
        EXPECT_TRUE(std::isnan(out[i])) << i;
      }
    }
    EXPECT_EQ(cap.Out(), "can't get inverse\n");
    EXPECT_EQ(cap.Err(), "");
  }
}

// Row 0 gives 1 - 3 = -2, and m(1, 2) is element 1 * 3 + 2 = 5, which holds 6.
TEST(Matrix3, MapsColumnVectorsRowByRow) {
  const math3::Matrix3<double> m{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  EXPECT_EQ(m * math3::Vec3d(1, 0, -1), math3::Vec3d(-2, -2, -2));
  EXPECT_EQ(m(1, 2), 6);
}

}  // namespace

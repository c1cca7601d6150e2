/*
 * Checks the conversion of quaternions to 3x3 matrices and the construction of a quaternion that
 * turns one direction onto another. Rotation cases come from a template, so the same table runs
 * for float and double. The tests turn a quaternion into a matrix and apply it to a column vector,
 * or inspect the stored elements and compare two matrices directly.
 */
#include "utils/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using math3::Quaternion;
using math3::QuaternionToMatrix3;
using math3::Vec3;

template <class T>
struct RotCase {
  const char* name;
  // The scalar part comes first, then x, y, z.
  Quaternion<T> q;
  Vec3<T> in;
  Vec3<T> out;
};

template <class T>
std::vector<RotCase<T>> RotCases() {
  // A quaternion holds the cosine and sine of half the angle, so a quarter turn uses cos 45° = sin
  // 45° = sqrt(0.5) for both the scalar and the axis entry.
  const T h = static_cast<T>(std::sqrt(0.5));
  return {
      {"identity", {1, 0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
      {"quarter_turn_about_z", {h, 0, 0, h}, {1, 0, 0}, {0, 1, 0}},
      {"quarter_turn_about_x", {h, h, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"quarter_turn_about_y", {h, 0, h, 0}, {0, 0, 1}, {1, 0, 0}},
      {"half_turn_about_z", {0, 0, 0, 1}, {1, 2, 3}, {-1, -2, 3}},
      // Not normalised: length 2 scales by 4.
      {"length_two_identity", {2, 0, 0, 0}, {1, 2, 3}, {4, 8, 12}},
      {"length_two_half_turn_about_x", {0, 2, 0, 0}, {1, 1, 1}, {4, -4, -4}},
  };
}

template <class T>
class QuaternionToMatrix : public ::testing::Test {};
using Scalars = ::testing::Types<float, double>;
TYPED_TEST_SUITE(QuaternionToMatrix, Scalars);

TYPED_TEST(QuaternionToMatrix, RotatesColumnVectors) {
  using T = TypeParam;
  for (const auto& c : RotCases<T>()) {
    SCOPED_TRACE(c.name);
    const Vec3<T> v = QuaternionToMatrix3(c.q) * c.in;
    EXPECT_NEAR(v.x, c.out.x, 1e-6);
    EXPECT_NEAR(v.y, c.out.y, 1e-6);
    EXPECT_NEAR(v.z, c.out.z, 1e-6);
  }
}

TYPED_TEST(QuaternionToMatrix, IdentityIsExactAndRowsAreStoredFirst) {
  using T = TypeParam;
  const auto m = QuaternionToMatrix3(Quaternion<T>(1, 0, 0, 0));
  // Elements 0, 4 and 8 are the diagonal of the 3x3 matrix.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m.m[i], (i % 4 == 0) ? T(1) : T(0)) << i;

  // Quarter turn about z: row 0 is (0, -1, 0), so element 1 holds -1.
  const T h = static_cast<T>(std::sqrt(0.5));
  const auto r = QuaternionToMatrix3(Quaternion<T>(h, 0, 0, h));
  EXPECT_NEAR(r.m[1], -1, 1e-6);
  EXPECT_NEAR(r.m[3], 1, 1e-6);
  EXPECT_EQ(r(0, 1), r.m[1]);
  EXPECT_EQ(r(1, 0), r.m[3]);
}

// Negating the scalar gives the conjugate with all signs flipped, and q and -q describe the same
// rotation. These components have length 1 (4 * 0.25), so the inverse rotation is the transpose.
TEST(QuaternionInverse, NegatedScalarGivesTheTranspose) {
  const Quaternion<float> q(0.5f, 0.5f, -0.5f, 0.5f), inv(-0.5f, 0.5f, -0.5f, 0.5f);
  const auto m = QuaternionToMatrix3(q), t = QuaternionToMatrix3(inv);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(m(r, c), t(c, r)) << r << "," << c;
  }
}

TEST(QuaternionBetween, TakesOneDirectionOntoTheOther) {
  struct Case {
    math3::Vec3<float> a, b;
  };
  // The lengths differ on purpose, as only direction may matter: (0, 0, 2) must land on (0, 0.707,
  // 0.707). The last pair is almost opposite, where the cross product nearly vanishes and gives a
  // poor rotation axis.
  for (const Case& c : {Case{{0, 0, 1}, {1, 0, 0}}, Case{{0, 0, 2}, {0, 3, 3}},
                        Case{{1, 2, 3}, {-3, 1, 0.5f}}, Case{{1e-10f, 1e-10f, 1}, {0, 0, -1}}}) {
    const math3::Quaternion<float> q = math3::QuaternionBetween(c.a, c.b);
    const math3::Vec3<float> turned = math3::QuaternionToMatrix3(q) * c.a.Normalized();
    const math3::Vec3<float> want = c.b.Normalized();
    EXPECT_NEAR(turned.x, want.x, 1e-4) << c.b.x << " " << c.b.y << " " << c.b.z;
    EXPECT_NEAR(turned.y, want.y, 1e-4) << c.b.x << " " << c.b.y << " " << c.b.z;
    EXPECT_NEAR(turned.z, want.z, 1e-4) << c.b.x << " " << c.b.y << " " << c.b.z;
  }
}

}  // namespace

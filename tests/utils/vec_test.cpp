/*
 * Tests the vector templates in float and double: arithmetic, conversion, normalising and
 * printing. The arithmetic runs once per scalar type through a typed suite, while the normalising
 * tests treat the types apart because rounding matters there. Normalized and SafeNormalized are
 * compared on the same inputs, since they differ in precision and in what they do with a zero
 * vector.
 */
#include "utils/vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

using math3::Vec2;
using math3::Vec3;

template <class T>
class VecArithmetic : public ::testing::Test {};
using Scalars = ::testing::Types<float, double>;
TYPED_TEST_SUITE(VecArithmetic, Scalars);

TYPED_TEST(VecArithmetic, ComponentWiseProductsAndCompoundForms) {
  using T = TypeParam;
  // All inputs and results are exact in binary, so exact comparison works for float too. The first
  // component of the cross product is 2*2 - 3*0.5 = 2.5.
  const Vec3<T> a(1, 2, 3), b(-4, 0.5, 2);
  EXPECT_EQ(a + b, Vec3<T>(-3, 2.5, 5));
  EXPECT_EQ(a - b, Vec3<T>(5, 1.5, 1));
  EXPECT_EQ(-a, Vec3<T>(-1, -2, -3));
  EXPECT_EQ(a * T(2), Vec3<T>(2, 4, 6));
  EXPECT_EQ(T(2) * a, a * T(2));
  EXPECT_EQ(a / T(4), Vec3<T>(0.25, 0.5, 0.75));
  EXPECT_EQ(Dot(a, b), T(3));
  EXPECT_EQ(Cross(a, b), Vec3<T>(2.5, -14, 8.5));
  EXPECT_EQ(Dot(Cross(a, b), a), T(0));

  Vec3<T> c = a;
  c += b;
  c -= a;
  c *= T(2);
  // Adding b and taking a away again leaves b, so every compound form must have worked for c to
  // equal twice b.
  EXPECT_EQ(c, b * T(2));
  EXPECT_NE(a, b);

  const Vec2<T> p(1, 2), q(3, -1);
  EXPECT_EQ(p + q, Vec2<T>(4, 1));
  EXPECT_EQ(p - q, Vec2<T>(-2, 3));
  EXPECT_EQ(-p, Vec2<T>(-1, -2));
  EXPECT_EQ(p * T(3), Vec2<T>(3, 6));
  EXPECT_EQ(p / T(2), Vec2<T>(0.5, 1));
  Vec2<T> r = p;
  r += q;
  r -= p;
  r *= T(2);
  EXPECT_EQ(r, q * T(2));
}

TYPED_TEST(VecArithmetic, DefaultIsZeroAndConversionKeepsComponents) {
  using T = TypeParam;
  EXPECT_EQ(Vec3<T>(), Vec3<T>(0, 0, 0));
  EXPECT_EQ(Vec2<T>(), Vec2<T>(0, 0));
  EXPECT_EQ(Vec3<T>(Vec3<int>(1, -2, 3)), Vec3<T>(1, -2, 3));
  EXPECT_EQ(Vec2<T>(Vec2<int>(4, 5)), Vec2<T>(4, 5));
}

struct NormCase {
  const char* name;
  Vec3<float> in;
  float length;
  Vec3<float> normalized;
  Vec3<float> safe;
};

// (2, 1, 1) tells the precisions apart: 1/sqrt(6) rounds to 0.408248305f when taken in double, to
// 0.408248276f in single precision.
const std::vector<NormCase> kNormCases = {
    {"axis", {0, 0, 2}, 2, {0, 0, 1}, {0, 0, 1}},
    {"three_four_five", {3, 4, 0}, 5, {0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}},
    {"precision",
     {2, 1, 1},
     std::sqrt(6.f),
     Vec3<float>(2, 1, 1) * 0.408248305f,
     Vec3<float>(2, 1, 1) * 0.408248276f},
};

TEST(VecNormalise, LengthNormalizedAndSafeNormalized) {
  for (const auto& c : kNormCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(c.in.Length(), c.length);
    const Vec3<float> n = c.in.Normalized(), s = c.in.SafeNormalized();
    // Exact comparison on purpose: the two roundings of 1/sqrt(6) are neighbouring floats, which
    // EXPECT_FLOAT_EQ with its four-ULP tolerance would accept as equal.
    EXPECT_EQ(n.x, c.normalized.x);
    EXPECT_EQ(n.y, c.normalized.y);
    EXPECT_EQ(n.z, c.normalized.z);
    EXPECT_FLOAT_EQ(s.x, c.safe.x);
    EXPECT_FLOAT_EQ(s.y, c.safe.y);
    EXPECT_FLOAT_EQ(s.z, c.safe.z);
  }
  // The y component of the input is 1, so the result is the scale factor itself and an exact check
  // pins the single-precision rounding that the loop above lets vary.
  const Vec3<float> p = Vec3<float>(2, 1, 1).SafeNormalized();
  EXPECT_EQ(p.y, 0.408248276f);
}

// Only SafeNormalized handles zero length, by returning the zero vector; Normalized yields
// non-finite components, so its callers must rule that input out.
TEST(VecNormalise, ZeroVector) {
  const Vec3<float> zero;
  EXPECT_EQ(zero.SafeNormalized(), zero);
  const Vec3<float> n = zero.Normalized();
  EXPECT_FALSE(std::isfinite(n.x));
  EXPECT_FALSE(std::isfinite(n.y));
  EXPECT_FALSE(std::isfinite(n.z));
}

TEST(VecNormalise, DoubleVariant) {
  const Vec3<double> v(1, 2, 2);
  EXPECT_EQ(v.Length(), 3.0);
  EXPECT_DOUBLE_EQ(v.Normalized().y, 2.0 / 3.0);
  // The bound is much wider than for Normalized, so SafeNormalized is not held to full double
  // precision here.
  EXPECT_NEAR(v.SafeNormalized().z, 2.0 / 3.0, 1e-10);
}

TEST(VecPrint, TwoLinesWithTabsAfterCommas) {
  std::ostringstream os;
  os << Vec3<double>(1, 2.5, -3);
  EXPECT_EQ(os.str(), "vector:\n[1,\t2.5,\t-3]\n");

  // The stream's own precision applies to each component: three significant digits turn 1.23456
  // into 1.23.
  std::ostringstream precise;
  precise.precision(3);
  precise << Vec3<double>(1.23456, 0, 1e-7);
  EXPECT_EQ(precise.str(), "vector:\n[1.23,\t0,\t1e-07]\n");
}

}  // namespace

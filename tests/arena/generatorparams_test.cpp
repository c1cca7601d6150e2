/*
 * Checks the point map, its bounding box, the acceptance test and the randomizers against results
 * known beforehand. Single steps are compared with values worked out by hand, long orbits and
 * random draws with plain rewrites of the same arithmetic, and the acceptance test with maps whose
 * clouds are known from theory. PlainMap builds the hand-made maps from a few coefficients, and
 * Decoupled builds on it. Most comparisons allow no tolerance, so a reordered multiplication or an
 * extra random draw is enough to fail a test.
 */
#include "arena/generatorparams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/capture.h"

namespace {

using math3::Vec3d;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The largest 32-bit draw, so g() / kMaxDraw runs from 0 to 1 with both ends included.
constexpr double kMaxDraw = 4294967295.0;

// Coefficient indices of the terms of one output coordinate.
enum Term { kXX, kXY, kXZ, kX, kYY, kYZ, kY, kZZ, kZ, kOne };

GeneratorParams Defaults() {
  GeneratorParams p;
  p.SetDefaults();
  return p;
}

// A map with plain next-point steps whose coefficients are all zero but those given.
GeneratorParams PlainMap(const Vec3d& start, const std::vector<std::pair<int, double>>& terms) {
  // Indices 0 to 9 feed x, 10 to 19 feed y and 20 to 29 feed z, so {10 + kZZ, 1} sets coefficient
  // 17 and adds z * z to the new y.
  GeneratorParams p = Defaults();
  p.normalized_steps = 0;
  for (double& c : p.coefficients) c = 0;
  for (const auto& t : terms) p.coefficients[t.first] = t.second;
  p.start_point = p.point = start;
  return p;
}

// Compares with ==: no rounding difference passes, but 0 equals -0, and a NaN fails even against
// itself.
void ExpectBitEqual(const Vec3d& a, const Vec3d& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

TEST(GeneratorParams, DefaultsRestartAndBoxReset) {
  GeneratorParams p = Defaults();
  // Written as products so that the rounding matches the code under test; the decimal value of y
  // is checked separately with a tolerance.
  ExpectBitEqual(p.start_point, Vec3d(2 * 0.1247645764576, 3 * 0.1247645764576, 4 * 0.1247645764576));
  ExpectBitEqual(p.point, p.start_point);
  EXPECT_NEAR(p.point.y, 0.3742937293728, 1e-15);
  EXPECT_EQ(p.coefficients[0], -6.07292);
  EXPECT_EQ(p.coefficients[6], -18.3185);
  EXPECT_EQ(p.coefficients[19], -19.2204);
  EXPECT_EQ(p.coefficients[26], 0);
  EXPECT_EQ(p.coefficients[29], 10.9725);
  EXPECT_EQ(p.map_index, 0);
  EXPECT_EQ(p.step_length, 2.50472);
  EXPECT_EQ(p.normalized_steps, 1);
  EXPECT_EQ(p.mirror_x, 0);
  // The reset box is inside out, with its minimum far above its maximum, so the first ordinary
  // point replaces both corners.
  ExpectBitEqual(p.box_min, Vec3d(1e50, 1e50, 1e50));
  ExpectBitEqual(p.box_max, Vec3d(-1e50, -1e50, -1e50));

  for (int i = 0; i < 10; ++i) p.Step();
  EXPECT_NE(p.point, p.start_point);
  EXPECT_LT(p.box_min.x, 1e50);
  p.Restart();
  ExpectBitEqual(p.point, p.start_point);
  p.ResetBox();
  ExpectBitEqual(p.box_min, Vec3d(1e50, 1e50, 1e50));
  ExpectBitEqual(p.box_max, Vec3d(-1e50, -1e50, -1e50));
}

struct StepCase {
  const char* name;
  GeneratorParams params;
  Vec3d point;  // after one step
  Vec3d box_min;
  Vec3d box_max;
};

std::vector<StepCase> StepCases() {
  std::vector<StepCase> cases;
  // x' = 2xy + 1, y' = z^2 - y, z' = 3xz: from (1, 2, 3).
  GeneratorParams plain =
      PlainMap({1, 2, 3}, {{kXY, 2}, {kOne, 1}, {10 + kZZ, 1}, {10 + kY, -1}, {20 + kXZ, 3}});
  // By hand: 2 * 1 * 2 + 1 = 5, 3 * 3 - 2 = 7 and 3 * 1 * 3 = 9. From a reset box, that single
  // point becomes both corners.
  plain.ResetBox();
  cases.push_back({"plain", plain, {5, 7, 9}, {5, 7, 9}, {5, 7, 9}});
  // The same map as a direction (5, 7, 9) / sqrt(155), moved 2 along it.
  GeneratorParams dir = plain;
  dir.normalized_steps = 1;
  dir.step_length = 2;
  // 155 is 25 + 49 + 81. The quotient is formed before it is multiplied by the direction, because
  // the exact comparison depends on that rounding order.
  const double k = 2 / std::sqrt(155.0);
  const Vec3d moved(5 * k + 1, 7 * k + 2, 9 * k + 3);
  // Chosen so that one step moves just two sides: the new point is about (1.80, 3.12, 4.45), which
  // raises the x maximum from 1 and lowers the z minimum from 10.
  dir.box_min = {0, 0, 10};
  dir.box_max = {1, 10, 20};
  cases.push_back({"direction", dir, moved, {0, 0, moved.z}, {moved.x, 10, 20}});
  // A zero or NaN direction leaves point and box as they were.
  GeneratorParams zero = PlainMap({1, 2, 3}, {});
  zero.normalized_steps = 1;
  zero.ResetBox();
  cases.push_back({"zero_direction", zero, {1, 2, 3}, {1e50, 1e50, 1e50}, {-1e50, -1e50, -1e50}});
  GeneratorParams nan_dir = zero;
  // The NaN in x makes the length NaN, which must be treated like a length of 0.
  nan_dir.coefficients[kOne] = kNaN;
  cases.push_back({"nan_direction", nan_dir, {1, 2, 3}, {1e50, 1e50, 1e50}, {-1e50, -1e50, -1e50}});
  return cases;
}

TEST(GeneratorParams, StepMovesThePointAndExtendsTheBox) {
  for (StepCase& c : StepCases()) {
    SCOPED_TRACE(c.name);
    c.params.Step();
    ExpectBitEqual(c.params.point, c.point);
    ExpectBitEqual(c.params.box_min, c.box_min);
    ExpectBitEqual(c.params.box_max, c.box_max);
    EXPECT_EQ(c.params.map_index, 0);
  }
}

// Pins how the box update treats NaN: the minimum takes it over while the maximum keeps its old
// value. The y and z coordinates, 4 and 5, extend the maximum as usual.
TEST(GeneratorParams, NaNCoordinateLandsInTheBoxMinimumOnly) {
  GeneratorParams p = PlainMap({1, 2, 3}, {{kOne, kNaN}, {10 + kOne, 4}, {20 + kOne, 5}});
  p.box_min = {0, 0, 0};
  p.box_max = {1, 1, 1};
  p.Step();
  EXPECT_TRUE(std::isnan(p.box_min.x));
  EXPECT_EQ(p.box_max.x, 1);
  EXPECT_EQ(p.box_max.y, 4);
  EXPECT_EQ(p.box_max.z, 5);
}

// The map written out term by term: each product (v_j * coefficient) * v_i added in table order to a sum
// that starts at 0, then the step along the direction, x first.
Vec3d LiteralStep(const GeneratorParams& p, const Vec3d& pt) {
  const double x = pt.x, y = pt.y, z = pt.z;
  Vec3d o;
  double* out[3] = {&o.x, &o.y, &o.z};
  for (int c = 0; c < 3; ++c) {
    const double* k = p.coefficients + 10 * c;
    double s = 0;
    // The brackets matter: floating-point products round differently when regrouped, and the orbit
    // test compares bits.
    s += (x * k[0]) * x;
    s += (y * k[1]) * x;
    s += (z * k[2]) * x;
    s += (1 * k[3]) * x;
    s += (y * k[4]) * y;
    s += (z * k[5]) * y;
    s += (1 * k[6]) * y;
    s += (z * k[7]) * z;
    s += (1 * k[8]) * z;
    s += (1 * k[9]) * 1;
    *out[c] = s;
  }
  if (p.normalized_steps == 0) return o;
  const double length = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
  // Written as a negated test so that a NaN length, for which every comparison is false, also
  // returns the old point.
  if (!(length > 0)) return pt;
  return {o.x * (p.step_length / length) + x, o.y * (p.step_length / length) + y,
          o.z * (p.step_length / length) + z};
}

// The orbit is chaotic, so any change in the order of operations shows within a few thousand steps.
TEST(GeneratorParams, OrbitFollowsTheMapBitForBit) {
  // An editor map with plain steps that the acceptance test takes.
  MT19937 g(30746);
  GeneratorParams plain = Defaults();
  plain.Randomize(g);
  // Guards the choice of seed: if the draws changed and gave direction steps, the loop below would
  // no longer cover plain ones.
  ASSERT_EQ(plain.normalized_steps, 0);
  for (GeneratorParams p : {Defaults(), plain}) {
    Vec3d expected = p.point;
    for (int i = 0; i < 5000; ++i) {
      // Runs on its own previous result and takes just the coefficients and step settings from p,
      // so the two orbits are independent. The assertion stops at the first step that differs,
      // since later ones would differ as well.
      expected = LiteralStep(p, expected);
      p.Step();
      ASSERT_EQ(std::memcmp(&p.point, &expected, sizeof expected), 0) << "step " << i;
    }
    EXPECT_TRUE(IsFinitePoint(p.point));
  }
}

struct NormalizedCase {
  const char* name;
  Vec3d point, lo, hi;
  Vec3d normalized;
};

TEST(GeneratorParams, NormalizedPointIsThePlaceInTheBoxAndNeverNaN) {
  // The place is measured from the upper corner: x = 2.5 in 0 to 10 gives (10 - 2.5) / 10 = 0.75,
  // and a point on the maximum gives 0. In a reset box, -1e50 / -2e50 gives 0.5.
  const std::vector<NormalizedCase> cases = {
      {"inside", {2.5, 0, 10}, {0, 0, 0}, {10, 4, 10}, {0.75, 1, 0}},
      {"reset_box", {0, 0, 0}, {1e50, 1e50, 1e50}, {-1e50, -1e50, -1e50}, {0.5, 0.5, 0.5}},
      // A box of no extent on an axis (a flat or point-like cloud): that axis counts as 0.
      {"flat_y", {1, 2, 3}, {0, 2, 0}, {4, 2, 4}, {0.75, 0, 0.25}},
      {"point_box", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
      {"outside_flat", {5, 5, 5}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GeneratorParams p = Defaults();
    p.point = c.point;
    p.box_min = c.lo;
    p.box_max = c.hi;
    const Vec3d n = p.NormalizedPoint();
    EXPECT_DOUBLE_EQ(n.x, c.normalized.x);
    EXPECT_DOUBLE_EQ(n.y, c.normalized.y);
    EXPECT_DOUBLE_EQ(n.z, c.normalized.z);
  }
}

TEST(GeneratorParams, SmallestExtentIsCapped) {
  struct Case {
    Vec3d lo, hi;
    double extent;
  };
  // The extents 3, 2 and 5 give 2, and 2e60 is cut to 1e50. The cap works upwards only: a reset
  // box keeps its negative extent of -2e50.
  const std::vector<Case> cases = {
      {{0, 0, 0}, {3, 2, 5}, 2},
      {{-1e60, -1e60, -1e60}, {1e60, 1e60, 1e60}, 1e50},
      {{1e50, 1e50, 1e50}, {-1e50, -1e50, -1e50}, -2e50},
  };
  for (const auto& c : cases) {
    GeneratorParams p = Defaults();
    p.box_min = c.lo;
    p.box_max = c.hi;
    EXPECT_EQ(p.SmallestExtent(), c.extent);
  }
}

TEST(GeneratorParams, IsFinitePointBounds) {
  struct Case {
    Vec3d p;
    bool finite;
  };
  // Finite here means within 1e20 of zero on each axis, the limit included, so large ordinary
  // numbers are refused along with infinity and NaN.
  const std::vector<Case> cases = {
      {{1e20, -1e20, 0}, true}, {{1.0000001e20, 0, 0}, false}, {{0, -1.0000001e20, 0}, false},
      {{0, 0, kNaN}, false},    {{kInf, 0, 0}, false},         {{0, 0, 0}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsFinitePoint(c.p), c.finite) << c.p.x << " " << c.p.y << " " << c.p.z;
}

// Decoupled maps with known clouds: the logistic map 4u(1 - u) fills [0, 1] chaotically; on x the
// Chebyshev map 2x^2 - 1 fills [-1, 1], and its shifted and scaled forms move and narrow that range.
const std::vector<std::pair<int, double>> kLogisticY = {{10 + kYY, -4}, {10 + kY, 4}};
const std::vector<std::pair<int, double>> kLogisticZ = {{20 + kZZ, -4}, {20 + kZ, 4}};

// Each coordinate depends on itself alone provided the given terms do, so the range of the cloud
// is known axis by axis; z is the logistic map and fills [0, 1]. The mirror argument sets the flag
// without changing the map.
GeneratorParams Decoupled(const std::vector<std::pair<int, double>>& x_terms, double x_start,
                          const std::vector<std::pair<int, double>>& y_terms, double y_start, int mirror) {
  std::vector<std::pair<int, double>> terms = x_terms;
  terms.insert(terms.end(), y_terms.begin(), y_terms.end());
  terms.insert(terms.end(), kLogisticZ.begin(), kLogisticZ.end());
  GeneratorParams p = PlainMap({x_start, y_start, 0.7}, terms);
  p.mirror_x = mirror;
  return p;
}

struct GoodCase {
  const char* name;
  GeneratorParams params;
  bool good;
  std::string log;  // after the line prefix
};

// The flag stays at its default of 1, so these are direction-step maps. The seeds stand for
// particular maps: a change in the order or number of draws turns them into others, and the
// expected verdicts no longer apply.
GeneratorParams ShapeFromSeed(uint32_t seed) {
  GeneratorParams p = Defaults();
  MT19937 g(seed);
  p.RandomizeForShape(g);
  p.ResetBox();
  return p;
}

std::vector<GoodCase> GoodCases() {
  const std::vector<std::pair<int, double>> chebyshev = {{kXX, 2}, {kOne, -1}};
  const std::vector<std::pair<int, double>> logistic_x = {{kXX, -4}, {kX, 4}};
  const std::vector<std::pair<int, double>> negative_logistic_x = {{kXX, 4}, {kX, 4}};
  // With u = x - 0.5 this is u' = 2u^2 - 1, hence the shift by 0.5. The next map gives the same
  // with u = 5x, which narrows [-1, 1] to a fifth, and the narrow logistic map follows with u =
  // 5y.
  const std::vector<std::pair<int, double>> shifted_chebyshev = {{kXX, 2}, {kX, -2}};      // [-0.5, 1.5]
  const std::vector<std::pair<int, double>> narrow_chebyshev = {{kXX, 10}, {kOne, -0.2}};  // [-0.2, 0.2]
  const std::vector<std::pair<int, double>> narrow_logistic_y = {{10 + kYY, -20}, {10 + kY, 4}};  // [0, 0.2]

  GeneratorParams zero = Defaults();
  for (double& c : zero.coefficients) c = 0;
  GeneratorParams drifting = zero;  // every step moves the same way: the cloud keeps growing
  drifting.coefficients[kOne] = drifting.coefficients[10 + kOne] = drifting.coefficients[20 + kOne] = 1;
  drifting.step_length = 0.01;
  // x' = 1 - x and the same on y and z: a cycle of two points, which the moved run meets again.
  GeneratorParams two_cycle = PlainMap(
      {0.2, 0.3, 0.9}, {{kX, -1}, {kOne, 1}, {10 + kY, -1}, {10 + kOne, 1}, {20 + kZ, -1}, {20 + kOne, 1}});
  // Doubling the square gives 1.5, 4.5, 40.5, 3280.5, which soon passes the 1e20 limit of
  // IsFinitePoint.
  GeneratorParams escaping = PlainMap({1.5, 1.5, 1.5}, {{kXX, 2}, {10 + kYY, 2}, {20 + kZZ, 2}});
  GeneratorParams not_a_number = Defaults();
  not_a_number.coefficients[10 + kOne] = kNaN;
  // Plain steps carry the NaN into the point; with direction steps the point would merely stay
  // where it is.
  not_a_number.normalized_steps = 0;

  // With the mirror flag, x must lie evenly about 0: [-1, 1] passes, while [0, 1], [-1, 0] and
  // [-0.5, 1.5] fail. It must also be wide enough: [-0.2, 0.2] fails beside a y of width 1, and
  // still fails beside z once y is narrowed to 0.2. That last cloud passes without the flag, so
  // the flag alone decides.
  return {
      {"defaults", Defaults(), true, ""},
      {"shape_seed_100472", ShapeFromSeed(100472), true, ""},
      {"shape_seed_100483", ShapeFromSeed(100483), true, ""},
      {"shape_seed_100563", ShapeFromSeed(100563), true, ""},
      {"decoupled_chaos", Decoupled(logistic_x, 0.3, kLogisticY, 0.2, 0), true, ""},
      {"zero_map", zero, false, ""},
      {"drifting", drifting, false, ""},
      {"two_cycle", two_cycle, false, ""},
      {"escaping", escaping, false, ""},
      {"not_a_number", not_a_number, false, ""},
      // A cloud gathered at one place with a few outliers.
      {"pointlike_shape_seed_463", ShapeFromSeed(463), false, "rejected pointlike"},
      {"mirror_even", Decoupled(chebyshev, 0.3, kLogisticY, 0.2, 1), true, ""},
      {"mirror_all_positive", Decoupled(logistic_x, 0.3, kLogisticY, 0.2, 1), false, ""},
      {"mirror_all_negative", Decoupled(negative_logistic_x, -0.3, kLogisticY, 0.2, 1), false, ""},
      {"mirror_off_centre", Decoupled(shifted_chebyshev, 0.3, kLogisticY, 0.2, 1), false, ""},
      {"mirror_narrower_than_y", Decoupled(narrow_chebyshev, 0.07, kLogisticY, 0.2, 1), false, ""},
      {"mirror_narrower_than_z", Decoupled(narrow_chebyshev, 0.07, narrow_logistic_y, 0.07, 1), false, ""},
      {"narrow_without_mirror", Decoupled(narrow_chebyshev, 0.07, narrow_logistic_y, 0.07, 0), true, ""},
  };
}

TEST(IsGoodIFS, AcceptsChaoticBoundedCloudsAndRejectsTheRest) {
  for (GoodCase& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    // The call works on the parameters in place and moves the point and box, so a copy is kept to
    // show that the map is unchanged. The coefficients are compared as bytes because the NaN in
    // one case would not equal itself.
    const GeneratorParams before = c.params;
    testsupport::CaptureStreams cap;
    EXPECT_EQ(IsGoodIFS(c.params), c.good);
    if (c.log.empty()) {
      EXPECT_EQ(cap.Out(), "");
    } else {
      EXPECT_THAT(cap.Out(), ::testing::MatchesRegex("\\([0-9]+:IsGoodIFS\\) " + c.log + "\n"));
    }
    EXPECT_EQ(cap.Err(), "");
    // The map itself is untouched.
    for (int i = 0; i < 30; ++i)
      EXPECT_EQ(std::memcmp(&c.params.coefficients[i], &before.coefficients[i], 8), 0);
    EXPECT_EQ(c.params.step_length, before.step_length);
    ExpectBitEqual(c.params.start_point, before.start_point);
  }
}

TEST(IsGoodIFS, RejectedRunKeepsThePointAndBoxReached) {
  GeneratorParams escaping = PlainMap({1.5, 1.5, 1.5}, {{kXX, 2}, {10 + kYY, 2}, {20 + kZZ, 2}});
  EXPECT_FALSE(IsGoodIFS(escaping));
  EXPECT_FALSE(IsFinitePoint(escaping.point));
  EXPECT_GT(escaping.point.x, 1e20);
  // The box was extended with the escaped point too, so a rejected run leaves both in step.
  EXPECT_EQ(escaping.box_max.x, escaping.point.x);

  // A map that is zero at its start never extends the box after the reset.
  GeneratorParams zero = Defaults();
  for (double& c : zero.coefficients) c = 0;
  EXPECT_FALSE(IsGoodIFS(zero));
  ExpectBitEqual(zero.point, zero.start_point);
  ExpectBitEqual(zero.box_min, Vec3d(1e50, 1e50, 1e50));
}

// The draws in order: flag, amplitude, each coefficient with its optional second draw, the start point,
// the step length.
GeneratorParams LiteralRandomize(GeneratorParams p, MT19937 g, bool for_shape) {
  double amplitude;
  if (for_shape) {
    amplitude = p.normalized_steps != 0 ? 20 : 2;
  } else {
    // The lowest bit of the first draw is the flag. Plain steps then use one more draw for an
    // amplitude between 0 and 2, while direction steps take 20 without drawing.
    p.normalized_steps = static_cast<int32_t>(g() & 1);
    amplitude = p.normalized_steps == 1 ? 20 : 2 * static_cast<double>(g()) / kMaxDraw;
  }
  // The first draw decides whether there is a coefficient, and a second is made only if there is,
  // so the number of draws varies. At amplitude 20, a second draw of 0.75 gives (0.75 - 0.5) * 2 *
  // 20 = 10.
  for (double& c : p.coefficients) c = g() / kMaxDraw > 0.1 ? (g() / kMaxDraw - 0.5) * 2 * amplitude : 0;
  if (!for_shape && p.mirror_x == 1) {
    // Keeps xy, xz and x for the new x and drops those same terms from y and z, so negating x
    // negates the new x and leaves the others alone. It runs after the draws, so the flag does not
    // shift the random sequence.
    for (int i : {0, 4, 5, 6, 7, 8, 9, 11, 12, 13, 21, 22, 23}) p.coefficients[i] = 0;
  }
  if (p.normalized_steps != 0) {
    p.start_point = {2 * 0.1247645764576, 3 * 0.1247645764576, 4 * 0.1247645764576};
    // Draws three numbers and discards them, so the step length comes from the same place in the
    // sequence as for plain steps.
    for (int i = 0; i < 3; ++i) g();
  } else {
    // Each start coordinate falls between 1 and 2.
    p.start_point.x = 2 - g() / kMaxDraw;
    p.start_point.y = 2 - g() / kMaxDraw;
    p.start_point.z = 2 - g() / kMaxDraw;
  }
  p.point = p.start_point;
  p.step_length = static_cast<double>(g()) * 20 / kMaxDraw;
  return p;
}

void ExpectSameMap(const GeneratorParams& a, const GeneratorParams& b) {
  for (int i = 0; i < 30; ++i) EXPECT_EQ(a.coefficients[i], b.coefficients[i]) << "coefficient " << i;
  ExpectBitEqual(a.start_point, b.start_point);
  ExpectBitEqual(a.point, b.point);
  EXPECT_EQ(a.step_length, b.step_length);
  EXPECT_EQ(a.normalized_steps, b.normalized_steps);
  EXPECT_EQ(a.mirror_x, b.mirror_x);
  EXPECT_EQ(a.map_index, b.map_index);
  ExpectBitEqual(a.box_min, b.box_min);
  ExpectBitEqual(a.box_max, b.box_max);
}

TEST(GeneratorParams, RandomizersDrawInTheFixedOrderAndRepeatFromASeed) {
  struct Case {
    uint32_t seed;
    bool for_shape;
    int normalized_before;
    int mirror;
  };
  // Seeds 1 and 2 draw the flag 1 and 0 for Randomize.
  const std::vector<Case> cases = {{1, false, 1, 0}, {2, false, 1, 0}, {1, false, 0, 1}, {2, false, 0, 1},
                                   {5, true, 1, 0},  {5, true, 0, 0},  {5, true, 1, 1}};
  std::vector<int> flags;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " shape " << c.for_shape << " mirror "
                                    << c.mirror);
    GeneratorParams p = Defaults();
    p.normalized_steps = c.normalized_before;
    p.mirror_x = c.mirror;
    // A box unlike the default one, so that ExpectSameMap notices a randomizer that resets it.
    p.box_min = {-3, -2, -1};
    const GeneratorParams expected = LiteralRandomize(p, MT19937(c.seed), c.for_shape);
    MT19937 g(c.seed), again(c.seed);
    GeneratorParams q = p;
    if (c.for_shape) {
      p.RandomizeForShape(g);
      q.RandomizeForShape(again);
    } else {
      p.Randomize(g);
      q.Randomize(again);
    }
    ExpectSameMap(p, expected);
    ExpectSameMap(q, p);
    // Equal generator states show that both runs used up the same number of draws.
    EXPECT_EQ(g, again);
    flags.push_back(p.normalized_steps);
    if (c.for_shape) {
      EXPECT_EQ(p.normalized_steps, c.normalized_before);
    }
    // For plain steps 2 is the upper limit of the drawn amplitude, not its actual value.
    const double amplitude = p.normalized_steps != 0 ? 20 : 2;
    int zeros = 0;
    for (double k : p.coefficients) {
      EXPECT_LE(std::abs(k), amplitude);
      zeros += k == 0;
    }
    // About one coefficient in ten is drawn zero; the mirror family zeroes 13 more.
    EXPECT_LT(zeros, p.mirror_x == 1 && !c.for_shape ? 20 : 10);
    EXPECT_GE(p.step_length, 0);
    EXPECT_LE(p.step_length, 20);
  }
  // The first four flags follow the seeds 1, 2, 1, 2 whatever was set before; the last three are
  // the preset values, which the shape variant keeps.
  EXPECT_THAT(flags, ::testing::ElementsAre(1, 0, 1, 0, 1, 0, 1));
}

TEST(GeneratorParams, MirrorFamilyCommutesWithTheMirror) {
  GeneratorParams p = Defaults();
  p.mirror_x = 1;
  MT19937 g(11);
  p.Randomize(g);
  // Copied after the draw so that both share one map and differ only in the sign of x at the
  // start.
  GeneratorParams mirrored = p;
  p.point = {0.3, -0.7, 1.1};
  mirrored.point = {-0.3, -0.7, 1.1};
  p.Step();
  mirrored.Step();
  // Exact equality is right here: changing signs causes no rounding, and the direction length
  // depends on squares, so this holds for either kind of step.
  EXPECT_EQ(mirrored.point.x, -p.point.x);
  EXPECT_EQ(mirrored.point.y, p.point.y);
  EXPECT_EQ(mirrored.point.z, p.point.z);
}

}  // namespace

/*
 * Runs the ray, segment, box and interception tests for spheres over tables of named cases. Where
 * two functions answer nearly the same question, one row holds both expected answers, so the cases
 * where they differ, mainly touching, stand side by side. The slower segment test has its own
 * table because it counts surface crossings instead of overlap, and it also writes a log line when
 * its ray test fails.
 */
#include "utils/intersect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/capture.h"

namespace {

using math3::Vec3d;

const Vec3d kX(1, 0, 0);

struct RayCase {
  const char* name;
  Vec3d o, d;
  double r;
  bool hit;     // RaySphereIntersect
  bool quick;   // RayHitsSphere
  // Separate from hit: a sphere behind the origin is no hit, yet its two negative distances are
  // still written.
  bool writes;  // outputs written
  double t_near, t_far;
};

// Distances run along the unit direction from the origin. From x = 0.5 inside the unit sphere the
// line crosses at -1.5 and 0.5, and the near one is raised to 0. The grazing ray passes 0.5 from
// the centre, so half its chord is sqrt(1 - 0.25).
const std::vector<RayCase> kRayCases = {
    {"ahead", {-5, 0, 0}, kX, 1, true, true, true, 4, 6},
    {"from_inside", {0.5, 0, 0}, kX, 1, true, true, true, 0, 0.5},
    {"behind", {5, 0, 0}, kX, 1, false, false, true, -6, -4},
    {"miss", {-5, 2, 0}, kX, 1, false, false, false, 0, 0},
    {"graze", {-5, 0.5, 0}, kX, 1, true, true, true, 5 - std::sqrt(0.75), 5 + std::sqrt(0.75)},
    // The full test counts touching, the quick one does not.
    {"tangent", {-2, 1, 0}, kX, 1, true, false, true, 2, 2},
    {"sideways", {5, 0, 0}, {0, 1, 0}, 1, false, false, false, 0, 0},
};

TEST(IntersectRaySphere, IntersectAndQuickTest) {
  for (const auto& c : kRayCases) {
    SCOPED_TRACE(c.name);
    // No row expects 99, so finding it afterwards proves that the outputs were left alone.
    double t_near = 99, t_far = 99;
    EXPECT_EQ(RaySphereIntersect(c.o, c.d, t_near, t_far, c.r), c.hit);
    EXPECT_EQ(RayHitsSphere(c.o, c.d, c.r), c.quick);
    if (c.writes) {
      EXPECT_DOUBLE_EQ(t_near, c.t_near);
      EXPECT_DOUBLE_EQ(t_far, c.t_far);
    } else {
      EXPECT_EQ(t_near, 99);
      EXPECT_EQ(t_far, 99);
    }
  }
}

struct SegmentCase {
  const char* name;
  Vec3d c, p1, p2;
  double r;
  bool strict;   // SphereSegmentIntersect
  bool touches;  // SegmentHitsSphere
};

// In the strict column a line that only touches the sphere does not count; in the other it does.
// Segments wholly inside count in both, even when both ends are the same point and there is no
// direction to normalise.
const std::vector<SegmentCase> kSegmentCases = {
    {"through_centre", {0, 0, 0}, {-2, 0, 0}, {2, 0, 0}, 1, true, true},
    {"offset_centre", {10, 10, 10}, {8, 10.5, 10}, {12, 10.5, 10}, 1, true, true},
    {"ends_just_short", {0, 0, 0}, {-3, 0, 0}, {-1.001, 0, 0}, 1, false, false},
    {"stops_short", {0, 0, 0}, {-3, 0, 0}, {-1.5, 0, 0}, 1, false, false},
    {"lies_behind", {0, 0, 0}, {1.5, 0, 0}, {3, 0, 0}, 1, false, false},
    {"starts_inside", {0, 0, 0}, {0.5, 0, 0}, {5, 0, 0}, 1, true, true},
    {"wholly_inside", {0, 0, 0}, {-0.5, 0, 0}, {0.5, 0, 0}, 1, true, true},
    {"passes_beside", {0, 0, 0}, {-2, 1.5, 0}, {2, 1.5, 0}, 1, false, false},
    {"tangent", {0, 0, 0}, {-2, 1, 0}, {2, 1, 0}, 1, false, true},
    {"point_inside", {0, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0}, 1, true, true},
    {"point_outside", {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, 1, false, false},
};

TEST(SegmentSphere, StrictAndTouchingTests) {
  for (const auto& c : kSegmentCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SphereSegmentIntersect(c.c, c.p1, c.p2, c.r), c.strict);
    // Swapping the ends must not change the answer.
    EXPECT_EQ(SphereSegmentIntersect(c.c, c.p2, c.p1, c.r), c.strict);
    EXPECT_EQ(SegmentHitsSphere(c.c, c.p1, c.p2, c.r), c.touches);
    EXPECT_EQ(SegmentHitsSphere(c.c, c.p2, c.p1, c.r), c.touches);
  }
}

struct SlowCase {
  const char* name;
  Vec3d p1, p2;
  bool result;
  bool logs;
};

// The reference form counts only a surface crossing strictly inside the segment.
const std::vector<SlowCase> kSlowCases = {
    {"through_centre", {-2, 0, 0}, {2, 0, 0}, true, false},
    {"stops_short", {-3, 0, 0}, {-1.5, 0, 0}, false, false},
    {"wholly_inside", {-0.5, 0, 0}, {0.5, 0, 0}, false, false},
    {"starts_inside", {0.5, 0, 0}, {5, 0, 0}, true, false},
    {"passes_beside", {-2, 1.5, 0}, {2, 1.5, 0}, false, false},
    {"tangent", {-2, 1, 0}, {2, 1, 0}, true, true},
};

TEST(SegmentSphere, ReferenceFormLogsWhenTheRayTestsDisagree) {
  const Vec3d centre(1, 2, 3);
  for (const auto& c : kSlowCases) {
    SCOPED_TRACE(c.name);
    testsupport::CaptureStreams cap;
    // The radius comes first here, unlike in the other segment tests. The rows are written around
    // the origin and shifted by the centre, so a centre left out of the sums would show.
    EXPECT_EQ(SphereSegmentIntersect_slow(1, centre, c.p1 + centre, c.p2 + centre), c.result);
    if (c.logs) {
      EXPECT_THAT(cap.Out(), ::testing::MatchesRegex(
                                 "\\([0-9]+:SphereSegmentIntersect_slow\\) RaySphereIntersect fails\n"));
    } else {
      EXPECT_EQ(cap.Out(), "");
    }
  }
}

struct BoxCase {
  const char* name;
  Vec3d c;
  double r;
  bool hit;
};

TEST(SphereBoxIntersect, DistanceToTheBox) {
  const Vec3d lo(0, 0, 0), hi(1, 1, 1);
  const std::vector<BoxCase> cases = {
      {"centre_inside_tiny_radius", {0.5, 0.5, 0.5}, 1e-9, true},
      {"centre_inside_zero_radius", {0.5, 0.5, 0.5}, 0, false},
      {"face_touching", {2, 0.5, 0.5}, 1, false},
      {"face_overlapping", {2, 0.5, 0.5}, 1.01, true},
      {"corner_overlapping", {2, 2, 2}, 1.8, true},
      {"corner_short", {2, 2, 2}, 1.7, false},
      {"below_every_axis", {-1, -1, -1}, 1.8, true},
  };
  for (const auto& c : cases) EXPECT_EQ(SphereBoxIntersect(lo, hi, c.c, c.r), c.hit) << c.name;
}

struct HitCase {
  const char* name;
  Vec3d B, V;
  double r;
  double t;
};

// The time t solves |B + V t| = r t, with B taken relative to A: the still target is 5 away, so at
// speed 2 it takes 2.5. No solution gives 0. The fast receding target gives -2, a root in the
// past, so a caller must check for a positive result.
TEST(RaySphereHitFraction, InterceptionTimes) {
  const std::vector<HitCase> cases = {
      {"still_target", {3, 4, 0}, {0, 0, 0}, 2, 2.5},
      {"faster_target_crossing", {10, 0, 0}, {0, 3, 0}, 2, 0},
      {"slower_target_receding", {10, 0, 0}, {1, 0, 0}, 2, 10},
      {"faster_target_approaching", {10, 0, 0}, {-3, 0, 0}, 2, 2},
      {"faster_target_receding", {10, 0, 0}, {3, 0, 0}, 2, -2},
      // Equal speeds make the quadratic linear.
      {"equal_speed_approaching", {10, 0, 0}, {-1, 0, 0}, 1, 5},
      {"equal_speed_receding", {10, 0, 0}, {1, 0, 0}, 1, 0},
      {"equal_speed_crossing", {10, 0, 0}, {0, 1, 0}, 1, 0},
  };
  const Vec3d A(1, 1, 1);
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(RaySphereHitFraction(A, c.B + A, c.V, c.r), c.t) << c.name;
  }
}

}  // namespace

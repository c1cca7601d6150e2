/*
 * Tests a segment as a ray from p1 limited to the segment's length, comparing two ray tests on the
 * way.
 */
#include "utils/intersect.h"

#include "utils/log.h"

bool SphereSegmentIntersect_slow(double r, const math3::Vec3d& c, const math3::Vec3d& p1,
                                 const math3::Vec3d& p2) {
  const math3::Vec3d s = p2 - p1;
  const double len = s.Length();
  // Unit length makes t_near and t_far distances comparable with len: with r = 1, going from 3 to
  // 1.5 gives 2 and 4 against 1.5, a miss.
  const math3::Vec3d d = s.Normalized();
  const math3::Vec3d o = p1 - c;
  double t_near = 0, t_far = 0;
  const bool hit = RaySphereIntersect(o, d, t_near, t_far, r);
  if (hit != RayHitsSphere(o, d, r)) VLOG("RaySphereIntersect fails");
  if (!hit) return false;
  return (0 < t_near && t_near < len) || (0 < t_far && t_far < len);
}

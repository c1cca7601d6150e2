// Sphere tests for hits, aiming and culling; points and vectors are doubles.
#pragma once

#include <cmath>

#include "utils/vec.h"

// Ray from `o` (relative to the sphere centre) along the unit direction `d` against radius `r`. On a hit
// in front writes the entry and exit distances, the entry raised to 0 from inside. A ray that misses
// leaves the outputs untouched; a sphere behind the ray writes them and returns false.
inline bool RaySphereIntersect(const math3::Vec3d& o, const math3::Vec3d& d, double& t_near, double& t_far,
                               double r) {
  const double b = -Dot(d, o);
  const double q = r * r + b * b - Dot(o, o);
  if (!(q >= 0)) return false;
  const double root = std::sqrt(q);
  t_near = b - root;
  t_far = b + root;
  if (!(t_far >= 0)) return false;
  if (t_near < 0) t_near = 0;
  return true;
}

// Does the segment p1-p2 come strictly within r of the centre c?
inline bool SphereSegmentIntersect(const math3::Vec3d& c, const math3::Vec3d& p1, const math3::Vec3d& p2,
                                   double r) {
  const math3::Vec3d a = p1 - c, b = p2 - c, s = b - a;
  const double aa = Dot(a, a), bb = Dot(b, b), r2 = r * r;
  if (aa < r2 || bb < r2) return true;
  const double sa = Dot(s, a);
  if (sa * sa + (r2 - aa) * Dot(s, s) > 0) {
    // The line passes within r; the closest point must lie between the end points.
    const double ab = Dot(a, b);
    return ab < aa && ab < bb;
  }
  return false;
}

// Sphere against the axis-aligned box lo-hi.
inline bool SphereBoxIntersect(const math3::Vec3d& lo, const math3::Vec3d& hi, const math3::Vec3d& c,
                               double r) {
  auto gap = [](double v, double l, double h) {
    const double d = v < l ? l - v : (v > h ? v - h : 0.0);
    return d * d;
  };
  return gap(c.x, lo.x, hi.x) + gap(c.y, lo.y, hi.y) + gap(c.z, lo.z, hi.z) < r * r;
}

// Interception time: when a projectile leaving A at speed r meets a target starting at B and moving with
// velocity V relative to A, a root t of |B - A + V t| = r t; 0 when there is none.
inline double RaySphereHitFraction(const math3::Vec3d& A, const math3::Vec3d& B, const math3::Vec3d& V,
                                   double r) {
  const math3::Vec3d D = B - A;
  const double C = Dot(V, V) - r * r, E = Dot(V, D), DD = Dot(D, D);
  if (C == 0) {
    // Equal speeds: the quadratic is linear; only an approaching target is met.
    return E < 0 ? -DD / (2 * E) : 0;
  }
  const double q = E * E - DD * C;
  if (!(q > 0)) return 0;
  const double root = std::sqrt(q);
  const double s = -E - root;
  if (s * C > 0) return s / C;
  return (root - E) / C;
}

// Quick test of a ray from `o` (relative to the centre) along the unit direction `d`.
inline bool RayHitsSphere(const math3::Vec3d& o, const math3::Vec3d& d, double r) {
  const double oo = Dot(o, o), od = Dot(o, d);
  if (oo < r * r) return true;
  if (!(od < 0)) return false;
  return od * od + r * r - oo > 0;
}

// Does the segment p1-p2 touch the sphere (c, r)? Works with the entry and exit parameters scaled by
// |p2 - p1|^2 to avoid a division.
inline bool SegmentHitsSphere(const math3::Vec3d& c, const math3::Vec3d& p1, const math3::Vec3d& p2,
                              double r) {
  const math3::Vec3d s = p2 - p1, w = p1 - c;
  const double e = Dot(s, s), ww = Dot(w, w);
  if (e < 1e-10) return ww < r * r;
  const double k = Dot(s, w);
  const double q = (r * r - ww) * e + k * k;
  if (!(q >= 0)) return false;
  const double root = std::sqrt(q);
  const double entry = -k - root, exit = root - k;
  return (entry < 0 && exit > e) || (0 < entry && entry < e) || (0 < exit && exit < e);
}

// Reference form of the segment test through the two ray tests; logs "RaySphereIntersect fails" when
// they disagree.
bool SphereSegmentIntersect_slow(double r, const math3::Vec3d& c, const math3::Vec3d& p1,
                                 const math3::Vec3d& p2);

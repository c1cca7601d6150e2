// Matrices of the recorded matrix calls, with the bounds of OpenGL's rounding.
#include "scripting/gl/gltransform.h"

#include <algorithm>
#include <cmath>

#include "scripting/gl/glprimitives.h"
#include "utils/pi.h"

namespace {

// A number rounded to a float is off by at most half of 2^-23 of it; twice that leaves room for the
// second-order terms the bounds below leave out.
constexpr double kFloatUnit = 0x1p-23;
// A float sum of four products is off by at most 4 float units of the sum of their sizes (with room).
constexpr double kDotError = 0x1p-21;
// Past this size a float product may overflow; below this floor a float entry may underflow.
constexpr double kFloatRange = 1e37;
constexpr double kFloatFloor = 0x1p-100;

GlTransform TransformOf(const double* m) {
  GlTransform t;
  for (int i = 0; i < 16; ++i) {
    t.m[i] = m[i];
    t.error[i] = 0;
  }
  return t;
}

// The call's own matrix: its numbers rounded to floats.
GlTransform RoundedMatrix(const double* m) {
  GlTransform t = TransformOf(m);
  for (int i = 0; i < 16; ++i) t.error[i] = kFloatUnit * std::fabs(m[i]);
  return t;
}

bool InFloatRange(const double* numbers, int count) {
  for (int i = 0; i < count; ++i) {
    if (!(std::fabs(numbers[i]) <= kFloatRange)) return false;
  }
  return true;
}

// Two numbers that differ, and still differ once rounded to floats.
bool Distinct(double a, double b) {
  return a != b && static_cast<float>(a) != static_cast<float>(b);
}

// How much the rounding of a and b grows in a - b: (|a| + |b|) / |a - b|.
double Cancel(double a, double b) {
  return (std::fabs(a) + std::fabs(b)) / std::fabs(a - b);
}

// Ortho's and Frustum's matrices (OpenGL's formulas), with the error of each entry computed in floats
// from the rounded numbers. Unknown where floats may refuse what doubles take.
GlTransform OrthoMatrix(const double* v) {
  const double l = v[0], r = v[1], b = v[2], t = v[3], n = v[4], f = v[5];
  if (!Distinct(l, r) || !Distinct(b, t) || !Distinct(n, f)) return GlUnknownTransform();
  const double kx = Cancel(l, r) + 2, ky = Cancel(b, t) + 2, kz = Cancel(n, f) + 2;
  double m[16] = {2 / (r - l),
                  0,
                  0,
                  0,
                  0,
                  2 / (t - b),
                  0,
                  0,
                  0,
                  0,
                  -2 / (f - n),
                  0,
                  -(r + l) / (r - l),
                  -(t + b) / (t - b),
                  -(f + n) / (f - n),
                  1};
  GlTransform o = TransformOf(m);
  o.error[0] = kx * kFloatUnit * std::fabs(m[0]);
  o.error[5] = ky * kFloatUnit * std::fabs(m[5]);
  o.error[10] = kz * kFloatUnit * std::fabs(m[10]);
  o.error[12] = kx * kFloatUnit * (std::fabs(m[12]) + 2);
  o.error[13] = ky * kFloatUnit * (std::fabs(m[13]) + 2);
  o.error[14] = kz * kFloatUnit * (std::fabs(m[14]) + 2);
  return o;
}

GlTransform FrustumMatrix(const double* v) {
  const double l = v[0], r = v[1], b = v[2], t = v[3], n = v[4], f = v[5];
  if (!(static_cast<float>(n) > 0) || !(static_cast<float>(f) > 0) || !Distinct(l, r) || !Distinct(b, t) ||
      !Distinct(n, f) || !(2 * n * f <= kFloatRange)) {
    return GlUnknownTransform();
  }
  const double kx = Cancel(l, r) + 2, ky = Cancel(b, t) + 2, kz = Cancel(n, f) + 2;
  double m[16] = {2 * n / (r - l),
                  0,
                  0,
                  0,
                  0,
                  2 * n / (t - b),
                  0,
                  0,
                  (r + l) / (r - l),
                  (t + b) / (t - b),
                  -(f + n) / (f - n),
                  -1,
                  0,
                  0,
                  -2 * f * n / (f - n),
                  0};
  GlTransform o = TransformOf(m);
  o.error[0] = (kx + 1) * kFloatUnit * std::fabs(m[0]);
  o.error[5] = (ky + 1) * kFloatUnit * std::fabs(m[5]);
  o.error[8] = kx * kFloatUnit * (std::fabs(m[8]) + 2);
  o.error[9] = ky * kFloatUnit * (std::fabs(m[9]) + 2);
  o.error[10] = kz * kFloatUnit * (std::fabs(m[10]) + 2);
  o.error[14] = (kz + 2) * kFloatUnit * std::fabs(m[14]);
  return o;
}

// A rotation about an axis OpenGL normalizes: an axis too short or too long for floats is not known. Every
// entry of a rotation lies within [-1, 1], so none is off by more than 2, whatever the angle.
GlTransform RotateMatrix(const double* v) {
  double x = v[1], y = v[2], z = v[3];
  const double length = std::sqrt(x * x + y * y + z * z);
  if (!(length >= 1e-3) || !(std::max({std::fabs(x), std::fabs(y), std::fabs(z)}) <= 1e18)) {
    return GlUnknownTransform();
  }
  x /= length;
  y /= length;
  z /= length;
  const double angle = v[0] * kPi / 180;
  const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  double m[16] = {x * x * k + c,
                  y * x * k + z * s,
                  x * z * k - y * s,
                  0,
                  x * y * k - z * s,
                  y * y * k + c,
                  y * z * k + x * s,
                  0,
                  x * z * k + y * s,
                  y * z * k - x * s,
                  z * z * k + c,
                  0,
                  0,
                  0,
                  0,
                  1};
  GlTransform o = TransformOf(m);
  const double error = std::min(2.0, 16 * kFloatUnit * (1 + std::fabs(angle)));
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) o.error[col * 4 + row] = error;
  }
  return o;
}

GlTransform CallMatrix(GlMatrixCall call, const double* v) {
  if (!InFloatRange(v, GlMatrixCallNumbers(call))) return GlUnknownTransform();
  switch (call) {
    case GlMatrixCall::kLoadMatrix:
    case GlMatrixCall::kMultMatrix:
      return RoundedMatrix(v);
    case GlMatrixCall::kTranslate: {
      const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v[0], v[1], v[2], 1};
      return RoundedMatrix(m);
    }
    case GlMatrixCall::kScale: {
      const double m[16] = {v[0], 0, 0, 0, 0, v[1], 0, 0, 0, 0, v[2], 0, 0, 0, 0, 1};
      return RoundedMatrix(m);
    }
    case GlMatrixCall::kRotate:
      return RotateMatrix(v);
    case GlMatrixCall::kOrtho:
      return OrthoMatrix(v);
    case GlMatrixCall::kFrustum:
      return FrustumMatrix(v);
  }
  return GlUnknownTransform();
}

}  // namespace

GlTransform GlIdentityTransform() {
  const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return TransformOf(m);
}

GlTransform GlExactTransform(const double* m) {
  return TransformOf(m);
}

GlTransform GlUnknownTransform() {
  GlTransform t = GlIdentityTransform();
  for (double& e : t.error) e = HUGE_VAL;
  return t;
}

GlTransform GlCompose(const GlTransform& a, const GlTransform& b) {
  GlTransform c;
  GlMultiply(a.m, b.m, c.m);
  // OpenGL's product: its factors off by their errors, the product itself rounded.
  double size_a[16], size_b[16], most_a[16], most_b[16];
  for (int i = 0; i < 16; ++i) {
    size_a[i] = std::fabs(a.m[i]);
    size_b[i] = std::fabs(b.m[i]);
    most_a[i] = size_a[i] + a.error[i];
    most_b[i] = size_b[i] + b.error[i];
  }
  double from_b[16], from_a[16], rounding[16];
  GlMultiply(most_a, b.error, from_b);
  GlMultiply(a.error, size_b, from_a);
  GlMultiply(most_a, most_b, rounding);
  for (int i = 0; i < 16; ++i) {
    const double error = from_b[i] + from_a[i] + kDotError * rounding[i] + kFloatFloor;
    // Not a number (an unknown factor times 0) or past the floats' range: not known.
    c.error[i] = error <= HUGE_VAL && rounding[i] <= kFloatRange ? error : HUGE_VAL;
  }
  return c;
}

int GlMatrixCallNumbers(GlMatrixCall call) {
  switch (call) {
    case GlMatrixCall::kLoadMatrix:
    case GlMatrixCall::kMultMatrix:
      return 16;
    case GlMatrixCall::kTranslate:
    case GlMatrixCall::kScale:
      return 3;
    case GlMatrixCall::kRotate:
      return 4;
    case GlMatrixCall::kOrtho:
    case GlMatrixCall::kFrustum:
      return 6;
  }
  return 0;
}

void GlApplyMatrixCall(GlMatrixCall call, const double* numbers, GlTransform* current) {
  const double* v = numbers;
  // Refused by OpenGL whether in floats or doubles: the matrix stays.
  if (call == GlMatrixCall::kOrtho && (v[0] == v[1] || v[2] == v[3] || v[4] == v[5])) return;
  if (call == GlMatrixCall::kFrustum &&
      (v[4] <= 0 || v[5] <= 0 || v[0] == v[1] || v[2] == v[3] || v[4] == v[5])) {
    return;
  }
  const GlTransform matrix = CallMatrix(call, numbers);
  *current = call == GlMatrixCall::kLoadMatrix ? matrix : GlCompose(*current, matrix);
}

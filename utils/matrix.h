// Small matrices: the row-major 3x3 rotation matrix and the 4x4 inverse.
#pragma once

#include "utils/vec.h"

namespace math3 {

// Nine elements stored row by row (m00, m01, m02, m10, ..., m22).
template <class T>
struct Matrix3 {
  T m[9]{};

  constexpr T operator()(int row, int col) const { return m[row * 3 + col]; }
};

// Maps a column vector: M v.
template <class T>
constexpr Vec3<T> operator*(const Matrix3<T>& a, const Vec3<T>& v) {
  return {a.m[0] * v.x + a.m[1] * v.y + a.m[2] * v.z, a.m[3] * v.x + a.m[4] * v.y + a.m[5] * v.z,
          a.m[6] * v.x + a.m[7] * v.y + a.m[8] * v.z};
}

}  // namespace math3

// Inverse of a 4x4 matrix by the adjugate, written in the element order of `in` (`out` may be `in`).
// A determinant of zero (or not a number) logs "can't get inverse", leaves the cofactors times that
// determinant in `out` (all zeros for a singular matrix) and returns false.
bool InvertMatrix4(float (&out)[16], const float (&in)[16]);

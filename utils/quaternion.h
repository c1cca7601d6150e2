// Orientation quaternions (scalar part first) and their rotation matrix.
#pragma once

#include "utils/matrix.h"

namespace math3 {

template <class T>
struct Quaternion {
  T w{};
  T x{};
  T y{};
  T z{};

  constexpr Quaternion() = default;
  constexpr Quaternion(T w_, T x_, T y_, T z_) : w(w_), x(x_), y(y_), z(z_) {}
};

// The diagonal is built from the squares rather than 1 - 2(...), so a quaternion of length s gives s^2
// times a rotation. For a unit quaternion, M v rotates v.
template <class T>
constexpr Matrix3<T> QuaternionToMatrix3(const Quaternion<T>& q) {
  const T w = q.w, x = q.x, y = q.y, z = q.z;
  return {{w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y),  //
           2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x),  //
           2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z}};
}

using Quaternionf = Quaternion<float>;
using Quaterniond = Quaternion<double>;

}  // namespace math3

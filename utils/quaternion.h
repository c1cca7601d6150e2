// Orientation quaternions (scalar part first) and their rotation matrix.
#pragma once

#include <cmath>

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

// The Hamilton product, a on the left.
template <class T>
constexpr Quaternion<T> Multiply(const Quaternion<T>& a, const Quaternion<T>& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// q scaled to unit length.
template <class T>
Quaternion<T> Normalized(const Quaternion<T>& q) {
  const T length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  return {q.w / length, q.x / length, q.y / length, q.z / length};
}

// The diagonal is built from the squares rather than 1 - 2(...), so a quaternion of length s gives s^2
// times a rotation. For a unit quaternion, M v rotates v.
template <class T>
constexpr Matrix3<T> QuaternionToMatrix3(const Quaternion<T>& q) {
  const T w = q.w, x = q.x, y = q.y, z = q.z;
  return {{w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y),  //
           2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x),  //
           2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z}};
}

// The rotation that takes direction a onto direction b, built through their half-way vector.
template <class T>
Quaternion<T> QuaternionBetween(const Vec3<T>& a, const Vec3<T>& b) {
  const Vec3<T> na = a.Normalized();
  const Vec3<T> h = (na + b.Normalized()).Normalized();
  const Vec3<T> axis = Cross(na, h);
  return {Dot(na, h), axis.x, axis.y, axis.z};
}

using Quaternionf = Quaternion<float>;
using Quaterniond = Quaternion<double>;

}  // namespace math3

// The rotation matrix of a pose's orientation in doubles, the flight view's, the world's and the
// renderer's.
inline math3::Matrix3<double> QuatToMatrix3(const math3::Quaternion<double>& q) {
  return math3::QuaternionToMatrix3(q);
}

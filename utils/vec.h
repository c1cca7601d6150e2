// Plain 2D and 3D vector value types shared by the world, the renderer, the widgets and the scripts.
#pragma once

#include <cmath>
#include <iosfwd>

namespace math3 {

template <class T>
struct Vec2 {
  T x{};
  T y{};

  constexpr Vec2() = default;
  constexpr Vec2(T x_, T y_) : x(x_), y(y_) {}
  template <class U>
  constexpr explicit Vec2(const Vec2<U>& v) : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)) {}

  Vec2& operator+=(const Vec2& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  Vec2& operator-=(const Vec2& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  Vec2& operator*=(T s) {
    x *= s;
    y *= s;
    return *this;
  }
};

template <class T>
constexpr Vec2<T> operator+(const Vec2<T>& a, const Vec2<T>& b) {
  return {a.x + b.x, a.y + b.y};
}
template <class T>
constexpr Vec2<T> operator-(const Vec2<T>& a, const Vec2<T>& b) {
  return {a.x - b.x, a.y - b.y};
}
template <class T>
constexpr Vec2<T> operator-(const Vec2<T>& a) {
  return {-a.x, -a.y};
}
template <class T>
constexpr Vec2<T> operator*(const Vec2<T>& a, T s) {
  return {a.x * s, a.y * s};
}
template <class T>
constexpr Vec2<T> operator*(T s, const Vec2<T>& a) {
  return a * s;
}
// Division multiplies by the reciprocal, as the script binding does.
template <class T>
constexpr Vec2<T> operator/(const Vec2<T>& a, T s) {
  return a * (T(1) / s);
}
template <class T>
constexpr bool operator==(const Vec2<T>& a, const Vec2<T>& b) {
  return a.x == b.x && a.y == b.y;
}
template <class T>
constexpr bool operator!=(const Vec2<T>& a, const Vec2<T>& b) {
  return !(a == b);
}

template <class T>
struct Vec3 {
  T x{};
  T y{};
  T z{};

  constexpr Vec3() = default;
  constexpr Vec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
  template <class U>
  constexpr explicit Vec3(const Vec3<U>& v)
      : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)), z(static_cast<T>(v.z)) {}

  T Length() const { return std::sqrt(x * x + y * y + z * z); }

  // The reciprocal length is taken in double and rounded to T once; the zero vector gives non-finite
  // components.
  Vec3 Normalized() const {
    const T k = static_cast<T>(1.0 / std::sqrt(static_cast<double>(x * x + y * y + z * z)));
    return {x * k, y * k, z * k};
  }

  // The tiny addend keeps the zero vector at zero instead of dividing by zero.
  Vec3 SafeNormalized() const {
    const T k = T(1) / std::sqrt(x * x + y * y + z * z + static_cast<T>(1e-10));
    return {x * k, y * k, z * k};
  }

  Vec3& operator+=(const Vec3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  Vec3& operator-=(const Vec3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  Vec3& operator*=(T s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
};

template <class T>
constexpr Vec3<T> operator+(const Vec3<T>& a, const Vec3<T>& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <class T>
constexpr Vec3<T> operator-(const Vec3<T>& a, const Vec3<T>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <class T>
constexpr Vec3<T> operator-(const Vec3<T>& a) {
  return {-a.x, -a.y, -a.z};
}
template <class T>
constexpr Vec3<T> operator*(const Vec3<T>& a, T s) {
  return {a.x * s, a.y * s, a.z * s};
}
template <class T>
constexpr Vec3<T> operator*(T s, const Vec3<T>& a) {
  return a * s;
}
// Division multiplies by the reciprocal, as the script binding does.
template <class T>
constexpr Vec3<T> operator/(const Vec3<T>& a, T s) {
  return a * (T(1) / s);
}
template <class T>
constexpr bool operator==(const Vec3<T>& a, const Vec3<T>& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
template <class T>
constexpr bool operator!=(const Vec3<T>& a, const Vec3<T>& b) {
  return !(a == b);
}

template <class T>
constexpr T Dot(const Vec3<T>& a, const Vec3<T>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class T>
constexpr Vec3<T> Cross(const Vec3<T>& a, const Vec3<T>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

using Vec2f = Vec2<float>;
using Vec2d = Vec2<double>;
using Vec3f = Vec3<float>;
using Vec3d = Vec3<double>;

// The scripts' print form: the line "vector:" and then "[x,\ty,\tz]", each line flushed.
std::ostream& operator<<(std::ostream& os, const Vec3<double>& v);

}  // namespace math3

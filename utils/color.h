// Linear RGB colour value; components are nominally 0 to 1 but never clamped.
#pragma once

namespace math3 {

// Components are value-initialised, so a default Color is black.
template <class T>
struct Color {
  T r{};
  T g{};
  T b{};

  constexpr Color() = default;
  constexpr Color(T r_, T g_, T b_) : r(r_), g(g_), b(b_) {}
};

// T is deduced from both operands, so a Color<float> takes 2.0f but not 2.0.
template <class T>
constexpr Color<T> operator*(const Color<T>& a, T s) {
  return {a.r * s, a.g * s, a.b * s};
}
template <class T>
constexpr Color<T> operator*(T s, const Color<T>& a) {
  return a * s;
}
// Exact comparison without tolerance; a NaN component makes a colour unequal even to itself.
template <class T>
constexpr bool operator==(const Color<T>& a, const Color<T>& c) {
  return a.r == c.r && a.g == c.g && a.b == c.b;
}
template <class T>
constexpr bool operator!=(const Color<T>& a, const Color<T>& c) {
  return !(a == c);
}

}  // namespace math3

// Text forms of the shared value types: classic locale, precision 6, general notation.
#pragma once

#include <locale>
#include <sstream>
#include <string>

#include "utils/color.h"
#include "utils/vec.h"

namespace gu {

// Streams in their initial state whatever global locale another library has set.
inline std::ostringstream ClassicOut() {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  return s;
}
inline std::istringstream ClassicIn(const std::string& text) {
  std::istringstream s(text);
  s.imbue(std::locale::classic());
  return s;
}

// Writes a value's text form. Floats are widened to double first.
template <class T>
std::string ToString(const T& value);
// Reads text into a value; a component that is not a number becomes 0, one past the end of the
// text keeps its value, and so do all after the first failure.
template <class T>
void FromString(T& value, const std::string& text);

template <>
inline std::string ToString<int>(const int& v) {
  auto s = ClassicOut();
  s << v;
  return s.str();
}
template <>
inline std::string ToString<double>(const double& v) {
  auto s = ClassicOut();
  s << v;
  return s.str();
}
template <>
inline std::string ToString<float>(const float& v) {
  return ToString<double>(static_cast<double>(v));
}
template <>
inline std::string ToString<std::string>(const std::string& v) {
  return v;
}
template <>
inline std::string ToString<math3::Vec2<double>>(const math3::Vec2<double>& v) {
  auto s = ClassicOut();
  s << v.x << ' ' << v.y << ' ';
  return s.str();
}
template <>
inline std::string ToString<math3::Color<float>>(const math3::Color<float>& v) {
  auto s = ClassicOut();
  s << static_cast<double>(v.r) << ' ' << static_cast<double>(v.g) << ' ' << static_cast<double>(v.b) << ' ';
  return s.str();
}

template <>
inline void FromString<int>(int& v, const std::string& text) {
  auto s = ClassicIn(text);
  s >> v;
}
template <>
inline void FromString<float>(float& v, const std::string& text) {
  auto s = ClassicIn(text);
  s >> v;
}
template <>
inline void FromString<double>(double& v, const std::string& text) {
  auto s = ClassicIn(text);
  s >> v;
}
template <>
inline void FromString<std::string>(std::string& v, const std::string& text) {
  v = text;
}
template <>
inline void FromString<math3::Vec2<double>>(math3::Vec2<double>& v, const std::string& text) {
  auto s = ClassicIn(text);
  s >> v.x >> v.y;
}
template <>
inline void FromString<math3::Color<float>>(math3::Color<float>& v, const std::string& text) {
  auto s = ClassicIn(text);
  s >> v.r >> v.g >> v.b;
}

}  // namespace gu

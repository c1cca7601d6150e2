// Shared-exponent colour word (RGBE): 8-bit red, green and blue mantissas and one exponent byte.
#pragma once

#include <cstdint>
#include <cstring>

#include "utils/color.h"

namespace rgbe_detail {

inline uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

inline float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Negative, negative zero and NaN channels would carry the sign bit into the neighbouring bytes.
inline float NonNegative(float c) {
  return c > 0.f ? c : 0.f;
}

// The channel times 2^shift, made by moving its exponent field, truncated to an integer. A channel so far
// below the largest that its exponent would wrap truncates to 0 anyway.
inline uint32_t Mantissa(float c, int shift) {
  const uint32_t bits = FloatBits(c);
  if (static_cast<int>(bits >> 23) + shift <= 0) return 0;
  return static_cast<uint32_t>(BitsFloat(bits + (static_cast<uint32_t>(shift) << 23)));
}

}  // namespace rgbe_detail

// In memory (little-endian) the bytes are red, green, blue and the exponent E; a channel decodes as its
// byte times 2^(E - 127), and the largest channel lands in 128 to 255.
inline uint32_t PackColorRGBE(const math3::Color<float>& color) {
  using namespace rgbe_detail;
  const float r = NonNegative(color.r), g = NonNegative(color.g), b = NonNegative(color.b);
  // The tiny addend gives black an exponent.
  float m = r + 0x1p-120f;
  if (g > m) m = g;
  if (b > m) m = b;
  const int eb = static_cast<int>(FloatBits(m) >> 23);
  const int shift = 134 - eb;
  return Mantissa(r, shift) + (Mantissa(g, shift) << 8) + (Mantissa(b, shift) << 16) +
         (static_cast<uint32_t>(eb - 7) << 24);
}

// Each channel is its byte times 2^(E - 127), the power of two built from the exponent bits.
math3::Color<float> UnpackColorRGBE(uint32_t packed);
// The same, with the power of two computed as exp((E - 127) ln 2).
math3::Color<float> UnpackColorRGBEByExp(uint32_t packed);

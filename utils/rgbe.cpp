/*
 * Decodes a packed colour word by scaling its low three bytes with one power of two from the top
 * byte.
 */
#include "utils/rgbe.h"

#include <cmath>

namespace {

math3::Color<float> Scale(uint32_t packed, double p) {
  return {static_cast<float>((packed & 0xff) * p), static_cast<float>(((packed >> 8) & 0xff) * p),
          static_cast<float>(((packed >> 16) & 0xff) * p)};
}

}  // namespace

math3::Color<float> UnpackColorRGBE(uint32_t packed) {
  // A double's exponent field reaches 2^-127 (E = 0) without going subnormal.
  const uint64_t bits = static_cast<uint64_t>((packed >> 24) + 1023 - 127) << 52;
  double p;
  std::memcpy(&p, &bits, sizeof p);
  return Scale(packed, p);
}

math3::Color<float> UnpackColorRGBEByExp(uint32_t packed) {
  const int e = static_cast<int>(packed >> 24);
  // E = 128 gives exp(ln 2), about 2, so a byte of 100 decodes to about 200.
  return Scale(packed, std::exp((e - 127) * 0.6931471805599453));
}

/*
 * Scales, maps or masks raw 32-bit generator outputs into fractions, directions and indices,
 * advancing the caller's generator with each draw.
 */
#include "world/worldrandom.h"

#include <cmath>

#include "utils/pi.h"

double UniformDraw(MT19937& generator) {
  return generator() * (1.0 / 4294967296.0);
}

math3::Vec3<float> RandomUnitVector(MT19937& generator) {
  const double d1 = generator();
  const double d2 = generator();
  const double a = 1 - d1 * (1.0 / 2147483648.0);
  const double phi = d2 * 2 * kPi / 4294967296.0;
  const double r = std::sqrt(1 - a * a);
  return math3::Vec3<float>(math3::Vec3<double>(a, r * std::sin(phi), r * std::cos(phi)));
}

uint32_t UniformIndex(MT19937& generator, uint32_t count) {
  const uint32_t last = count - 1;
  uint32_t mask = last;
  // Smears the top set bit downwards: count 6 gives last 5 and mask 7, so 6 and 7 are redrawn.
  for (int shift = 1; shift < 32; shift *= 2) mask |= mask >> shift;
  uint32_t n;
  do {
    n = static_cast<uint32_t>(generator()) & mask;
  } while (n > last);
  return n;
}

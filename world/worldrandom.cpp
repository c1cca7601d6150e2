#include "world/worldrandom.h"

#include <cmath>

double UniformDraw(MT19937& generator) {
  return generator() * (1.0 / 4294967296.0);
}

math3::Vec3<float> RandomUnitVector(MT19937& generator) {
  const double d1 = generator();
  const double d2 = generator();
  const double a = 1 - d1 * (1.0 / 2147483648.0);
  const double phi = d2 * 2 * M_PI / 4294967296.0;
  const double r = std::sqrt(1 - a * a);
  return math3::Vec3<float>(math3::Vec3<double>(a, r * std::sin(phi), r * std::cos(phi)));
}

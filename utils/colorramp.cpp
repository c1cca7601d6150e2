/*
 * Computes each channel in double by its own curve and narrows to float last.
 */
#include "utils/colorramp.h"

#include <cmath>

namespace {

// Gives 1 at t = 0 and exp(-1), about 0.37, at t = 1/6 on either side.
double Band(double t) {
  return std::exp(-(6 * t) * (6 * t));
}

// At T = k this is scale / (e - 1), about 0.58 * scale.
double Planck(double scale, double k, double T) {
  return scale / (std::exp(k / T) - 1);
}

}  // namespace

math3::Color<float> ColorRamp(double x) {
  return {static_cast<float>(Band(x - 0.25) + 0.001), static_cast<float>(Band(x - 0.4) + 0.01),
          static_cast<float>(Band(x - 0.75))};
}

math3::Color<float> BlackbodyColor(double T) {
  return {static_cast<float>(Planck(39.01148986816406, 22135, T)),
          static_cast<float>(Planck(77.24409484863281, 26159, T)),
          static_cast<float>(Planck(205.16290283203125, 31972, T))};
}

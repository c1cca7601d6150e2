/*
 * Scales an object's point count with the square of its apparent size on screen, held between 10
 * and 6000.
 */
#include "world/pointbudget.h"

namespace {

constexpr int kFewestPoints = 10;
constexpr int kMostPoints = 6000;

}  // namespace

int PointBudget(double density, int width, double fov, float size, double distance2) {
  const double s = width * size / fov;
  const double n = density * s * s / (distance2 + static_cast<double>(size) * size);
  // Compared as a double, before the cast could overflow an int.
  if (n > kMostPoints) return kMostPoints;
  if (n >= kFewestPoints) return static_cast<int>(n);
  return kFewestPoints;
}

/*
 * Multiplies the point by the row-major matrix, divides by W when that is positive, clamps the
 * result to the inset rectangle and maps it to screen coordinates.
 */
#include "render/projecttoscreen.h"

#include <algorithm>
#include <cmath>

math3::Vec2<double> ProjectToScreen(const double m[16], const math3::Vec3<double>& p,
                                    const math3::Vec2<double>& screen, const math3::Vec2<double>& border,
                                    bool* off_screen, double* angle) {
  double row[4];
  for (int r = 0; r < 4; ++r)
    row[r] = m[4 * r] * p.x + m[4 * r + 1] * p.y + m[4 * r + 2] * p.z + m[4 * r + 3];
  const double X = row[0], Y = row[1], Z = row[2], W = row[3];
  *angle = std::atan2(std::sqrt(X * X + Y * Y), Z);
  // The part of the screen inside the border, in normalised device units.
  const double rx = (screen.x - 2 * border.x) / screen.x;
  const double ry = (screen.y - 2 * border.y) / screen.y;
  double x, y;
  if (W > 1e-10) {
    *off_screen = false;
    x = X / W;
    y = Y / W;
    // Scaling both keeps the point on its ray from the centre.
    if (x < -rx) {
      // y is scaled before x is overwritten, since the factor needs the old x: with rx 0.9, (-1.8,
      // 0.6) becomes (-0.9, 0.3).
      y *= -rx / x;
      x = -rx;
      *off_screen = true;
    } else if (x > rx) {
      y *= rx / x;
      x = rx;
      *off_screen = true;
    }
    if (y < -ry) {
      x *= -ry / y;
      y = -ry;
      *off_screen = true;
    } else if (y > ry) {
      x *= ry / y;
      y = ry;
      *off_screen = true;
    }
  } else {
    // Dividing by a negative W would mirror the point, so X and Y are stretched to the nearer edge
    // instead; 1e-20 keeps a zero X or Y from dividing by zero.
    const double s = std::min(rx / (std::fabs(X) + 1e-20), ry / (std::fabs(Y) + 1e-20));
    x = X * s;
    y = Y * s;
    *off_screen = true;
  }
  return {screen.x * (x + 1) / 2, screen.y * (1 - y) / 2};
}

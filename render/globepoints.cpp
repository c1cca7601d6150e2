/*
 * Computes 256 points on the first draw, keeps them for the life of the program and draws them
 * from client memory, so no array buffer may be bound.
 */
#include "render/globepoints.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kPoints = 256;

// Points spread evenly over the unit sphere along a golden-angle spiral.
const std::vector<float>& GlobePoints() {
  static const std::vector<float> points = [] {
    std::vector<float> p;
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < kPoints; ++i) {
      // Equal steps in height cover equal areas of the sphere. The half step keeps points off the
      // poles: y runs from 0.99609375 at i = 0 to -0.99609375 at i = 255.
      double y = 1.0 - 2.0 * (i + 0.5) / kPoints;
      double r = std::sqrt(1.0 - y * y);
      p.push_back(static_cast<float>(r * std::cos(golden * i)));
      p.push_back(static_cast<float>(y));
      p.push_back(static_cast<float>(r * std::sin(golden * i)));
    }
    return p;
  }();
  return points;
}

}  // namespace

void DrawGlobePoints() {
  const std::vector<float>& points = GlobePoints();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, points.data());
  glDrawArrays(GL_POINTS, 0, kPoints);
  glDisableClientState(GL_VERTEX_ARRAY);
}

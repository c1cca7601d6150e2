// Shared by the tests that draw with the game view: its camera and culling planes taken from GL, and
// the camera the HUD passes leave.
#pragma once

#include <GL/glew.h>

#include "render/drawer3d.h"
#include "utils/pi.h"

namespace worldtest {

// The drawer's clip matrix and culling planes from the projection and model-view GL holds now.
inline void PlanesFromGL(Drawer3D& drawer) {
  double p[16], m[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += p[k * 4 + r] * m[c * 4 + k];
      drawer.clip_matrix[r][c] = sum;
    }
  drawer.ComputeFrustumPlanes();
}

// The drawer as the HUD passes leave it: a camera at the origin looking down -z with a field of view
// of 90 degrees (a bare drawer has no player, so the HUD's eye is the origin), and GL in screen units
// of a width x height view, origin top left, stretched over the whole GL viewport.
inline void PrepareHUD(Drawer3D& drawer, int width, int height) {
  drawer.viewport_width = width;
  drawer.viewport_height = height;
  drawer.field_of_view = kPi / 2;
  drawer.focal_length = width / 2.0;
  const double aspect = static_cast<double>(height) / width;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-0.1, 0.1, -0.1 * aspect, 0.1 * aspect, 0.1, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  PlanesFromGL(drawer);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -10, 10);
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace worldtest

// Minimal stand-in: the HUD, HUD markers and off-screen renders the objects call, until the HUD and
// off-screen rendering of the game view are built.
#include <GL/glew.h>

#include <cmath>

#include "render/drawer3d.h"

namespace {

// The current projection times modelview, column-major as GL keeps it.
void ClipMatrix(double m[16]) {
  double p[16], v[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  glGetDoublev(GL_MODELVIEW_MATRIX, v);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += p[k * 4 + r] * v[c * 4 + k];
      m[c * 4 + r] = s;
    }
}

// A small square in window coordinates at the projected point; nothing when it lies off screen or
// behind the camera.
void DrawMarker(const math3::Vec3<double>& pos) {
  double m[16];
  ClipMatrix(m);
  double clip[4];
  for (int r = 0; r < 4; ++r) clip[r] = m[r] * pos.x + m[4 + r] * pos.y + m[8 + r] * pos.z + m[12 + r];
  if (clip[3] <= 0) return;
  double x = clip[0] / clip[3], y = clip[1] / clip[3];
  if (std::fabs(x) > 1 || std::fabs(y) > 1) return;

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glPointSize(4.0f);
  glBegin(GL_POINTS);
  glVertex2d(x, y);
  glEnd();
  glPointSize(1.0f);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

// Minimal stand-in: the built-in HUD draws nothing until it is built.
void Drawer3D::DrawHUD(bool) {}

void Drawer3D::DrawHUDText(const math3::Vec3<double>& pos, const std::string&, const std::string&,
                           const math3::Vec3<double>&, bool, double, int, bool, const math3::Color<float>&,
                           bool) {
  DrawMarker(pos);
}

void Drawer3D::DrawHUDBox(const math3::Vec3<double>& pos, const std::string&, const math3::Vec3<float>&,
                          const math3::Color<float>& color, const std::string&, float, bool) {
  glColor3f(color.r, color.g, color.b);
  DrawMarker(pos);
}

void Drawer3D::DrawImpactBlob(const math3::Color<float>& color, const math3::Vec3<double>& point) {
  glColor3f(color.r, color.g, color.b);
  DrawMarker(point);
}

void Drawer3D::RenderScreenshot(const std::string&, int, int) {}

void Drawer3D::RenderImage(const std::string&, int, int, const std::string&, const std::string&, double,
                           double) {}

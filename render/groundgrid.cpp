/*
 * Draws a textured ground rectangle centred on the origin, split by a gap along each axis, and
 * then labels the positive ends of both axes. The quads take their texture coordinates from their
 * positions, so the texture repeats once per world unit whatever the extent.
 */
#include "render/groundgrid.h"

#include <GL/glew.h>

#include "glhelper/gl/textdraw.h"
#include "glhelper/gl/texturemanager.h"
#include "render/drawer3d.h"

void QuadVertex(const math3::Vec2<double>& p) {
  glTexCoord2d(p.x, p.y);
  glVertex3d(p.x, p.y, 0);
}

void DrawQuad2D(const math3::Vec2<double>& a, const math3::Vec2<double>& b) {
  QuadVertex({a.x, a.y});
  QuadVertex({a.x, b.y});
  QuadVertex({b.x, b.y});
  QuadVertex({b.x, a.y});
}

namespace {

// The negative y scale turns the text upright, because text runs y down while the grid's y runs
// up.
void DrawLabel(const char* text, double x, double y) {
  glPushMatrix();
  glTranslated(x, y, 0);
  glScaled(0.03, -0.03, 0.03);
  DrawText(text, true);
  glPopMatrix();
}

}  // namespace

void Drawer3D::DrawGrid() {
  const double w = grid_extent.x / 2;
  const double h = grid_extent.y / 2;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, GetGLMTextureManager()->GetTextureId("$$data/grid_texture.png"));
  glColor3f(1, 1, 1);
  // Coordinates run below 0 and above 1, for example from -50 to 50 for an extent of 100, so the
  // texture must repeat.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Four squares that leave a gap of 0.1 along both axes.
  glBegin(GL_QUADS);
  DrawQuad2D({-w, -h}, {-0.05, -0.05});
  DrawQuad2D({0.05, -h}, {w, -0.05});
  DrawQuad2D({-w, 0.05}, {-0.05, h});
  DrawQuad2D({0.05, 0.05}, {w, h});
  glEnd();

  glColor3f(1, 1, 1);
  BeginText("$$data/sans.ftli", 20, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const double line = GetTextLineHeight();
  // Labels are scaled by 0.03, so 0.015 is half a line and 0.03 a whole one: with a line height of
  // 20, +x is raised by 0.3 and +y by 0.6 beyond the edge.
  DrawLabel("+x", w, 0.015 * line);
  DrawLabel("+y", 0, h + 0.03 * line);
  EndText();
}

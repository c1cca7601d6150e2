/*
 * Blends a black rectangle, 3 units larger on each side than the one given, over the picture.
 */
#include "render/hudbacking.h"

#include <GL/glew.h>

void DrawHUDBacking(double x, double y, double width, double height, double opacity) {
  const double margin = 3;
  // These bits cover the colour, blend function and enables changed below; changing other state
  // here would need its own bit.
  glPushAttrib(GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  // As the colour is black, the picture is scaled by 1 - opacity.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4d(0, 0, 0, opacity);
  glBegin(GL_QUADS);
  glVertex2d(x - margin, y - margin);
  glVertex2d(x + width + margin, y - margin);
  glVertex2d(x + width + margin, y + height + margin);
  glVertex2d(x - margin, y + height + margin);
  glEnd();
  glPopAttrib();
}

/*
 * Draws black quads behind lines of text, between a begin and end pair that saves and restores the
 * OpenGL state around them.
 */
#include "world/hudbacking.h"

#include <GL/glew.h>

#include "glhelper/gl/textdraw.h"

void DrawHUDTextBacking(const std::string& text, double x, double y, double opacity) {
  const double margin = 2;
  const double line_height = GetTextLineHeight();
  BeginHUDShadow(opacity);
  // Disabled after BeginHUDShadow has saved the enabled states, so EndHUDShadow brings both back.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glBegin(GL_QUADS);
  size_t start = 0;
  // An empty line gets no quad but still moves top down, keeping later patches level with their
  // lines.
  for (double top = y; start <= text.size(); top += line_height) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const double width = MeasureText(text.substr(start, end - start)).x;
    if (width > 0) {
      glVertex2d(x - margin, top - margin);
      glVertex2d(x + width + margin, top - margin);
      glVertex2d(x + width + margin, top + line_height + margin);
      glVertex2d(x - margin, top + line_height + margin);
    }
    start = end + 1;
  }
  glEnd();
  EndHUDShadow();
}

void BeginHUDShadow(double opacity) {
  // State changed before EndHUDShadow needs its group in this mask, or the change outlasts the
  // pop.
  glPushAttrib(GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_LINE_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4d(0, 0, 0, opacity);
  glLineWidth(3);
}

void EndHUDShadow() {
  glPopAttrib();
}

#include "glhelper/gu/gu_testnode.h"

#include <GL/glew.h>

#include "glhelper/config/textconvert.h"
#include "glhelper/gl/textdraw.h"

namespace gu {
namespace {

// One quad whose corners are red, green, yellow and blue, in this order.
void GradientQuad(const math3::Vec2<double> (&corners)[4]) {
  static const float colors[4][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}};
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glColor3fv(colors[i]);
    glVertex2d(corners[i].x, corners[i].y);
  }
  glEnd();
}

}  // namespace

TestNode::TestNode(UIManager& mgr, const math3::Vec2<double>& min, const math3::Vec2<double>& max,
                   const math3::Vec2<double>& prio)
    : UINode(&mgr), min_size(min), max_size(max), priority(prio) {}

math3::Vec2<double> TestNode::GetPriority() {
  return priority;
}

void TestNode::Draw(DrawParams& params) {
  params.used_size = ClampedSize(params.size, min_size, max_size);
  drawn_size = params.used_size;
  if (params.draw_flag != DrawParams::kDraw) return;
  const double w = drawn_size.x;
  const double h = drawn_size.y;
  GradientQuad({{0, 0}, {0, h}, {w, h}, {w, 0}});
  if (marker.x >= 0) {
    const double x = marker.x;
    const double y = marker.y;
    GradientQuad({{x - 5, y}, {x, y + 5}, {x + 5, y}, {x, y - 5}});
  }
  // Drawing text leaves the matrix at the pen after it; the caller's matrix is kept, so nodes drawn
  // after this one in the same place, such as an overlay's, are not shifted by the label.
  glPushMatrix();
  BeginText("", 14, 0);
  glColor3f(1, 1, 1);
  DrawText(SizeLabel(), false);
  EndText();
  glPopMatrix();
}

std::string TestNode::SizeLabel() const {
  return ToString<double>(drawn_size.x) + "x" + ToString<double>(drawn_size.y);
}

bool TestNode::OnMouse(const math3::Vec2<double>& position, int event, const MouseState&, const MouseState&) {
  marker = event == kMouseOutside ? math3::Vec2<double>(-100, -100) : position;
  return true;
}

}  // namespace gu

// A probe leaf for GL drawing tests: notes the modelview translation and the scissor state it is drawn
// under.
#pragma once

#include <GL/glew.h>

#include "tests/glhelper/gu/gu_probe_node.h"

namespace testsupport {

class PlacedNode : public ProbeNode {
 public:
  using ProbeNode::ProbeNode;
  void Draw(gu::DrawParams& p) override {
    ProbeNode::Draw(p);
    if (!p.draw_flag) return;
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    at = {m[12], m[13]};
    scissor_on = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
  }

  math3::Vec2<double> at{-1, -1};
  bool scissor_on = false;
  GLint scissor[4] = {};
};

}  // namespace testsupport

// Shared by the object drawing tests: a black 64 x 64 view of the square from -4 to 4 around the
// origin, the data folder's shaders and the globe mesh.
#pragma once

#include <cmath>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/glstate.h"
#include "render/drawer3d.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "utils/pi.h"
#include "world/globemesh.h"
#include "world/meshbuffers.h"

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

// A vertex buffer's size, usage and floats as GL holds them.
struct BufferState {
  GLint size = 0;
  GLint usage = 0;
  std::vector<float> floats;
};

inline BufferState ReadBuffer(GLuint id) {
  BufferState s;
  glBindBuffer(GL_ARRAY_BUFFER, id);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &s.size);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &s.usage);
  s.floats.resize(static_cast<size_t>(s.size) / sizeof(float));
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, s.size, s.floats.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return s;
}

// What an object's draw must hand back unchanged.
struct DrawState {
  GLint modelview_depth = 0, program = 0, array_buffer = 0;
  GLboolean vertex_array = 0, colour_array = 0, blend = 0, depth_test = 0;

  static DrawState Read() {
    DrawState s;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelview_depth);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.array_buffer);
    s.vertex_array = glIsEnabled(GL_VERTEX_ARRAY);
    s.colour_array = glIsEnabled(GL_COLOR_ARRAY);
    s.blend = glIsEnabled(GL_BLEND);
    s.depth_test = glIsEnabled(GL_DEPTH_TEST);
    return s;
  }
  bool operator==(const DrawState& o) const {
    return modelview_depth == o.modelview_depth && program == o.program && array_buffer == o.array_buffer &&
           vertex_array == o.vertex_array && colour_array == o.colour_array && blend == o.blend &&
           depth_test == o.depth_test;
  }
};

// Points drawn by one Draw3D of the object.
template <class Object>
int PointsDrawnBy(Object& object, Drawer3D& drawer) {
  const int before = DrawnPointsCounter();
  object.Draw3D(&drawer);
  return DrawnPointsCounter() - before;
}

class SceneDrawTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
    // main builds the mesh before the first frame; its buffer's one-time upload logs its GL checks.
    if (GetGlobeMesh().vertices.empty()) BuildGlobeMesh();
    {
      testsupport::CaptureStreams quiet;
      GetGlobeMeshBuffer();
    }
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glUseProgram(0);
  }
};

}  // namespace worldtest

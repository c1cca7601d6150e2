// Shared by the object drawing tests: a black 64 x 64 view of the square from -4 to 4 around the
// origin, the data folder's shaders and the globe mesh.
#pragma once

#include <cmath>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/glstate.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "world/globemesh.h"
#include "world/meshbuffers.h"
#include "world/objectview.h"

namespace worldtest {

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
int PointsDrawnBy(Object& object, ObjectView& drawer) {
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

// Shared by the object drawing tests: a black 64 x 64 view of the square from -4 to 4 around the
// origin, the data folder's shaders and the globe mesh.
#pragma once

#include "glhelper/config/vfs.h"
#include "glhelper/gl/glstate.h"
#include "render/drawer3d.h"
#include "render/meshbuffers.h"
#include "shell/globemesh.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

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

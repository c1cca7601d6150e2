// Shared by the object drawing tests: a black 64 x 64 view of the square from -4 to 4 around the
// origin, and the data folder's shaders.
#pragma once

#include "glhelper/config/vfs.h"
#include "tests/support/display_harness.h"

namespace worldtest {

class SceneDrawTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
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

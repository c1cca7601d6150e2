// The window context's hidden window with GLEW, opened once per test program: the interface draws
// text, so the application object needs it.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "tests/support/capture.h"

namespace shelltest {

inline void OpenHiddenWindow() {
  glfw27::SetHiddenWindows(true);
  if (glfw27::WindowOpened()) return;
  testsupport::CaptureStreams quiet;
  ASSERT_TRUE(GetContextWrapper()->OpenWindow()) << "no display";
  glewExperimental = GL_TRUE;
  ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
}

}  // namespace shelltest

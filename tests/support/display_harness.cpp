#include "tests/support/display_harness.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {
namespace {

GLFWwindow* gWindow = nullptr;
std::string gError;
// True while the attribute stacks hold the state a test started from.
bool gStatePushed = false;

void OnGlfwError(int code, const char* text) {
  gError = "GLFW error " + std::to_string(code) + ": " + text;
}

}  // namespace

// The context lives as long as the test program, as the game's lives as long as the game: the GL objects
// the code under test keeps in program-wide holders (shader programs, buffers, textures) stay valid for
// the next suite, and for the next run of a repeated one. A test that ended GLFW since (the window
// tests do) leaves it to be made again.
void DisplayTest::SetUpTestSuite() {
  if (gWindow && glfwGetCurrentContext() == gWindow) return;
  gWindow = nullptr;
  gStatePushed = false;
  gError.clear();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    gError = "no DISPLAY set: GL tests need an X server (run them under xvfb-run)";
    return;
  }
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    if (gError.empty()) gError = "glfwInit failed";
    return;
  }
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  gWindow = glfwCreateWindow(kWidth, kHeight, "test", nullptr, nullptr);
  if (!gWindow) {
    if (gError.empty()) gError = "glfwCreateWindow failed";
    glfwTerminate();
    return;
  }
  glfwMakeContextCurrent(gWindow);
  glewExperimental = GL_TRUE;
  GLenum err = glewInit();
  // GLEW 2.2 on a GLX context reports GLEW_ERROR_NO_GLX_DISPLAY only for EGL; anything else is fatal.
  if (err != GLEW_OK) {
    gError = std::string("glewInit failed: ") + reinterpret_cast<const char*>(glewGetErrorString(err));
    glfwDestroyWindow(gWindow);
    gWindow = nullptr;
    glfwTerminate();
  }
}

void DisplayTest::SetUp() {
  ASSERT_NE(gWindow, nullptr) << "no GL context: " << gError;
  glfwMakeContextCurrent(gWindow);
  ResetState();
  glViewport(0, 0, kWidth, kHeight);
}

// The tests of a suite share one context (making one costs more than most tests): each starts from the
// state the first one found, restored here rather than in TearDown, which fixtures may override.
void DisplayTest::ResetState() {
  if (gStatePushed) {
    // Down to the level pushed here, whatever a test pushed on it.
    GLint depth = 0;
    for (glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth); depth > 0; --depth) glPopClientAttrib();
    for (glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth); depth > 0; --depth) glPopAttrib();
  }
  // What a test that popped that level too leaves for the next, as the priced drawing reads it.
  glPointSize(1);
  glLineWidth(1);
  glPixelZoom(1, 1);
  // Where clears and pixel transfers land and what they read.
  glRenderMode(GL_RENDER);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  for (GLenum store : {GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,
                       GL_PACK_SKIP_PIXELS, GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES, GL_UNPACK_SWAP_BYTES,
                       GL_UNPACK_LSB_FIRST, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                       GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES})
    glPixelStorei(store, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glUseProgram(0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  for (GLenum target :
       {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER})
    glBindBuffer(target, 0);
  // Each matrix stack down to its last matrix, whatever a test pushed.
  const GLenum stacks[3][2] = {{GL_TEXTURE, GL_TEXTURE_STACK_DEPTH},
                               {GL_PROJECTION, GL_PROJECTION_STACK_DEPTH},
                               {GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH}};
  for (const auto& stack : stacks) {
    glMatrixMode(stack[0]);
    GLint depth = 1;
    for (glGetIntegerv(stack[1], &depth); depth > 1; --depth) glPopMatrix();
    glLoadIdentity();
  }
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  gStatePushed = true;
  while (glGetError() != GL_NO_ERROR) {
  }
}

GLFWwindow* DisplayTest::Window() {
  return gWindow;
}

std::vector<uint8_t> DisplayTest::ReadPixels(int x, int y, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

int DisplayTest::LitPixels(int x, int y, int w, int h) {
  const std::vector<uint8_t> px = ReadPixels(x, y, w, h);
  int lit = 0;
  for (size_t i = 0; i < px.size(); i += 4) lit += (px[i] | px[i + 1] | px[i + 2]) != 0;
  return lit;
}

}  // namespace testsupport

/*
 * Setting the screen framebuffer only stores its name, which takes effect at the next
 * BindCurrentFramebuffer; the point counter is shared by reference.
 */
#include "glhelper/gl/glstate.h"

namespace {

GLuint screen_framebuffer = 0;

}  // namespace

void SetCurrentFramebuffer(GLuint id) {
  screen_framebuffer = id;
}

GLuint GetCurrentFramebuffer() {
  return screen_framebuffer;
}

void BindCurrentFramebuffer() {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, screen_framebuffer);
}

int& DrawnPointsCounter() {
  static int drawn_points = 0;
  return drawn_points;
}

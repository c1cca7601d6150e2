#include "glhelper/gl/finishwithin.h"

#include <GL/glew.h>

bool FinishWithin(double seconds) {
  if (!GLEW_VERSION_3_2 && !GLEW_ARB_sync) {
    glFinish();
    return true;
  }
  // Mesa's llvmpipe gives a fence made before a flush as done at once, whatever it still draws.
  glFlush();
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!fence) {
    glFinish();
    return true;
  }
  const GLuint64 nanoseconds = seconds > 0 ? static_cast<GLuint64>(seconds * 1e9) : 0;
  const GLenum waited = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, nanoseconds);
  glDeleteSync(fence);
  return waited == GL_ALREADY_SIGNALED || waited == GL_CONDITION_SATISFIED;
}

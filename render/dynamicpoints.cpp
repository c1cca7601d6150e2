// The world's particles drawn straight from the world's array as the scene's dynamic points.
#include <GL/glew.h>

#include <cstddef>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "utils/log.h"
#include "world/world.h"
#include "world/worldholder.h"

// Particles are read in place: positions, colours and previous positions are interleaved in one
// array, so the three pointers share one stride and differ in their offset. glUniform1f writes to
// the program in use, so this program must already be current.
void Drawer3D::DrawDynamicPoints() {
  ProgramObject* program = GetPlankpointShader();
  // Takes a pending error off the queue, so that an older one does not fail the first check below.
  glGetError();
  glUniform1f(glGetUniformLocation(program->id, "interp_t"), static_cast<float>(interp_weight));
  const std::vector<Particle>& particles = GetWorld()->particles;
  if (particles.empty()) return;
  const char* base = reinterpret_cast<const char*>(particles.data());
  const GLsizei stride = sizeof(Particle);
  GLint old_vertex = -1;
  try {
    // With no buffer bound, the pointers below are client memory addresses; with one bound, GL
    // would read them as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    CheckGLErrorThrow("glBindBuffer 0", false);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base + offsetof(Particle, pos));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(Particle, color));
    CheckGLErrorThrow("glClientState; gl*Pointer", false);
    // GL gives -1 when the program has no such active attribute. The points are then drawn without
    // previous positions, and old_vertex stays -1 so that the cleanup skips it.
    const GLint location = glGetAttribLocation(program->id, "old_vertex");
    if (CheckGLError("glGetAttribLocation", false) == GL_NO_ERROR && location != -1) {
      old_vertex = location;
      glEnableVertexAttribArray(static_cast<GLuint>(old_vertex));
      CheckGLErrorThrow("glEnableVertexAttribArray", false);
      glVertexAttribPointer(static_cast<GLuint>(old_vertex), 3, GL_FLOAT, GL_FALSE, stride,
                            base + offsetof(Particle, old_pos));
      CheckGLErrorThrow("glVertexAttribPointer", false);
    }
    // GL reads the client arrays during this call, so the vector must not be resized before it
    // returns.
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(particles.size()));
    CheckGLErrorThrow("glDrawArrays", false);
  } catch (const GLException&) {
    VLOG("GLException in Drawer3D::DrawDynamicPoints");
  }
  // The pointers lead into the world's array, which may move before the next draw.
  if (old_vertex != -1) glDisableVertexAttribArray(static_cast<GLuint>(old_vertex));
  // Reached after a caught GL error too, so the arrays do not stay enabled for later draws.
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}

/*
 * Collects line segments in memory, uploads them once and draws them from a GL buffer. Prepare has
 * to run before Draw and has its callback fill the vertices. The list is kept after the upload
 * because Draw takes its vertex count from it, so it must not change once it is uploaded.
 */
#include "bots/linemesh.h"

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"

namespace {

// Undoes the drawing's GL changes when it ends, also by an exception.
struct LineDrawRestore {
  ~LineDrawRestore() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (txpos >= 0) glDisableVertexAttribArray(static_cast<GLuint>(txpos));
    glPopMatrix();
  }
  GLint txpos = -1;
};

const void* LineBufferOffset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

}  // namespace

LineMesh::~LineMesh() {
  // A mesh that was never prepared makes no GL call here, so it needs no context to be destroyed.
  if (!prepared) return;
  glDeleteBuffers(1, &buffer);
  CheckGLError("glDeleteBuffers", false);
}

void LineMesh::Add(const math3::Vec3<float>& p, uint32_t colour, float s) {
  // Full() is not tested here; the caller has to stop the growth. Two calls make one segment.
  vertices.push_back({p.x, p.y, p.z, colour, {s, 0.0f}});
}

void LineMesh::Prepare(const std::function<void()>& build) {
  if (prepared) return;
  // Set before anything can fail, so a failed bind is not tried again.
  prepared = 1;
  glGenBuffers(1, &buffer);
  CheckGLError("glGenBuffers", false);
  // Drains older errors so that the check after glBindBuffer sees that call's alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (CheckGLError("glBindBuffer", false) != GL_NO_ERROR) {
    gl_failed = true;
    return;
  }
  // The callback must leave the array buffer binding alone, as the upload goes to whatever is
  // bound.
  build();
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(LineVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void LineMesh::Draw(const math3::Pose<float>& pose, float scale, double brightness, double t) const {
  static const GLuint program = LineProgram();
  glPushMatrix();
  // Declared after the push, so the pop in its destructor has a match on every way out.
  LineDrawRestore restore;
  MultMatrixPosOri(pose);
  glScalef(scale, scale, scale);
  glUseProgram(program);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glUniform1f(glGetUniformLocation(program, "brightness"), static_cast<float>(brightness));
  glUniform1f(glGetUniformLocation(program, "t"), static_cast<float>(t));
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  CheckGLErrorThrow("gl*ClientState", false);
  const GLint txpos = glGetAttribLocation(program, "txpos");
  if (CheckGLError("glGetAttribLocation", false) == GL_NO_ERROR && txpos != -1) {
    glEnableVertexAttribArray(static_cast<GLuint>(txpos));
    // Recorded before the check that may throw, so the guard disables the array in that case too.
    restore.txpos = txpos;
    CheckGLErrorThrow("glEnableVertexAttribArray", false);
    glVertexAttribPointer(static_cast<GLuint>(txpos), 2, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          LineBufferOffset(offsetof(LineVertex, txpos)));
    CheckGLErrorThrow("glVertexAttribPointer", false);
  }
  // With a buffer bound, GL takes these pointers as byte offsets into it: position at 0, colour at
  // 12, txpos at 16.
  glVertexPointer(3, GL_FLOAT, sizeof(LineVertex), LineBufferOffset(0));
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(LineVertex), LineBufferOffset(offsetof(LineVertex, colour)));
  CheckGLErrorThrow("gl*Pointer", false);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size()));
}

GLuint LineProgram() {
  return GetShaderProgram("$$data/christmas_tree_line_v.glsl", "$$data/christmas_tree_line_f.glsl", "")->id;
}

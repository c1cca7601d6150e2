#include "glhelper/gl/bufferobject.h"

#include "glhelper/gl/glerror.h"

GLuint BufferObject::Id() {
  if (id_ != 0) return id_;
  // Discards an older pending error so the check below reports only this call.
  glGetError();
  glGenBuffers(1, &id_);
  if (CheckGLError("glGenBuffers", true) != GL_NO_ERROR) id_ = 0;
  return id_;
}

BufferObject::~BufferObject() {
  // A buffer never used has no name and needs no context to go away.
  if (id_ == 0) return;
  glGetError();
  glDeleteBuffers(1, &id_);
  CheckGLError("glDeleteBuffers", true);
}

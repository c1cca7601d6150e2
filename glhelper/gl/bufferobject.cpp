#include "glhelper/gl/bufferobject.h"

#include "glhelper/gl/glerror.h"

BufferObject::BufferObject() {
  // Discards an older pending error so the check below reports only this call.
  glGetError();
  glGenBuffers(1, &id);
  if (CheckGLError("glGenBuffers", true) != GL_NO_ERROR) id = 0;
}

BufferObject::~BufferObject() {
  glGetError();
  glDeleteBuffers(1, &id);
  CheckGLError("glDeleteBuffers", true);
}

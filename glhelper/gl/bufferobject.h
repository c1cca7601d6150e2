// Owner of one GL buffer name; the base of every vertex buffer, whose derived classes fill and draw it.
#pragma once

#include <GL/glew.h>

class BufferObject {
 public:
  // Creation and deletion errors are logged and otherwise ignored; a failed creation leaves id 0.
  BufferObject();
  virtual ~BufferObject();
  BufferObject(const BufferObject&) = delete;
  BufferObject& operator=(const BufferObject&) = delete;

  GLuint id = 0;
};

// Owner of one GL buffer name; the base of every vertex buffer, whose derived classes fill and draw it.
#pragma once

#include <GL/glew.h>

class BufferObject {
 public:
  // Makes no GL call: the name is created at first use, so buffers can be built before a context
  // exists (the world and its shapes for "--mkseeds").
  BufferObject() = default;
  virtual ~BufferObject();
  BufferObject(const BufferObject&) = delete;
  BufferObject& operator=(const BufferObject&) = delete;

  // The buffer's name, generated on the first call (a current GL context is needed then). Creation
  // errors are logged; a failed creation gives 0 and is tried again at the next call.
  GLuint Id();
  bool HasName() const { return id_ != 0; }

 private:
  GLuint id_ = 0;
};

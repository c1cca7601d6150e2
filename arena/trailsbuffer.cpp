/*
 * Keeps a ring of line vertices on the GPU and draws what has been written. The constructor
 * reserves the storage, Append writes at write_pos and wraps round, and Clear resets the counters
 * without touching the buffer's contents. Draw covers vertices 0 to filled - 1 in buffer order,
 * not by age. GL_LINES joins vertices 0-1, 2-3 and so on, so segments stay whole as long as the
 * capacity and each appended count are even.
 */
#include "arena/trailsbuffer.h"

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"

namespace {

constexpr GLsizei kTrailStride = sizeof(TrailVertex);

// Position and count are in vertices, and the target buffer has to be bound already.
void Upload(const TrailVertex* data, int at, int n) {
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at) * kTrailStride,
                  static_cast<GLsizeiptr>(n) * kTrailStride, data);
}

}  // namespace

TrailsBuffer::TrailsBuffer(int capacity_) {
  glGetError();
  glBindBuffer(GL_ARRAY_BUFFER, Id());
  if (CheckGLError("glBindBuffer", false) != GL_NO_ERROR) {
    // Capacity stays 0, so Append stores nothing and Draw returns at its first test.
    gl_failed = true;
    return;
  }
  // A negative capacity would make the buffer size wrap.
  capacity = capacity_ > 0 ? capacity_ : 0;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity) * kTrailStride, nullptr, GL_DYNAMIC_DRAW);
  CheckGLError("glBufferData", false);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TrailsBuffer::Append(const TrailVertex* data, int n) {
  if (n <= 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, Id());
  if (n < capacity) {
    // The block is split at the end of the ring. With capacity 100, write_pos 90 and n = 20, ten
    // vertices go to 90..99 and ten to 0..9; write_pos becomes 10 and the ring counts as full.
    if (write_pos + n > capacity) {
      const int first = capacity - write_pos;
      Upload(data, write_pos, first);
      Upload(data + first, 0, n - first);
      write_pos = n - first;
      filled = capacity;
    } else {
      Upload(data, write_pos, n);
      write_pos += n;
      // Has to precede the wrap below: a block ending exactly at the capacity must raise filled to
      // the full size before write_pos returns to 0.
      if (write_pos > filled) filled = write_pos;
      if (write_pos == capacity) write_pos = 0;
    }
  } else if (capacity > 0) {
    // Only the newest vertices fit.
    Upload(data + (n - capacity), 0, capacity);
    write_pos = 0;
    filled = capacity;
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TrailsBuffer::Clear() {
  write_pos = 0;
  filled = 0;
}

void TrailsBuffer::Draw(int64_t frame_time, double point_brightness) {
  if (filled == 0) return;
  static ProgramObject* program =
      GetShaderProgram("$$data/simple_trail_v.glsl", "$$data/simple_trail_f.glsl", "");
  // A program that failed to build stays failed; its users skip it.
  if (!program->IsOk()) return;
  glGetError();
  glBindBuffer(GL_ARRAY_BUFFER, Id());
  CheckGLErrorThrow("glBindBuffer", false);
  glUseProgram(program->id);
  CheckGLErrorThrow("glUseProgram", false);
  glUniform1f(glGetUniformLocation(program->id, "brightness"),
              brightness * static_cast<float>(point_brightness));
  // Microseconds to seconds, multiplied in double before narrowing: 2500000 becomes 2.5.
  glUniform1f(glGetUniformLocation(program->id, "t"), static_cast<float>(frame_time * 0.000001));
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  CheckGLErrorThrow("glEnableClientState", false);
  // GL gives -1 when the linked program has no such active attribute; the time stamps are then
  // left out and the lines are drawn without them.
  GLint location = glGetAttribLocation(program->id, "vertex_t");
  if (CheckGLError("glGetAttribLocation", false) != GL_NO_ERROR) location = -1;
  if (location >= 0) {
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    CheckGLError("glEnableVertexAttribArray", false);
    // The stamp follows 12 bytes of position and 4 of colour, hence offset 16.
    glVertexAttribPointer(static_cast<GLuint>(location), 1, GL_FLOAT, GL_FALSE, kTrailStride,
                          reinterpret_cast<const void*>(16));
    CheckGLError("glVertexAttribPointer", false);
  }
  glVertexPointer(3, GL_FLOAT, kTrailStride, nullptr);
  glColorPointer(4, GL_UNSIGNED_BYTE, kTrailStride, reinterpret_cast<const void*>(12));
  CheckGLError("gl*Pointer", false);
  glDrawArrays(GL_LINES, 0, filled);
  if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

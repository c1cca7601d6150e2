// A fixed-capacity ring of line vertices in one GL buffer: owners append a few vertices per step, the
// oldest are overwritten once it is full, and the ring is drawn as segments that fade with their time.
#pragma once

#include <cstdint>

#include "glhelper/gl/bufferobject.h"
#include "utils/autopointers.h"

// One vertex of the ring, the GL buffer's vertex format.
struct TrailVertex {
  float x;
  float y;
  float z;
  uint32_t colour;  // RGBE-packed, four unsigned bytes
  float vertex_t;   // time stamp, read by the shader
  float unused[3];
};
static_assert(sizeof(TrailVertex) == 32, "the trail buffer's vertex stride is 32 bytes");

class TrailsBuffer : public BufferObject, public RefcountedContainer {
 public:
  // Needs a GL context; a buffer that cannot be set up keeps capacity 0 and never draws.
  explicit TrailsBuffer(int capacity);

  void Append(const TrailVertex* data, int n);
  void Clear();
  // Draws the filled part of the ring as GL_LINES with the trail program at the frame's game time
  // (microseconds) and the scene pass's point brightness; throws GLException.
  void Draw(int64_t frame_time, double point_brightness);

  int32_t capacity = 0;
  int32_t write_pos = 0;
  int32_t filled = 0;
  float brightness = 1.0f;
};

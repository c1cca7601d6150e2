// One point of the arena cloud, also the vertex format of the cloud's GL buffer.
#pragma once

#include <cstdint>

struct ArenaPoint {
  float x;  // generator coordinates
  float y;
  float z;
  uint32_t colour;  // RGBE-packed, handed to GL as four unsigned bytes
};
static_assert(sizeof(ArenaPoint) == 16, "the GL buffer's vertex stride is 16 bytes");

// The constants of the gl script table: OpenGL 1.1, a few of its extensions and the attribute bits.
#pragma once

#include <cstddef>
#include <cstdint>

struct GlConstant {
  const char* name;
  uint32_t value;
};

// Order matters: reverse lookups take the first name with a value.
extern const GlConstant kGlConstants[];
extern const size_t kGlConstantCount;

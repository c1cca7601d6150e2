// Lookups between the names and values of the gl table's constants.
#include "scripting/gl/glenums.h"

#include <cstring>

#include "scripting/gl/glconstants.h"

namespace {

bool FindEnum(const char* name, size_t length, uint32_t* value) {
  for (size_t i = 0; i < kGlConstantCount; ++i) {
    const char* candidate = kGlConstants[i].name;
    if (std::strncmp(candidate, name, length) == 0 && candidate[length] == '\0') {
      *value = kGlConstants[i].value;
      return true;
    }
  }
  return false;
}

}  // namespace

// Pieces are not trimmed, and the character right after a comma always belongs to the next piece.
// The last piece decides: when it is unknown, the OR of the earlier pieces stands if it is not 0.
bool ParseGlEnum(const char* text, size_t length, uint32_t* value) {
  uint32_t result = 0;
  size_t start = 0;
  size_t search = 0;
  for (;;) {
    const void* comma = search < length ? std::memchr(text + search, ',', length - search) : nullptr;
    if (!comma) break;
    size_t end = static_cast<const char*>(comma) - text;
    uint32_t piece = 0;
    if (FindEnum(text + start, end - start, &piece)) result |= piece;
    start = end + 1;
    search = end + 2;
  }
  uint32_t last = 0;
  if (FindEnum(text + start, length - start, &last)) {
    *value = result | last;
    return true;
  }
  *value = result;
  return result != 0;
}

const char* GlConstantName(uint32_t value) {
  if (value == 1) return kGlConstants[0].name;
  for (size_t i = 1; i < kGlConstantCount; ++i) {
    if (kGlConstants[i].value == value) return kGlConstants[i].name;
  }
  return nullptr;
}

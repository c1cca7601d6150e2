// The temporary arrays of the gl script calls, tracked so a Lua error can release them all.
#include "scripting/gl/glscratch.h"

#include <cstdlib>

namespace {

// A call holds at most a handful of arrays; the rest of the slots stay empty.
constexpr size_t kMaxHeld = 8;

alignas(alignof(std::max_align_t)) unsigned char scratch[kGlScratchSize];
bool scratch_used = false;
void* held[kMaxHeld] = {};

bool Track(void* array) {
  for (void*& slot : held) {
    if (!slot) {
      slot = array;
      return true;
    }
  }
  return false;
}

void Free(void* array) {
  if (array == scratch) {
    scratch_used = false;
  } else {
    std::free(array);
  }
}

}  // namespace

void* TakeGlTemporary(size_t bytes) {
  void* array = nullptr;
  if (bytes < kGlScratchSize && !scratch_used) {
    scratch_used = true;
    array = scratch;
  } else {
    array = std::malloc(bytes ? bytes : 1);
  }
  if (array && !Track(array)) {
    Free(array);
    return nullptr;
  }
  return array;
}

void ReleaseGlTemporary(void* array) {
  if (!array) return;
  for (void*& slot : held) {
    if (slot == array) slot = nullptr;
  }
  Free(array);
}

void ReleaseGlTemporaries() {
  for (void*& slot : held) {
    if (slot) Free(slot);
    slot = nullptr;
  }
}

#if VELTRANE_TEST_SEAMS
bool GlScratchInUse() {
  return scratch_used;
}

size_t HeldGlTemporaries() {
  size_t count = 0;
  for (void* slot : held) count += slot != nullptr;
  return count;
}
#endif

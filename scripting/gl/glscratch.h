// Temporary arrays of the gl script calls.
// Small ones share one static buffer, the rest come from the heap. Every array taken is tracked, so a
// Lua error can release them all before it unwinds.
#pragma once

#include <cstddef>

constexpr size_t kGlScratchSize = 1024;

// Null only when the heap is exhausted.
void* TakeGlTemporary(size_t bytes);
void ReleaseGlTemporary(void* array);
// Releases every array still held; called before raising a Lua error.
void ReleaseGlTemporaries();

#if VELTRANE_TEST_SEAMS
// For tests: whether the shared buffer is taken, and how many arrays are held.
bool GlScratchInUse();
size_t HeldGlTemporaries();
#endif

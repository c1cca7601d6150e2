// One point of the arena cloud, also the vertex format of the cloud's GL buffer; the cloud's array.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

struct ArenaPoint {
  float x;  // generator coordinates
  float y;
  float z;
  uint32_t colour;  // RGBE-packed, handed to GL as four unsigned bytes
};
static_assert(sizeof(ArenaPoint) == 16, "the GL buffer's vertex stride is 16 bytes");

// Leaves the elements a resize appends uninitialised: the pages of a new cloud are first touched by
// the build thread that fills them, not by the main thread in a frame (16 MB of zeroes took 64 ms).
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  explicit UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using ArenaPoints = std::vector<ArenaPoint, UninitializedAllocator<ArenaPoint>>;

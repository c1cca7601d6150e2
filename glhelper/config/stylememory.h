// Memory of style trees: their many small blocks come from pools in large regions that the kernel
// may back with huge pages, so loading a big file does not fault in fresh memory page by page.
#pragma once

#include <cstddef>
#include <new>

namespace gu {

// Thread-safe. Blocks of up to kStylePooledBytes are pooled and reused, never handed back to the
// system; larger ones are plain heap blocks.
constexpr size_t kStylePooledBytes = 256;
// Pooled blocks are aligned for pointers and sizes, which is all style trees hold.
constexpr size_t kStyleAlignment = alignof(void*);
void* StyleAllocate(size_t bytes);
// Takes the size the block was allocated with.
void StyleDeallocate(void* block, size_t bytes);

// A standard allocator over StyleAllocate, for the containers of style trees.
template <class T>
struct StyleAllocator {
  using value_type = T;

  StyleAllocator() = default;
  template <class U>
  StyleAllocator(const StyleAllocator<U>&) {}

  T* allocate(size_t n) {
    static_assert(alignof(T) <= kStyleAlignment, "style blocks are aligned for pointers only");
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(StyleAllocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) { StyleDeallocate(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const StyleAllocator<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const StyleAllocator<U>&) const {
    return false;
  }
};

}  // namespace gu

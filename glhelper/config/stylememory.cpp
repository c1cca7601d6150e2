#include "glhelper/config/stylememory.h"

#include <sys/mman.h>

// GCC announces AddressSanitizer with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VELTRANE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VELTRANE_LEAK_CHECKED 1
#endif
#endif
#if defined(VELTRANE_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdint>
#include <memory_resource>
#include <mutex>

namespace gu {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kRegion = 4 * kHugePage;

// Hands out the pools' chunks from huge-page aligned regions marked for huge pages: a huge page costs
// about as much to fault in as a small one, so a big load faults a few times instead of thousands.
// The chunks are never given back: the pools live as long as the process.
class HugePageRegions : public std::pmr::memory_resource {
 private:
  void* do_allocate(size_t bytes, size_t alignment) override {
    uintptr_t start = (next_ + alignment - 1) & ~(alignment - 1);
    if (next_ == 0 || start + bytes > end_) {
      // A chunk larger than a region gets one of its own; the open region stays in use.
      if (bytes > kRegion)
        return reinterpret_cast<void*>(MapRegion((bytes + kHugePage - 1) & ~(kHugePage - 1)));
      start = MapRegion(kRegion);
      end_ = start + kRegion;
    }
    next_ = start + bytes;
    return reinterpret_cast<void*>(start);
  }
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  // A new region of size bytes (a multiple of kHugePage), aligned to kHugePage.
  static uintptr_t MapRegion(size_t size) {
    void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (base + kHugePage - 1) & ~(kHugePage - 1);
    if (start > base) munmap(raw, start - base);
    if (start + size < base + size + kHugePage) {
      munmap(reinterpret_cast<void*>(start + size), base + size + kHugePage - start - size);
    }
    // Only advice: without huge pages the region is faulted in page by page as any other memory.
    madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#if defined(VELTRANE_LEAK_CHECKED)
    // Pooled blocks hold the only pointers to some heap blocks (long texts and names).
    __lsan_register_root_region(reinterpret_cast<void*>(start), size);
#endif
    return start;
  }

  uintptr_t next_ = 0;
  uintptr_t end_ = 0;
};

struct Pools {
  HugePageRegions regions;
  std::pmr::unsynchronized_pool_resource pools{std::pmr::pool_options{0, kStylePooledBytes}, &regions};
  std::mutex lock;
};

// Never destroyed: style trees held by other static objects may be freed after this one's
// destructor would have run.
Pools& ThePools() {
  alignas(Pools) static unsigned char storage[sizeof(Pools)];
  static Pools* pools = new (storage) Pools();
  return *pools;
}

}  // namespace

void* StyleAllocate(size_t bytes) {
  if (bytes > kStylePooledBytes) return ::operator new(bytes);
  Pools& p = ThePools();
  std::lock_guard<std::mutex> hold(p.lock);
  return p.pools.allocate(bytes, kStyleAlignment);
}

void StyleDeallocate(void* block, size_t bytes) {
  if (bytes > kStylePooledBytes) return ::operator delete(block);
  Pools& p = ThePools();
  std::lock_guard<std::mutex> hold(p.lock);
  p.pools.deallocate(block, bytes, kStyleAlignment);
}

}  // namespace gu

#undef VELTRANE_LEAK_CHECKED

/*
 * Checks two functions that hand out and take back memory blocks, and a movable holder of text.
 * Each block is given back with the byte count it was asked for. The tests look at alignment,
 * overlap, reuse, sizes beyond the pooled limit and use from two threads.
 */
#include "glhelper/config/stylememory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "glhelper/config/packedtext.h"

namespace {

bool Aligned(const void* p) {
  return reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t) == 0;
}

// More blocks than one region holds: every block stays apart from the others and keeps what was
// written into it.
TEST(StyleMemoryTest, BlocksAcrossRegionsStayApart) {
  // That is 19.2 million bytes in all. Each block is filled with the low byte of its index, so
  // neighbours differ and an overlap shows at a block's first or last byte.
  constexpr size_t kBlocks = 400000;
  constexpr size_t kBytes = 48;
  std::vector<unsigned char*> blocks;
  blocks.reserve(kBlocks);
  for (size_t i = 0; i < kBlocks; ++i) {
    auto* b = static_cast<unsigned char*>(gu::StyleAllocate(kBytes));
    ASSERT_TRUE(Aligned(b));
    std::memset(b, static_cast<int>(i & 0xff), kBytes);
    blocks.push_back(b);
  }
  for (size_t i = 0; i < kBlocks; ++i) {
    ASSERT_EQ(blocks[i][0], i & 0xff) << i;
    ASSERT_EQ(blocks[i][kBytes - 1], i & 0xff) << i;
  }
  for (unsigned char* b : blocks) gu::StyleDeallocate(b, kBytes);
}

TEST(StyleMemoryTest, FreedBlocksAreReused) {
  for (size_t bytes : {size_t{1}, size_t{24}, gu::kStylePooledBytes}) {
    void* first = gu::StyleAllocate(bytes);
    gu::StyleDeallocate(first, bytes);
    void* again = gu::StyleAllocate(bytes);
    // The block freed last has to be the first one given out again for its size.
    EXPECT_EQ(again, first) << bytes;
    gu::StyleDeallocate(again, bytes);
  }
}

TEST(StyleMemoryTest, LargeBlocks) {
  for (size_t bytes : {gu::kStylePooledBytes + 1, size_t{20} << 20}) {
    auto* b = static_cast<unsigned char*>(gu::StyleAllocate(bytes));
    ASSERT_TRUE(Aligned(b));
    std::memset(b, 0x5a, bytes);
    EXPECT_EQ(b[bytes - 1], 0x5a);
    gu::StyleDeallocate(b, bytes);
  }
}

TEST(StyleMemoryTest, ThreadsAllocateAtOnce) {
  auto churn = [] {
    std::vector<void*> blocks;
    for (int round = 0; round < 20; ++round) {
      for (size_t i = 0; i < 2000; ++i) blocks.push_back(gu::StyleAllocate(16 + i % 200));
      for (size_t i = 0; i < blocks.size(); ++i) gu::StyleDeallocate(blocks[i], 16 + i % 200);
      // The index gives the size both when allocating and when freeing (16 to 215 bytes), so each
      // round has to start again at blocks[0].
      blocks.clear();
    }
  };
  std::thread a(churn), b(churn);
  a.join();
  b.join();
}

TEST(PackedTextTest, HoldsMovesAndResets) {
  const std::string long_text(1000, 'x');
  for (const std::string& text : {std::string(), std::string("a;b"), long_text}) {
    gu::PackedText packed(text);
    ASSERT_TRUE(packed.Held());
    EXPECT_EQ(packed.Text(), text);
    gu::PackedText moved(std::move(packed));
    // A moved-from object is read on purpose: the move must leave it holding nothing, which
    // differs from holding an empty string.
    EXPECT_FALSE(packed.Held());
    EXPECT_EQ(moved.Text(), text);
    packed = std::move(moved);
    EXPECT_EQ(packed.Text(), text);
    packed.Reset();
    EXPECT_FALSE(packed.Held());
  }
  EXPECT_FALSE(gu::PackedText().Held());
}

}  // namespace

/*
 * Follows arrays from request to release: a small request is served from one static buffer while
 * that is free, others come from the heap, and each array counts as held until it is given back
 * singly or with all the rest.
 */
#include "scripting/gl/glscratch.h"

#include <gtest/gtest.h>

namespace {

class GlScratch : public ::testing::Test {
 protected:
  // An assertion that ends a test early leaves its arrays held; releasing them here gives the next
  // test a free buffer and a count of zero.
  void TearDown() override { ReleaseGlTemporaries(); }
};

TEST_F(GlScratch, OneSmallArrayPerCallUsesTheStaticBuffer) {
  void* first = TakeGlTemporary(100);
  EXPECT_TRUE(GlScratchInUse());
  void* second = TakeGlTemporary(100);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(HeldGlTemporaries(), 2u);
  ReleaseGlTemporary(first);
  EXPECT_FALSE(GlScratchInUse());
  // The freed static buffer serves the next small request again.
  EXPECT_EQ(TakeGlTemporary(10), first);
  ReleaseGlTemporary(first);
  ReleaseGlTemporary(second);
  EXPECT_EQ(HeldGlTemporaries(), 0u);
}

TEST_F(GlScratch, ArraysOfTheBufferSizeOrMoreComeFromTheHeap) {
  void* large = TakeGlTemporary(kGlScratchSize);
  ASSERT_NE(large, nullptr);
  EXPECT_FALSE(GlScratchInUse());
  void* small = TakeGlTemporary(kGlScratchSize - 1);
  EXPECT_TRUE(GlScratchInUse());
  ReleaseGlTemporary(large);
  ReleaseGlTemporary(small);
  EXPECT_FALSE(GlScratchInUse());
}

TEST_F(GlScratch, ReleasingAllFreesEveryHeldArrayAndTheBuffer) {
  TakeGlTemporary(8);
  TakeGlTemporary(8);
  TakeGlTemporary(4096);
  EXPECT_EQ(HeldGlTemporaries(), 3u);
  ReleaseGlTemporaries();
  EXPECT_EQ(HeldGlTemporaries(), 0u);
  EXPECT_FALSE(GlScratchInUse());
}

}  // namespace

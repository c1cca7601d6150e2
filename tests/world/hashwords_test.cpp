// The check-value hash: whole little-endian words, a short tail as one more word.
#include "world/hashwords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HashWords, FoldsLittleEndianWordsAndAShortTail) {
  struct Case {
    std::vector<unsigned char> bytes;
    uint32_t start;
    uint32_t hash;
  } cases[] = {
      {{1, 2, 3}, 0, 197121},
      {{1, 0, 0, 0, 2, 0}, 0, 65539},
      {{}, 5, 5},
      // 0xFFFFFFFF * 65537 + 0x04030201 wraps modulo 2^32.
      {{1, 2, 3, 4}, 0xFFFFFFFFu, static_cast<uint32_t>(0xFFFFFFFFull * 65537 + 0x04030201)},
  };
  for (const Case& c : cases) {
    uint32_t h = c.start;
    HashWords(h, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(h, c.hash) << c.bytes.size();
  }
  uint32_t h = 3;
  HashWord(h, 9);
  EXPECT_EQ(h, 3u * 65537 + 9);
}

}  // namespace

#include "glhelper/gu/gu_textindex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/gl/textdraw.h"

namespace {

// The character starts found by walking from the start of the text.
std::vector<int> Starts(const std::string& text) {
  std::vector<int> starts;
  for (int i = 0; i < static_cast<int>(text.size()); i += gu::CharLength(text, i)) starts.push_back(i);
  return starts;
}

const std::vector<std::string> kTexts = {
    "",
    "abc",
    "a\xc3\xa9\xe2\x82\xac"
    "b",                  // a, e-acute, euro sign, b
    "\xf0\x9f\x98\x80x",  // an emoji and x
    "\x80"
    "a\xc3",  // a stray continuation byte, a, a cut-off sequence
    "\xe2\x82"
    "b\xc3\xa9",      // a cut-off euro sign before b and e-acute
    "\xed\xa0\x80z",  // an encoded surrogate, which is no UTF-8
    "\xc0\xaf"
    "\xf4\x90\x80\x80",  // an over-long form and a value above U+10FFFF
};

// Text layout makes one character of each sequence the splitting finds.
TEST(GuTextIndex, SplitsTextAsLayoutDoes) {
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Starts(text).size(), Utf8ToWide(text).size());
  }
}

TEST(GuTextIndex, BoundariesAndEntriesAgreeWithTheSplitting) {
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text);
    const std::vector<int> starts = Starts(text);
    const int n = static_cast<int>(text.size());
    int k = -1;
    for (int i = 0; i < n; ++i) {
      if (k + 1 < static_cast<int>(starts.size()) && starts[k + 1] == i) ++k;
      const int next = k + 1 < static_cast<int>(starts.size()) ? starts[k + 1] : n;
      EXPECT_EQ(gu::CharStart(text, i), starts[k]) << i;
      EXPECT_EQ(gu::NextBoundary(text, i), next) << i;
      EXPECT_EQ(gu::PrevBoundary(text, i + 1), starts[k]) << i;
      EXPECT_EQ(gu::EntryOfByte(text, i, false), k + (starts[k] == i ? 0 : 1)) << i;
    }
    for (size_t e = 0; e < starts.size(); ++e) EXPECT_EQ(gu::ByteOfEntry(text, e, false), starts[e]);
    EXPECT_EQ(gu::ByteOfEntry(text, starts.size(), false), n);
    EXPECT_EQ(gu::EntryOfByte(text, n, false), static_cast<int>(starts.size()));
    EXPECT_EQ(gu::CharStart(text, n + 5), n);
    EXPECT_EQ(gu::CharStart(text, -2), 0);
    EXPECT_EQ(gu::PrevBoundary(text, 0), 0);
    EXPECT_EQ(gu::NextBoundary(text, n), n);
  }
}

TEST(GuTextIndex, LineFeedsTakeNoEntryWhenTheyBreakLines) {
  const std::string text = "a\nb";
  EXPECT_EQ(gu::EntryOfByte(text, 2, true), 1);
  EXPECT_EQ(gu::EntryOfByte(text, 2, false), 2);
  EXPECT_EQ(gu::ByteOfEntry(text, 1, true), 2);
  EXPECT_EQ(gu::ByteOfEntry(text, 2, true), 3);
  EXPECT_EQ(gu::ByteOfEntry(text, 1, false), 1);
}

}  // namespace

#include "utils/paths.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

struct BoolCase {
  std::string path;
  bool expected;
};

// In these cases a colon makes a path absolute when it stands right before the first separator:
// c:/x is absolute, c:x and a/c:/x are relative.
TEST(Paths, IsRelativePath) {
  const BoolCase cases[] = {{"", true},      {"/a", false},    {"\\a", false},   {"$$data/style.txt", false},
                            {"a/b", true},   {"c:x", true},    {"abc", true},    {"c:\\x", false},
                            {"c:/x", false}, {"a/c:/x", true}, {"a:b:/c", false}};
  for (const auto& c : cases) EXPECT_EQ(IsRelativePath(c.path), c.expected) << c.path;
}

TEST(Paths, HasExtension) {
  const BoolCase cases[] = {{"a.b/c", false},      {"a/b.c", true}, {"a\\b", false}, {".", true},
                            {"dir/.hidden", true}, {"name.", true}, {"", false},     {"a.b\\c", false}};
  for (const auto& c : cases) EXPECT_EQ(HasExtension(c.path), c.expected) << c.path;
}

struct TextCase {
  std::string in;
  std::string expected;
};

TEST(Paths, GetDirectory) {
  const TextCase cases[] = {{"a/b/c.txt", "a/b"}, {"/x", ""}, {"x", ""}, {"a\\b", "a"}, {"a/b/", "a/b"}};
  for (const auto& c : cases) EXPECT_EQ(GetDirectory(c.in), c.expected) << c.in;
}

// Unlike HasExtension, this takes whatever follows the last dot even across a separator, so a.b/c
// yields b/c.
TEST(Paths, GetExtensionLower) {
  const TextCase cases[] = {
      {"Song.OGG", "ogg"}, {"name.", ""}, {"name", ""}, {"a.b/c", "b/c"}, {"x.tar.GZ", "gz"}};
  for (const auto& c : cases) EXPECT_EQ(GetExtensionLower(c.in), c.expected) << c.in;
}

TEST(Paths, StripTrailingSeparators) {
  const TextCase cases[] = {{"a/b//\\", "a/b"}, {"a", "a"}, {"/", ""}, {"", ""}};
  for (const auto& c : cases) {
    std::string t = c.in;
    // The result and the changed argument must agree.
    EXPECT_EQ(StripTrailingSeparators(t), c.expected);
    EXPECT_EQ(t, c.expected);
  }
}

TEST(Paths, FileExists) {
  testsupport::TempDir dir;
  EXPECT_TRUE(FileExists(dir.Write("f.txt", "x")));
  EXPECT_FALSE(FileExists(dir.File("missing.txt")));
}

struct SplitCase {
  std::string text;
  std::vector<std::string> items;
};

// A semicolon ends an item, so "a;b;" holds two items and ";" one empty item. A backslash makes
// the next character literal, and a lone one at the end is dropped.
TEST(EscapedList, Split) {
  const SplitCase cases[] = {{"a;;b", {"a", "", "b"}},         {"a;b;", {"a", "b"}}, {"", {}},
                             {"a\\;b;c\\\\;", {"a;b", "c\\"}}, {"x\\", {"x"}},       {";", {""}}};
  for (const auto& c : cases) {
    // Splitting appends, so an entry already in the vector must survive.
    std::vector<std::string> out{"kept"};
    SplitEscapedList(c.text, out);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    EXPECT_EQ(out, expected) << c.text;
  }
}

// Ending each item with a semicolon keeps an empty list distinct from a list of one empty string.
TEST(EscapedList, JoinAndSplitAreInverse) {
  const std::vector<std::vector<std::string>> lists = {
      {}, {""}, {"a", "", "b"}, {"semi;colon", "back\\slash", ";", "\\"}, {"", ""}};
  for (const auto& list : lists) {
    std::vector<std::string> back;
    SplitEscapedList(JoinEscapedList(list), back);
    EXPECT_EQ(back, list);
  }
  EXPECT_EQ(JoinEscapedList({"a;b", "c"}), "a\\;b;c;");
  EXPECT_EQ(JoinEscapedList({}), "");
}

}  // namespace

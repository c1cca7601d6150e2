/*
 * Reads a directory one name at a time until an empty string marks the end, which is also the
 * answer for a directory that cannot be opened.
 */
#include "utils/directoryreader.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/temp_dir.h"

namespace {

TEST(DirectoryReader, ListsEveryEntryThenEmpty) {
  testsupport::TempDir dir;
  dir.Write("a.txt", "");
  dir.Write("sub/b.txt", "");
  gu::DirectoryReader reader(dir.Path());
  // A set, because the order of entries is up to the file system.
  std::set<std::string> names;
  for (std::string n = reader.NextEntry(); !n.empty(); n = reader.NextEntry()) names.insert(n);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "a.txt", "sub"}));
  EXPECT_EQ(reader.NextEntry(), "");
}

TEST(DirectoryReader, MissingDirectoryYieldsEmptyAtOnce) {
  gu::DirectoryReader reader(std::string("/nonexistent/veltrane/dir"));
  EXPECT_EQ(reader.NextEntry(), "");
  EXPECT_EQ(reader.NextEntry(), "");
}

}  // namespace

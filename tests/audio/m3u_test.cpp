// Reading and writing M3U playlists.
#include "audio/m3u.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "tests/audio/log_lines.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace {

using Entries = std::vector<std::string>;

// Maps "$$m3utest" to a fresh temporary folder, so "$$m3utest/x" and dir.File("x") name the same
// file and both ways of giving a path can be tested.
class M3U : public ::testing::Test {
 protected:
  void SetUp() override { GetVFS()->SetFolder("m3utest", dir.Path()); }

  // Loads into an empty list and keeps the log off the test's output; out receives it when given.
  Entries Load(const std::string& path, std::string* out = nullptr) {
    Entries entries;
    testsupport::CaptureStreams cap;
    LoadM3U(path, entries);
    if (out) *out = cap.Out();
    return entries;
  }

  // Binary mode, so line ends are compared as they were written.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempDir dir;
};

TEST_F(M3U, ReadsEntriesAsTheFileHoldsThem) {
  const std::string f = "$$m3utest/music_playlists";
  struct Case {
    const char* name;
    std::string text;
    Entries entries;
  };
  // A line is a comment only when # is its very first character; after a space it is a file name.
  // A colon marks an absolute path only ahead of any separator: "C:/e.ogg" stays as it is, while
  // "a/b:/c.ogg" gets the playlist's folder in front. That folder keeps its "$$" form.
  const std::vector<Case> cases = {
      {"line feeds", "/a.ogg\n/b.ogg\n", {"/a.ogg", "/b.ogg"}},
      {"carriage returns", "/a.ogg\r/b.ogg\r", {"/a.ogg", "/b.ogg"}},
      {"windows line ends", "/a.ogg\r\n/b.ogg\r\n", {"/a.ogg", "/b.ogg"}},
      {"last line unterminated", "/a.ogg\n/b.ogg", {"/a.ogg", "/b.ogg"}},
      {"blank and comment lines",
       "#EXTM3U\n\n#EXTINF:12,Title\n/a.ogg\n\n\n#EXTINF:3,B\r\n/b.ogg\n",
       {"/a.ogg", "/b.ogg"}},
      {"spaces kept", "  a.ogg \n # not a comment\n", {f + "/  a.ogg ", f + "/ # not a comment"}},
      {"relative", "music/a.ogg\na.ogg\n", {f + "/music/a.ogg", f + "/a.ogg"}},
      {"absolute",
       "$$data/a.ogg\n/b.ogg\n\\c.ogg\nC:\\d.ogg\nC:/e.ogg\n",
       {"$$data/a.ogg", "/b.ogg", "\\c.ogg", "C:\\d.ogg", "C:/e.ogg"}},
      {"colon after a separator", "a/b:/c.ogg\n", {f + "/a/b:/c.ogg"}},
      {"bytes unchanged", "/\xc3\xa4\tx.ogg\n", {"/\xc3\xa4\tx.ogg"}},
      {"empty", "", {}},
      {"comments only", "#EXTM3U\n#x\r\n", {}},
  };
  for (const Case& c : cases) {
    dir.Write("music_playlists/x.m3u", c.text);
    EXPECT_EQ(Load(f + "/x.m3u"), c.entries) << c.name;
  }
}

TEST_F(M3U, LogsEachEntryAndItsAbsolutePath) {
  dir.Write("list.m3u", "#EXTM3U\n/a.ogg\nsub/b.ogg\n");
  std::string out;
  // A relative entry logs two lines, as read and as resolved; an absolute one logs only the first.
  Load("$$m3utest/list.m3u", &out);
  EXPECT_EQ(
      testsupport::WithoutLineNumbers(out),
      "LoadM3U) M3U entry /a.ogg\nLoadM3U) M3U entry sub/b.ogg\nLoadM3U) rel, abs=$$m3utest/sub/b.ogg\n");
}

TEST_F(M3U, AppendsToTheEntriesGiven) {
  dir.Write("list.m3u", "/b.ogg\n");
  Entries entries = {"/a.ogg"};
  testsupport::CaptureStreams cap;
  LoadM3U(dir.File("list.m3u"), entries);
  EXPECT_EQ(entries, (Entries{"/a.ogg", "/b.ogg"}));
}

TEST_F(M3U, UnreadablePlaylistAddsNothingSilently) {
  // Writing a file below it makes folder.m3u a directory.
  dir.Write("folder.m3u/inside.ogg", "");
  // A pipe with no writer would block the open for good.
  ASSERT_EQ(mkfifo(dir.File("pipe.m3u").c_str(), 0600), 0);
  for (const std::string& path : {std::string("$$m3utest/missing.m3u"), std::string("$$m3utest/folder.m3u"),
                                  std::string("$$m3utest/pipe.m3u")}) {
    std::string out;
    EXPECT_EQ(Load(path, &out), Entries{}) << path;
    EXPECT_EQ(out, "") << path;
  }
}

TEST_F(M3U, PlaylistWithoutFolderResolvesInTheWorkingFolder) {
  // Lies outside the temporary folder, so the test removes it itself.
  const std::string cwd_list = "m3u_test_cwd.m3u";
  std::ofstream(cwd_list) << "a.ogg\n";
  EXPECT_EQ(Load(cwd_list), Entries{"./a.ogg"});
  std::remove(cwd_list.c_str());
}

TEST_F(M3U, ReadsLinesByteByByte) {
  const std::string path = dir.Write("lines", "a\r\nb\rc\n\nd");
  FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  Entries lines;
  // CR and LF each end a line, so "a\r\nb" gives an empty line between a and b. The seventh call
  // is already at the end of the file and also returns "", so an empty result alone does not tell
  // a blank line from the end.
  for (int i = 0; i < 7; ++i) lines.push_back(ReadM3ULine(f));
  std::fclose(f);
  EXPECT_EQ(lines, (Entries{"a", "", "b", "c", "", "d", ""}));
}

TEST_F(M3U, WritesRealPathsOnePerLine) {
  struct Case {
    std::string name;
    std::string written;
  };
  // An .m3u ending counts in either case and keeps its spelling; any other name, even one with an
  // extension, gets ".m3u" appended.
  const std::vector<Case> cases = {
      {"saved", "saved.m3u"},
      {"saved.m3u", "saved.m3u"},
      {"saved.M3U", "saved.M3U"},
      {"saved.txt", "saved.txt.m3u"},
  };
  // Only the "$$" path changes when written. The semicolon is no separator, and a relative name
  // stays relative.
  const Entries files = {"$$m3utest/music/a.ogg", "/abs/b;c.ogg", "rel.ogg"};
  for (const Case& c : cases) {
    testsupport::CaptureStreams cap;
    ASSERT_TRUE(SaveM3U(dir.File(c.name), files)) << c.name;
    EXPECT_EQ(Read(dir.File(c.written)), dir.Path() + "/music/a.ogg\n/abs/b;c.ogg\nrel.ogg\n") << c.name;
    // Two cases write saved.m3u, so a file left by the first could hide a failure of the second.
    std::remove(dir.File(c.written).c_str());
  }
}

TEST_F(M3U, WrittenPlaylistReadsBackToTheSameFiles) {
  const Entries files = {"$$m3utest/music/a.ogg", "/abs/b.ogg"};
  {
    // The block ends this capture before Load() starts its own.
    testsupport::CaptureStreams cap;
    ASSERT_TRUE(SaveM3U("$$m3utest/list", files));
  }
  // The "$$" form does not come back: the playlist holds the real path.
  EXPECT_EQ(Load("$$m3utest/list.m3u"), (Entries{dir.Path() + "/music/a.ogg", "/abs/b.ogg"}));
}

// Written whole, the name would read back as two entries; the other files are still saved.
TEST_F(M3U, ANameHoldingALineBreakIsLeftOutWithAnError) {
  const Entries files = {"/abs/a.ogg", "/abs/b\nc.ogg", "/abs/d\r.ogg", "/abs/e.ogg"};
  {
    testsupport::CaptureStreams cap;
    ASSERT_TRUE(SaveM3U(dir.File("list.m3u"), files));
    // The break is shown as a backslash and a letter, which keeps each message on one line.
    EXPECT_EQ(cap.Err(),
              "M3U: skipped a file name holding a line break: /abs/b\\nc.ogg\n"
              "M3U: skipped a file name holding a line break: /abs/d\\r.ogg\n");
  }
  EXPECT_EQ(Read(dir.File("list.m3u")), "/abs/a.ogg\n/abs/e.ogg\n");
  EXPECT_EQ(Load(dir.File("list.m3u")), (Entries{"/abs/a.ogg", "/abs/e.ogg"}));
}

// A file no playlist can sensibly be (a binary file, one far too large or long, a line that is no
// path) adds nothing and is named on one line; what was read before stays. The bounds themselves pass.
TEST_F(M3U, AFileThatIsNoPlaylistAddsNothingAndIsNamed) {
  // Nine bytes a row, so 10000 rows are 90000 bytes, well below the size bound: only the entry
  // count can refuse them.
  const std::string row = "/m/a.ogg\n";
  std::string entries_10000;
  for (size_t i = 0; i < kMaxM3UEntries; ++i) entries_10000 += row;
  std::string one_mib = "/m/a.ogg\n#";
  // Fills up one long comment to exactly kMaxM3UBytes: 10 bytes are there already and the last one
  // is the newline. It also shows that the path length bound does not apply to comments.
  one_mib += std::string(kMaxM3UBytes - one_mib.size() - 1, 'x') + "\n";
  // The slash and kMaxPathBytes - 1 letters make a path of exactly the longest length.
  const std::string longest = "/" + std::string(kMaxPathBytes - 1, 'p');
  struct Case {
    const char* name;
    std::string text;
    std::string why;  // empty: read
    size_t read;      // entries read when it is read
  };
  const std::vector<Case> cases = {
      {"10000 entries", entries_10000, "", kMaxM3UEntries},
      {"10001 entries", entries_10000 + row, "more than 10000 entries", 0},
      {"1 MiB", one_mib, "", 1},
      {"1 MiB and a byte", one_mib + "\n", "larger than 1048576 bytes", 0},
      {"one line of 2 MiB", "/" + std::string(2 << 20, 'a'), "larger than 1048576 bytes", 0},
      {"the longest path", longest + "\n", "", 1},
      {"a path a byte longer", row + longest + "p\n", "line 2 is no path: longer than 4096 bytes", 0},
      {"a NUL byte", row + std::string("/b\0.ogg\n", 8), "line 2 holds a NUL byte", 0},
      {"a NUL byte in a comment", row + std::string("#\0\n", 3), "line 2 holds a NUL byte", 0},
      {"a control byte", row + row + "/b\x1b[2J.ogg\n", "line 3 is no path: it holds the control byte 0x1b",
       0},
      {"DEL", "/b\x7f.ogg\n", "line 1 is no path: it holds the control byte 0x7f", 0},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "line 3 is no path: it holds the control byte 0x1a", 0},
  };
  for (const Case& c : cases) {
    dir.Write("big.m3u", c.text);
    // An entry from before the load, which must survive a refused file.
    Entries entries = {"/before.ogg"};
    testsupport::CaptureStreams cap;
    LoadM3U("$$m3utest/big.m3u", entries);
    // All or nothing: with 10001 rows the 10000 good ones are dropped too, leaving a size of 1.
    EXPECT_EQ(entries.size(), 1 + c.read) << c.name;
    EXPECT_EQ(entries[0], "/before.ogg") << c.name;
    EXPECT_EQ(cap.Err(), c.why.empty() ? ""
                                       : "M3U: $$m3utest/big.m3u is not a playlist: " + c.why +
                                             "; nothing of it is queued\n")
        << c.name;
  }
}

// A file of any size is read only as far as a playlist can go.
TEST_F(M3U, AHugeFileIsReadOnlyUpToTheBound) {
  const std::string path = dir.Write("huge.m3u", "");
  // Stretches the empty file to 64 MiB of zero bytes without writing them. The error is still the
  // size, not a NUL byte.
  ASSERT_EQ(truncate(path.c_str(), off_t{64} << 20), 0);
  FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  Entries entries;
  testsupport::CaptureStreams cap;
  // Called with an open file rather than through LoadM3U(), so the test can see how far it was
  // read. The file stays open and the caller closes it.
  ReadM3UEntries(file, path, entries);
  // One byte past the bound is enough to know that the file is too large.
  EXPECT_LE(std::ftell(file), static_cast<long>(kMaxM3UBytes) + 1);
  std::fclose(file);
  EXPECT_EQ(entries, Entries{});
  EXPECT_EQ(cap.Err(),
            "M3U: " + path + " is not a playlist: larger than 1048576 bytes; nothing of it is queued\n");
}

TEST_F(M3U, WriteIntoAMissingFolderFailsWithAReason) {
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(SaveM3U(dir.File("no_folder/list.m3u"), {"/a.ogg"}));
  // Only the presence of a reason is checked, not its wording.
  EXPECT_NE(cap.Err(), "");
}

}  // namespace

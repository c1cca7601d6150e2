// Reading and writing M3U playlists.
#include "audio/m3u.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

class M3U : public ::testing::Test {
 protected:
  void SetUp() override { GetVFS()->SetFolder("m3utest", dir.Path()); }

  Entries Load(const std::string& path, std::string* out = nullptr) {
    Entries entries;
    testsupport::CaptureStreams cap;
    LoadM3U(path, entries);
    if (out) *out = cap.Out();
    return entries;
  }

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
  for (int i = 0; i < 7; ++i) lines.push_back(ReadM3ULine(f));
  std::fclose(f);
  EXPECT_EQ(lines, (Entries{"a", "", "b", "c", "", "d", ""}));
}

TEST_F(M3U, WritesRealPathsOnePerLine) {
  struct Case {
    std::string name;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"saved", "saved.m3u"},
      {"saved.m3u", "saved.m3u"},
      {"saved.M3U", "saved.M3U"},
      {"saved.txt", "saved.txt.m3u"},
  };
  const Entries files = {"$$m3utest/music/a.ogg", "/abs/b;c.ogg", "rel.ogg"};
  for (const Case& c : cases) {
    testsupport::CaptureStreams cap;
    ASSERT_TRUE(SaveM3U(dir.File(c.name), files)) << c.name;
    EXPECT_EQ(Read(dir.File(c.written)), dir.Path() + "/music/a.ogg\n/abs/b;c.ogg\nrel.ogg\n") << c.name;
    std::remove(dir.File(c.written).c_str());
  }
}

TEST_F(M3U, WrittenPlaylistReadsBackToTheSameFiles) {
  const Entries files = {"$$m3utest/music/a.ogg", "/abs/b.ogg"};
  {
    testsupport::CaptureStreams cap;
    ASSERT_TRUE(SaveM3U("$$m3utest/list", files));
  }
  EXPECT_EQ(Load("$$m3utest/list.m3u"), (Entries{dir.Path() + "/music/a.ogg", "/abs/b.ogg"}));
}

// Written whole, the name would read back as two entries; the other files are still saved.
TEST_F(M3U, ANameHoldingALineBreakIsLeftOutWithAnError) {
  const Entries files = {"/abs/a.ogg", "/abs/b\nc.ogg", "/abs/d\r.ogg", "/abs/e.ogg"};
  {
    testsupport::CaptureStreams cap;
    ASSERT_TRUE(SaveM3U(dir.File("list.m3u"), files));
    EXPECT_EQ(cap.Err(),
              "M3U: skipped a file name holding a line break: /abs/b\\nc.ogg\n"
              "M3U: skipped a file name holding a line break: /abs/d\\r.ogg\n");
  }
  EXPECT_EQ(Read(dir.File("list.m3u")), "/abs/a.ogg\n/abs/e.ogg\n");
  EXPECT_EQ(Load(dir.File("list.m3u")), (Entries{"/abs/a.ogg", "/abs/e.ogg"}));
}

TEST_F(M3U, WriteIntoAMissingFolderFailsWithAReason) {
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(SaveM3U(dir.File("no_folder/list.m3u"), {"/a.ogg"}));
  EXPECT_NE(cap.Err(), "");
}

}  // namespace

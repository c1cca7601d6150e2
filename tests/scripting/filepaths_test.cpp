// Where scripts may write images.
#include "scripting/limits/filepaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "glhelper/config/vfs.h"
#include "tests/support/temp_dir.h"

namespace {

class FilePathsTest : public testing::Test {
 protected:
  // Points $$userdata at this test's own temporary folder, so the image folder starts out absent
  // and nothing reaches the real user data.
  void SetUp() override { GetVFS()->SetFolder("userdata", dir.Path()); }
  testsupport::TempDir dir;
};

// An accepted name is a bare file name, optionally behind "$$screenshots/" or "$$userdata/"; the
// prefix is dropped, and a further slash in the rest refuses it.
TEST_F(FilePathsTest, PlainNamesGoIntoTheScriptsFolder) {
  // The last name needs its length spelled out, 8 + 1 + 5 = 14 bytes, because a plain literal
  // would end at the zero byte and be just "shot.png".
  struct Case {
    std::string file;
    std::string path;  // empty when refused
  } cases[] = {
      {"shot.png", "$$userdata/script_images/shot.png"},
      {"$$screenshots/shot.png", "$$userdata/script_images/shot.png"},
      {"$$userdata/config.101.txt", "$$userdata/script_images/config.101.txt"},
      {"$$userdata/level/shot.png", ""},
      {"", ""},
      {"/tmp/shot.png", ""},
      {"../shot.png", ""},
      {"..", ""},
      {".", ""},
      {"pictures/shot.png", ""},
      {"$$data/shot.png", ""},
      {"$$screenshots", ""},
      {"$$screenshots/", ""},
      {"$$screenshots/../shot.png", ""},
      {"$$userdata/a/../../shot.png", ""},
      {"$$userdatax/shot.png", ""},
      {"$$screenshots/$$userdata/shot.png", ""},
      {std::string("shot.png\0/../x", 14), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptImagePath(c.file), c.path) << c.file;
  // The test never creates script_images, so the calls above did; lstat does not follow links, so
  // this proves a real folder.
  struct stat st;
  ASSERT_EQ(lstat(dir.File("script_images").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(FilePathsTest, LinksAndOtherFilesAreRefused) {
  dir.Write("script_images/plain.png", "old image");
  // The link's target does not exist, so the link itself is what gets refused.
  ASSERT_EQ(symlink(dir.File("elsewhere.png").c_str(), dir.File("script_images/link.png").c_str()), 0);
  ASSERT_EQ(mkdir(dir.File("script_images/folder.png").c_str(), 0775), 0);
  EXPECT_EQ(ScriptImagePath("plain.png"), "$$userdata/script_images/plain.png");
  EXPECT_EQ(ScriptImagePath("link.png"), "");
  EXPECT_EQ(ScriptImagePath("folder.png"), "");
  // The same folder is now reached through a link: plain.png, accepted a moment ago, must be
  // refused.
  ASSERT_EQ(rename(dir.File("script_images").c_str(), dir.File("real").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("real").c_str(), dir.File("script_images").c_str()), 0);
  EXPECT_EQ(ScriptImagePath("plain.png"), "");
}

}  // namespace

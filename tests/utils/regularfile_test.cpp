#include "utils/regularfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;

// What stands at a path: each kind but the regular file is refused at once, a pipe with no writer too.
struct Kind {
  std::string name;
  std::string path;  // inside the test's folder unless absolute
  int error;         // 0 for a file that opens
  std::string why;
};

TEST(RegularFile, OnlyRegularFilesOpenAndNothingWaits) {
  TempDir dir;
  dir.Write("tune.ogg", "OggS and more");
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink(dir.File("tune.ogg").c_str(), dir.File("link").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("pipe").c_str(), dir.File("link_to_pipe").c_str()), 0);
  const std::vector<Kind> kinds = {
      {"regular file", "tune.ogg", 0, ""},
      {"link to a regular file", "link", 0, ""},
      {"missing", "absent.ogg", ENOENT, "No such file or directory"},
      {"folder", "folder", EISDIR, "Is a directory"},
      {"pipe", "pipe", EINVAL, "not a regular file"},
      {"link to a pipe", "link_to_pipe", EINVAL, "not a regular file"},
      {"device", "/dev/zero", EINVAL, "not a regular file"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string path = k.path[0] == '/' ? k.path : dir.File(k.path);
    std::string why;
    errno = 0;
    const int fd = utils::OpenRegularFile(path, &why);
    EXPECT_EQ(k.error == 0, fd >= 0);
    if (fd >= 0) close(fd);
    if (k.error) {
      EXPECT_EQ(k.error, errno);
      EXPECT_EQ(k.why, why);
    }
    FILE* stream = utils::OpenRegularStream(path, &why);
    EXPECT_EQ(k.error == 0, stream != nullptr);
    if (stream) {
      char head[5] = {};
      EXPECT_EQ(4u, std::fread(head, 1, 4, stream));
      EXPECT_EQ("OggS", std::string(head));
      std::fclose(stream);
    }
    std::string text = "old";
    EXPECT_EQ(k.error == 0, utils::ReadRegularFile(path, &text, &why));
    if (k.error) {
      EXPECT_EQ("cannot open " + path + ": " + k.why, why);
    } else {
      EXPECT_EQ("OggS and more", text);
    }
  }
}

TEST(RegularFile, ReadsFilesLongerThanOneBlockWhole) {
  TempDir dir;
  std::string contents;
  for (int i = 0; i < 3000; ++i) contents += std::to_string(i) + "\n";
  const std::string path = dir.Write("long.txt", contents);
  std::string text;
  std::string why;
  ASSERT_TRUE(utils::ReadRegularFile(path, &text, &why));
  EXPECT_EQ(contents, text);
  ASSERT_TRUE(utils::ReadRegularFile(dir.Write("empty.txt", ""), &text, &why));
  EXPECT_EQ("", text);
}

}  // namespace

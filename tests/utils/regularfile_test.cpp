/*
 * Checks the helpers that open and read files only when they are regular files, within a size
 * limit and, for some, inside a given folder. Each test builds files, links and pipes in a
 * temporary folder, then runs the helpers over a table of paths. Results are checked together with
 * the reason text and the output string, which start with old contents where a stale value could
 * hide a mistake. The low-level open reports a bare reason, while the reading helpers put the
 * action and the path before it, except ReadIfPresent.
 */
#include "utils/regularfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;

// What stands at a path: each kind but the regular file is refused at once, a pipe with no writer too.
struct Kind {
  std::string name;
  std::string path;  // inside the test's folder unless absolute
  // The errno value expected after a failed open.
  int error;         // 0 for a file that opens
  // The bare reason, without the path; empty for a file that opens.
  std::string why;
};

TEST(RegularFile, OnlyRegularFilesOpenAndNothingWaits) {
  TempDir dir;
  dir.Write("tune.ogg", "OggS and more");
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
  // Nobody opens the other end of this pipe, so a plain blocking open for reading would hang the
  // test.
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink(dir.File("tune.ogg").c_str(), dir.File("link").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("pipe").c_str(), dir.File("link_to_pipe").c_str()), 0);
  const std::vector<Kind> kinds = {
      {"regular file", "tune.ogg", 0, ""},
      {"link to a regular file", "link", 0, ""},
      {"missing", "absent.ogg", ENOENT, "No such file or directory"},
      {"below a file", "tune.ogg/absent.ogg", ENOTDIR, "Not a directory"},
      {"folder", "folder", EISDIR, "Is a directory"},
      {"pipe", "pipe", EINVAL, "not a regular file"},
      {"link to a pipe", "link_to_pipe", EINVAL, "not a regular file"},
      {"device", "/dev/zero", EINVAL, "not a regular file"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string path = k.path[0] == '/' ? k.path : dir.File(k.path);
    std::string why;
    // Cleared so that a value left by an earlier call cannot pass for the expected error.
    errno = 0;
    const int fd = utils::OpenRegularFile(path, &why);
    EXPECT_EQ(k.error == 0, fd >= 0);
    // Closing happens only after a successful open, so it cannot disturb the errno checked below.
    if (fd >= 0) close(fd);
    if (k.error) {
      EXPECT_EQ(k.error, errno);
      EXPECT_EQ(k.why, why);
    }
    FILE* stream = utils::OpenRegularStream(path, &why);
    EXPECT_EQ(k.error == 0, stream != nullptr);
    if (stream) {
      // The fifth byte stays zero and ends the string made from the four bytes read.
      char head[5] = {};
      EXPECT_EQ(4u, std::fread(head, 1, 4, stream));
      EXPECT_EQ("OggS", std::string(head));
      std::fclose(stream);
    }
    std::string text = "old";
    EXPECT_EQ(k.error == 0, utils::ReadRegularFile(path, utils::kTextFileLimit, &text, &why));
    if (k.error) {
      EXPECT_EQ("cannot open " + path + ": " + k.why, why);
    } else {
      EXPECT_EQ("OggS and more", text);
    }
    // Only a name that leads nowhere counts as no file.
    text = "old";
    // ReadIfPresent returns true for whatever exists, even a folder or pipe it could not read. Its
    // return value alone therefore does not mean the text was read; the reason tells the two
    // apart.
    const bool present = k.error != ENOENT && k.error != ENOTDIR;
    EXPECT_EQ(present, utils::ReadIfPresent(path, utils::kTextFileLimit, &text, &why));
    if (present) {
      EXPECT_EQ(k.why, why);
    }
    // The old contents must be gone after a failure too, whether or not the path exists.
    EXPECT_EQ(k.error == 0 ? "OggS and more" : "", text);
  }
}

TEST(RegularFile, ReadsFilesLongerThanOneBlockWhole) {
  TempDir dir;
  std::string contents;
  // The lines add up to 20 + 270 + 3600 + 10000 = 13890 bytes.
  for (int i = 0; i < 3000; ++i) contents += std::to_string(i) + "\n";
  const std::string path = dir.Write("long.txt", contents);
  std::string text;
  std::string why;
  ASSERT_TRUE(utils::ReadRegularFile(path, utils::kTextFileLimit, &text, &why));
  EXPECT_EQ(contents, text);
  // The limit is inclusive, so an empty file passes a limit of 0. The text still holds the long
  // file here and must be replaced by nothing.
  ASSERT_TRUE(utils::ReadRegularFile(dir.Write("empty.txt", ""), 0, &text, &why));
  EXPECT_EQ("", text);
}

// A file longer than its limit is refused before it is read, a sparse one of 3 GB too; one at the limit
// is read.
TEST(RegularFile, FilesLongerThanTheLimitAreRefused) {
  TempDir dir;
  const std::string ten = dir.Write("ten.txt", "0123456789");
  const std::string sparse = dir.Write("sparse.lua", "");
  // Extending with truncate stores no data blocks, so the file has its length without using the
  // disk space. The LL suffix is needed because 3 << 30 does not fit a 32-bit int.
  ASSERT_EQ(truncate(sparse.c_str(), 3LL << 30), 0);
  const struct {
    std::string path;
    size_t limit;
    bool read;
  } cases[] = {{ten, 10, true}, {ten, 9, false}, {sparse, utils::kScriptFileLimit, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.limit));
    std::string text = "old";
    std::string why;
    EXPECT_EQ(c.read, utils::ReadRegularFile(c.path, c.limit, &text, &why));
    EXPECT_EQ(c.read ? "" : "cannot read " + c.path + ": larger than " + std::to_string(c.limit) + " bytes",
              why);
    EXPECT_EQ(c.read ? "0123456789" : "", text);
    text = "old";
    // A file over the limit is still present, so the result is true and only the reason, here
    // without the path, shows that nothing was read.
    EXPECT_TRUE(utils::ReadIfPresent(c.path, c.limit, &text, &why));
    EXPECT_EQ(c.read ? "" : "larger than " + std::to_string(c.limit) + " bytes", why);
    EXPECT_EQ(c.read ? "0123456789" : "", text);
  }
}

// Resolves every link in a path, giving an empty string on failure. With a null buffer realpath
// allocates the result, which must be freed here.
std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

// Inside a folder means where the file really is, every link resolved: a link out is refused, a link
// within is followed, and a folder reached through a link counts as the folder it leads to.
TEST(RegularFile, OnlyFilesReallyInsideTheFolderAreRead) {
  TempDir dir;
  dir.Write("data/levels/a.lua", "inside");
  dir.Write("data/big.lua", "0123456789");
  dir.Write("secret.lua", "outside");
  // This folder's name begins with "data", so comparing paths as plain text prefixes would wrongly
  // count it as inside.
  dir.Write("data_evil/x.lua", "beside");
  ASSERT_EQ(symlink(dir.File("secret.lua").c_str(), dir.File("data/levels/leak.lua").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("data/levels/a.lua").c_str(), dir.File("data/b.lua").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("data").c_str(), dir.File("datalink").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("data/pipe.lua").c_str(), 0600), 0);
  const std::string data = dir.File("data");
  // The message names the resolved folder, which can differ from the path used here if the
  // temporary folder is itself reached through a link.
  const std::string outside = "not inside " + RealPath(data);
  // The device lies outside the folder yet is refused for its kind, so that reason takes
  // precedence over the place. The path with .. starts with the folder's name but resolves to a
  // file outside it.
  const struct {
    std::string folder;
    std::string path;
    std::string why;  // empty when read
  } cases[] = {
      {data, dir.File("data/levels/a.lua"), ""},
      {data, dir.File("data/b.lua"), ""},
      {dir.File("datalink"), dir.File("datalink/levels/a.lua"), ""},
      {dir.File("datalink"), dir.File("data/levels/a.lua"), ""},
      {data, dir.File("data/levels/leak.lua"),
       "cannot open " + dir.File("data/levels/leak.lua") + ": " + outside},
      {data, dir.File("data/../secret.lua"),
       "cannot open " + dir.File("data/../secret.lua") + ": " + outside},
      {data, dir.File("data_evil/x.lua"), "cannot open " + dir.File("data_evil/x.lua") + ": " + outside},
      {data, "/etc/passwd", "cannot open /etc/passwd: " + outside},
      {data, dir.File("data/pipe.lua"), "cannot open " + dir.File("data/pipe.lua") + ": not a regular file"},
      {data, "/dev/zero", "cannot open /dev/zero: not a regular file"},
      {data, dir.File("data/big.lua"), "cannot read " + dir.File("data/big.lua") + ": larger than 9 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The file of ten bytes gets a limit of 9, one too few; the others are far below 100.
    const size_t limit = c.path == dir.File("data/big.lua") ? 9 : 100;
    std::string why;
    EXPECT_EQ(c.why.empty(), utils::CheckRegularFileInside(c.folder, c.path, limit, &why));
    // After a successful check the reason is not compared, whereas the read below must leave it
    // empty.
    EXPECT_EQ(c.why, c.why.empty() ? "" : why);
    std::string text = "old";
    why.clear();
    EXPECT_EQ(c.why.empty(), utils::ReadRegularFileInside(c.folder, c.path, limit, &text, &why));
    EXPECT_EQ(c.why, why);
    EXPECT_EQ(c.why.empty() ? "inside" : "", text);
  }
}

}  // namespace

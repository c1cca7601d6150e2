/*
 * Checks small operating-system helpers against the real system: the type of a path, the replacing
 * of a process by another program, and a fixed build number. Each folder case gets a fresh
 * temporary tree. The successful exec runs in a forked child whose output returns through a pipe.
 */
#include "glhelper/oshelpers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

struct DirectoryCase {
  std::string name;
  std::string path;  // relative to a fresh folder holding "folder/", "file" and links to both
  bool directory;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// object's bytes.
void PrintTo(const DirectoryCase& c, std::ostream* os) {
  *os << c.name;
}

class DirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryTest, FileTypeOfTheFollowedPath) {
  testsupport::TempDir dir;
  dir.Write("folder/inside", "");
  dir.Write("file", "x");
  ASSERT_EQ(symlink(dir.File("folder").c_str(), dir.File("folder_link").c_str()), 0);
  // The target is never created, so following this link fails.
  ASSERT_EQ(symlink(dir.File("missing").c_str(), dir.File("dangling_link").c_str()), 0);
  const DirectoryCase& c = GetParam();
  // An empty path is passed unjoined; with the folder in front it would no longer be empty.
  EXPECT_EQ(IsDirectory(c.path.empty() ? "" : dir.File(c.path)), c.directory);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryTest,
                         ::testing::Values(DirectoryCase{"Folder", "folder", true},
                                           DirectoryCase{"FolderWithSlash", "folder/", true},
                                           DirectoryCase{"File", "file", false},
                                           DirectoryCase{"LinkToFolder", "folder_link", true},
                                           DirectoryCase{"MissingPath", "missing", false},
                                           DirectoryCase{"DanglingLink", "dangling_link", false},
                                           DirectoryCase{"BelowAFile", "file/below", false},
                                           DirectoryCase{"EmptyPath", "", false}),
                         [](const ::testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

TEST(Execv, ReplacesTheProcessWithTheProgramAndItsArguments) {
  std::string path = VELTRANE_EXEC_HELPER;
  std::string first = "first";
  std::string second = "two words";
  // The array points into the strings above, which must outlive it, and ends with the null that
  // exec requires.
  std::vector<char*> argv = {&path[0], &first[0], &second[0], nullptr};
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    Execv(path.c_str(), argv.data());
    // Reached only when Execv fails; _exit skips the exit handlers and buffers copied from the
    // parent, and 127 differs from the expected 3.
    _exit(127);
  }
  // While the parent holds a write end, read never reports the end of the data and the loop below
  // would hang.
  close(out[1]);
  std::string printed;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(printed, "3\n" + path + "\nfirst\ntwo words\n");
}

TEST(Execv, MissingProgramReturnsMinusOne) {
  std::string path = "/nonexistent/veltrane/program";
  std::vector<char*> argv = {&path[0], nullptr};
  errno = 0;
  EXPECT_EQ(Execv(path.c_str(), argv.data()), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(BuildNumber, Is133) {
  EXPECT_EQ(GetBuildNumber(), 133);
}

}  // namespace

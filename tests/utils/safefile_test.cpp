#include "utils/safefile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/fs_faults.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::CaptureStreams;
using testsupport::TempDir;
using Names = std::vector<std::string>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Names NamesIn(const std::string& folder) {
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode;
}

TEST(SafeFileTest, CreatesAndReplacesLeavingNothingElse) {
  TempDir dir;
  const std::string path = dir.File("settings.txt");
  CaptureStreams cap;
  ASSERT_TRUE(utils::WriteFileSafely(path, "first"));
  EXPECT_EQ(ReadFile(path), "first");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(utils::WriteFileSafely(path, "second, longer"));
  ASSERT_TRUE(utils::WriteFileSafely(path, ""));
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_EQ(ModeOf(path) & 07777, 0640u) << "the permissions of the file replaced";
  EXPECT_EQ(NamesIn(dir.Path()), Names{"settings.txt"});
  EXPECT_EQ(cap.Err(), "");
}

TEST(SafeFileTest, SavesThroughALinkAndKeepsTheLink) {
  TempDir dir;
  const std::string real = dir.Write("real.txt", "old");
  const std::string link = dir.File("link.txt");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(utils::WriteFileSafely(link, "new"));
  EXPECT_TRUE(S_ISLNK(ModeOf(link)));
  EXPECT_EQ(ReadFile(real), "new");
  EXPECT_EQ(NamesIn(dir.Path()), (Names{"link.txt", "real.txt"}));
}

// A device cannot be replaced by a file: it takes the data in place and its own failures are reported.
TEST(SafeFileTest, WritesDevicesInPlace) {
  CaptureStreams cap;
  EXPECT_TRUE(utils::WriteFileSafely("/dev/null", "gone"));
  EXPECT_FALSE(utils::WriteFileSafely("/dev/full", "no room"));
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full")));
  EXPECT_EQ(cap.Err(), "Cannot save \"/dev/full\": writing failed: No space left on device\n");
}

// The end of a process that may take no lock saves through a plan made beforehand, as the writer does:
// the permissions and a link kept, nothing else left; a plan that cannot be followed keeps the old file.
TEST(SafeFileTest, APlannedSaveWithSystemCallsReplacesAsTheWriterDoes) {
  TempDir dir;
  const std::string path = dir.Write("settings.txt", "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const std::string link = dir.File("link.txt");
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  const char first[] = "first ";
  const char second[] = "second";
  const iovec pieces[] = {{const_cast<char*>(first), 6}, {nullptr, 0}, {const_cast<char*>(second), 6}};
  ASSERT_TRUE(utils::SaveWithSystemCalls(utils::PlanSave(link), pieces, 3));
  EXPECT_EQ(ReadFile(path), "first second");
  EXPECT_EQ(ModeOf(path) & 07777, 0640u);
  EXPECT_TRUE(S_ISLNK(ModeOf(link)));
  EXPECT_EQ(NamesIn(dir.Path()), (Names{"link.txt", "settings.txt"}));
  EXPECT_TRUE(utils::SaveWithSystemCalls(utils::PlanSave("/dev/null"), pieces, 3));
  // Its new file's name taken meanwhile.
  const utils::PlannedSave taken = utils::PlanSave(path);
  std::ofstream(taken.temp) << "someone else's";
  EXPECT_FALSE(utils::SaveWithSystemCalls(taken, pieces, 1));
  EXPECT_EQ(ReadFile(path), "first second");
  EXPECT_EQ(ReadFile(taken.temp), "someone else's");
}

// A writer's file finished without Commit: what was written through the descriptor replaces the target.
TEST(SafeFileTest, AWritersFileFinishedWithSystemCallsReplacesTheTarget) {
  TempDir dir;
  const std::string path = dir.Write("flight.rpl", "old");
  utils::SafeFileWriter writer(path);
  ASSERT_TRUE(writer.Write("recorded so far"));
  ASSERT_EQ(std::fflush(writer.File()), 0);
  ASSERT_TRUE(utils::FinishWithSystemCalls(fileno(writer.File()), writer.Plan()));
  EXPECT_EQ(ReadFile(path), "recorded so far");
  EXPECT_EQ(NamesIn(dir.Path()), Names{"flight.rpl"});
}

TEST(SafeFileTest, WriterWithoutCommitLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.Write("level.txt", "old");
  {
    utils::SafeFileWriter writer(path);
    ASSERT_NE(writer.File(), nullptr);
    EXPECT_TRUE(writer.Write("half of a new"));
  }
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(NamesIn(dir.Path()), Names{"level.txt"});
}

// Every way a save can fail leaves the old file byte for byte, reports the reason and leaves no new
// file behind. Root passes every permission check, so the folders that refuse writing are a read-only
// mount and a "folder" that is a regular file.
enum class Fault { kFileSizeLimit, kFullFilesystem, kReadOnlyFilesystem, kParentIsAFile };

struct FailureCase {
  const char* name;
  Fault fault;
  size_t new_size;
  std::string reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class SafeFileFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SafeFileFailureTest, OldFileSurvives) {
  const FailureCase& c = GetParam();
  const std::string old(500, 'o');
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<testsupport::ScratchMount> mount;
  std::string folder;
  if (c.fault == Fault::kFullFilesystem || c.fault == Fault::kReadOnlyFilesystem) {
    mount = std::make_unique<testsupport::ScratchMount>("64k");
    if (!mount->Mounted()) GTEST_SKIP() << "mounting is not allowed here; the file size limit stands in";
    folder = mount->Dir().Path();
  } else {
    dir = std::make_unique<TempDir>();
    folder = dir->Path();
  }
  std::string path = folder + "/saved.txt";
  std::ofstream(path, std::ios::binary) << old;
  if (c.fault == Fault::kFullFilesystem) {
    ASSERT_TRUE(mount->Fill());
  }
  if (c.fault == Fault::kReadOnlyFilesystem) {
    ASSERT_TRUE(mount->MakeReadOnly());
  }
  if (c.fault == Fault::kParentIsAFile) path += "/inside.txt";
  const Names before = NamesIn(folder);

  CaptureStreams cap;
  bool saved = true;
  {
    std::unique_ptr<testsupport::FileSizeLimit> limit;
    if (c.fault == Fault::kFileSizeLimit) limit = std::make_unique<testsupport::FileSizeLimit>(1000);
    saved = utils::WriteFileSafely(path, std::string(c.new_size, 'n'));
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(cap.Err(), "Cannot save \"" + path + "\": " + c.reason + "\n");
  EXPECT_EQ(ReadFile(folder + "/saved.txt"), old);
  EXPECT_EQ(NamesIn(folder), before);
}

const FailureCase kFailureCases[] = {
    // Smaller than the stream's buffer: nothing fails before the final flush.
    {"small_save_past_the_file_size_limit", Fault::kFileSizeLimit, 2000, "writing failed: File too large"},
    {"large_save_past_the_file_size_limit", Fault::kFileSizeLimit, 1 << 20, "writing failed: File too large"},
    {"small_save_on_a_full_filesystem", Fault::kFullFilesystem, 100,
     "writing failed: No space left on device"},
    {"large_save_on_a_full_filesystem", Fault::kFullFilesystem, 1 << 20,
     "writing failed: No space left on device"},
    {"read_only_filesystem", Fault::kReadOnlyFilesystem, 100,
     "creating the new file failed: Read-only file system"},
    {"parent_is_a_regular_file", Fault::kParentIsAFile, 100, "creating the new file failed: Not a directory"},
};

INSTANTIATE_TEST_SUITE_P(Faults, SafeFileFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& param) {
                           return std::string(param.param.name);
                         });

// A child process that saves while the test kills it. It dies with the test, and saves a bounded
// number of times should the kill never come.
template <class Save>
pid_t StartSaver(Save save) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  save();
  _exit(0);
}

void KillAndWait(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST(SafeFileKillTest, KilledInTheMiddleOfAWriteLeavesTheOldFile) {
  TempDir dir;
  const std::string old(1 << 20, 'o');
  const std::string path = dir.Write("big.dat", old);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = StartSaver([&] {
    utils::SafeFileWriter writer(path);
    writer.Write(std::string(6 << 20, 'n'));
    std::fflush(writer.File());
    const char byte = 1;
    if (write(ready[1], &byte, 1) == 1) pause();
  });
  ASSERT_GT(pid, 0);
  close(ready[1]);
  char byte = 0;
  EXPECT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  KillAndWait(pid);
  EXPECT_EQ(ReadFile(path), old);
}

// Killed at any moment of saving a large file over and over, the file is always one whole version.
TEST(SafeFileKillTest, KilledDuringRepeatedLargeSavesLeavesAWholeFile) {
  TempDir dir;
  const std::string old(1 << 20, 'o');
  const std::string versions[2] = {std::string(12 << 20, 'a'), std::string(12 << 20, 'b')};
  const std::string path = dir.Write("big.dat", old);
  for (int delay_ms : {1, 4, 10, 25, 60}) {
    SCOPED_TRACE(delay_ms);
    const pid_t pid = StartSaver([&] {
      for (int i = 0; i < 20; ++i) utils::WriteFileSafely(path, versions[i % 2]);
    });
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    KillAndWait(pid);
    const std::string now = ReadFile(path);
    EXPECT_TRUE(now == old || now == versions[0] || now == versions[1]) << "size " << now.size();
  }
}

// What a killed save left is removed at the next start; files of a save still running, and everything
// else, stay.
TEST(RemoveStaleSaves, RemovesOnlyTheNewFilesOfEndedProcesses) {
  testsupport::TempDir dir;
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string gone = std::to_string(ended);
  const std::string alive = std::to_string(getpid());
  const std::vector<std::string> removed = {".config.101.txt.saving-" + gone + "-0",
                                            ".screenshot_1.png.saving-" + gone + "-17"};
  const std::vector<std::string> kept = {".config.101.txt.saving-" + alive + "-1",
                                         "config.101.txt",
                                         ".config.101.txt.saving-x-1",
                                         "a.saving-" + gone + "-1",
                                         ".b.saving-" + gone + "-",
                                         ".c.saving-" + gone + "-1-2"};
  for (const std::string& name : removed) dir.Write(name, "part");
  for (const std::string& name : kept) dir.Write(name, "keep");
  ASSERT_EQ(mkdir(dir.File(".d.saving-" + gone + "-2").c_str(), 0775), 0);
  testsupport::CaptureStreams capture;
  utils::RemoveStaleSaves(dir.Path());
  for (const std::string& name : removed) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir.File(".d.saving-" + gone + "-2")));
  std::string err = capture.Err();
  for (const std::string& name : removed) {
    const std::string line = "Removed " + dir.File(name) + ", left by a save that did not end\n";
    EXPECT_NE(err.find(line), std::string::npos) << err;
  }
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
}

// An end that runs no destructor (an orderly end from another thread, a crash) removes the new files of
// the saves still writing; the files of saves that ended, and the targets, stay.
TEST(RemoveUnfinishedSaves, RemovesTheNewFilesOfTheWritersStillWriting) {
  testsupport::TempDir dir;
  dir.Write("old.png", "old");
  utils::WriteFileSafely(dir.File("done.png"), "done");
  std::vector<std::unique_ptr<utils::SafeFileWriter>> writing;
  for (const char* name : {"old.png", "new.png", "other.png"}) {
    writing.push_back(std::make_unique<utils::SafeFileWriter>(dir.File(name)));
    ASSERT_TRUE(writing.back()->Write("half"));
    ASSERT_EQ(fflush(writing.back()->File()), 0);
  }
  utils::RemoveUnfinishedSaves();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"done.png", "old.png"}));
  EXPECT_EQ(ReadFile(dir.File("old.png")), "old");
  writing.clear();
}

// A file kept aside takes the first name nothing occupies; whatever holds an earlier name, a dangling
// link or a folder too, stays as it was.
TEST(KeepAside, TakesTheFirstNameNothingHolds) {
  struct Case {
    const char* what;
    std::function<void(TempDir&, const std::string&)> occupy;
    const char* expected;
  };
  const Case cases[] = {
      {"nothing", [](TempDir&, const std::string&) {}, "f.broken"},
      {"a file", [](TempDir& dir, const std::string& name) { dir.Write(name, "old"); }, "f.broken.2"},
      {"a dangling link",
       [](TempDir& dir, const std::string& name) {
         ASSERT_EQ(symlink("missing", dir.File(name).c_str()), 0);
       },
       "f.broken.2"},
      {"a folder",
       [](TempDir& dir, const std::string& name) { ASSERT_EQ(mkdir(dir.File(name).c_str(), 0775), 0); },
       "f.broken.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("f", "kept");
    c.occupy(dir, "f.broken");
    const mode_t before = ModeOf(dir.File("f.broken"));
    EXPECT_EQ(utils::KeepAside(dir.File("f")), dir.File(c.expected));
    EXPECT_EQ(ReadFile(dir.File(c.expected)), "kept");
    EXPECT_FALSE(std::filesystem::exists(dir.File("f")));
    if (std::string(c.expected) != "f.broken") {
      EXPECT_EQ(ModeOf(dir.File("f.broken")), before);
    }
  }
}

TEST(KeepAside, AMissingFileIsReportedAsFailure) {
  TempDir dir;
  errno = 0;
  EXPECT_EQ(utils::KeepAside(dir.File("missing")), "");
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(NamesIn(dir.Path()), Names{});
}

}  // namespace

/*
 * Gives each TempDir a unique folder beneath one scratch folder. The first call of ScratchFolder
 * adopts the folder named in the environment or makes one, publishes it there for child processes
 * and registers its removal at exit.
 */
#include "tests/support/temp_dir.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr char kScratchVariable[] = "VELTRANE_TEST_SCRATCH";

// Plain storage: the exit handler runs after the static objects made later are destroyed.
char owned_scratch[PATH_MAX];
pid_t scratch_owner = -1;

// A forked child that exits runs its parent's handlers too: only the maker removes the folder.
void RemoveOwnedScratch() {
  if (getpid() != scratch_owner) return;
  std::error_code ec;
  std::filesystem::remove_all(owned_scratch, ec);
}

std::string MakeScratch() {
  // An adopted folder registers no exit handler here, so its maker stays responsible for it. An
  // empty variable counts as unset.
  if (const char* inherited = std::getenv(kScratchVariable); inherited && *inherited) return inherited;
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/veltrane_test_XXXXXX";
  // The size check leaves room for the terminating null of the copy below; mkdtemp replaces the
  // X's in place.
  if (name.size() >= sizeof owned_scratch || !mkdtemp(name.data()))
    throw std::runtime_error("cannot make a folder for the tests in " + name);
  std::strcpy(owned_scratch, name.c_str());
  scratch_owner = getpid();
  std::atexit(RemoveOwnedScratch);
  setenv(kScratchVariable, name.c_str(), 1);
  return name;
}

}  // namespace

const std::string& ScratchFolder() {
  static const std::string folder = MakeScratch();
  return folder;
}

TempDir::TempDir() {
  std::string name = ScratchFolder() + "/XXXXXX";
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed in " + ScratchFolder());
  path_ = name;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& contents) const {
  std::string path = File(name);
  // The name may hold subfolders: "a/b.txt" makes "a" first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return path;
}

}  // namespace testsupport

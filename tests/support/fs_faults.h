// Filesystems that make a save fail, for tests that check nothing saved before is lost.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace testsupport {

// While it lives, no file of this process grows past the given size: a write beyond it fails with
// EFBIG instead of raising SIGXFSZ. Stands for a full disk without mounting anything.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_limit_{};
  struct sigaction saved_action_ {};
};

// A tmpfs of the given size ("64k") on a fresh temporary folder, unmounted at the end. Mounting
// needs privileges: Mounted() tells whether it worked.
class ScratchMount {
 public:
  explicit ScratchMount(const std::string& size);
  ~ScratchMount();
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool Mounted() const { return mounted_; }
  const TempDir& Dir() const { return dir_; }
  // Fills every free byte with the file "filler"; true when the filesystem is full afterwards.
  bool Fill() const;
  // Remounts read-only, so that not even root can create a file in it.
  bool MakeReadOnly() const;

 private:
  TempDir dir_;
  bool mounted_ = false;
};

}  // namespace testsupport

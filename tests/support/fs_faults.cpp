/*
 * Makes writes fail in two ways: a file size limit on the whole process, or a small tmpfs that can
 * be filled or turned read-only. Both last as long as their object, whose destructor undoes the
 * constructor's work.
 */
#include "tests/support/fs_faults.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // Ignored before the limit drops, since the signal's default action ends the process.
  sigaction(SIGXFSZ, &ignore, &saved_action_);
  getrlimit(RLIMIT_FSIZE, &saved_limit_);
  rlimit limit = saved_limit_;
  // Only the soft limit moves: an unprivileged process could not raise a lowered hard limit again.
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_limit_);
  sigaction(SIGXFSZ, &saved_action_, nullptr);
}

ScratchMount::ScratchMount(const std::string& size) {
  const std::string options = "size=" + size + ",mode=0755";
  mounted_ = mount("tmpfs", dir_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

ScratchMount::~ScratchMount() {
  // Runs before dir_ is destroyed, so the folder is no longer a mount point when it is removed;
  // detaching works even with files still open.
  if (mounted_) umount2(dir_.Path().c_str(), MNT_DETACH);
}

bool ScratchMount::Fill() const {
  const int fd = open(dir_.File("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char block[512] = {};
  ssize_t n = 0;
  while ((n = write(fd, block, sizeof block)) > 0) {
  }
  // The last part of a block may still fit.
  while (n < 0 && errno == ENOSPC && write(fd, block, 1) == 1) {
  }
  const bool full = errno == ENOSPC;
  close(fd);
  return full;
}

bool ScratchMount::MakeReadOnly() const {
  // A remount replaces the mount's flags, so those of the first mount are repeated.
  return mount("tmpfs", dir_.Path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
               nullptr) == 0;
}

}  // namespace testsupport

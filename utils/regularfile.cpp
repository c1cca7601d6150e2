#include "utils/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace utils {

int OpenRegularFile(const std::string& path, std::string* why) {
  // Not blocking: opening a pipe with no writer would wait for one. Reads of a regular file ignore the
  // flag, so it stays set.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return -1;
  }
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
    *why = std::strerror(error);
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
    *why = std::strerror(error);
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
    *why = "not a regular file";
  }
  if (error == 0) return fd;
  close(fd);
  errno = error;
  return -1;
}

FILE* OpenRegularStream(const std::string& path, std::string* why) {
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "rb");
  if (file) return file;
  const int error = errno;
  *why = std::strerror(error);
  close(fd);
  errno = error;
  return nullptr;
}

bool ReadRegularFile(const std::string& path, std::string* text, std::string* why) {
  text->clear();
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) {
    *why = "cannot open " + path + ": " + *why;
    return false;
  }
  char block[4096];
  ssize_t n = 0;
  while ((n = read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text->append(block, static_cast<size_t>(n));
  }
  const int error = errno;
  close(fd);
  if (n == 0) return true;
  *why = "cannot read " + path + ": " + std::strerror(error);
  return false;
}

}  // namespace utils

#include "utils/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace utils {
namespace {

std::string TooLarge(size_t limit) {
  return "larger than " + std::to_string(limit) + " bytes";
}

// The rest of what the descriptor reads into *text, at most limit bytes; the descriptor is closed. Else
// false with the bare reason in *why.
bool ReadAndClose(int fd, size_t limit, std::string* text, std::string* why) {
  text->clear();
  struct stat st;
  const bool measured = fstat(fd, &st) == 0;
  bool fits = !measured || static_cast<unsigned long long>(st.st_size) <= limit;
  if (measured && fits && st.st_size > 0) text->reserve(static_cast<size_t>(st.st_size));
  char block[4096];
  ssize_t n = 0;
  while (fits && ((n = read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR))) {
    if (n <= 0) continue;
    // The file may have grown since it was measured.
    fits = static_cast<size_t>(n) <= limit - text->size();
    if (fits) text->append(block, static_cast<size_t>(n));
  }
  const int error = errno;
  close(fd);
  if (!fits) {
    text->clear();
    *why = TooLarge(limit);
    return false;
  }
  if (n == 0) return true;
  *why = std::strerror(error);
  return false;
}

// The real path of the open descriptor's file below the real path of folder; else *why the reason.
bool Inside(int fd, const std::string& folder, std::string* why) {
  char* real = realpath(folder.c_str(), nullptr);
  if (!real) {
    *why = "not inside " + folder;
    return false;
  }
  std::string root = real;
  std::free(real);
  char file[PATH_MAX];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), file, sizeof file);
  const std::string prefix = root == "/" ? root : root + "/";
  if (n > 0 && static_cast<size_t>(n) < sizeof file &&
      std::string(file, static_cast<size_t>(n)).rfind(prefix, 0) == 0) {
    return true;
  }
  *why = "not inside " + root;
  return false;
}

// A descriptor of the regular file at path inside folder; else -1 and *why "cannot open PATH: reason".
int OpenInside(const std::string& folder, const std::string& path, std::string* why) {
  int fd = OpenRegularFile(path, why);
  if (fd >= 0 && !Inside(fd, folder, why)) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) *why = "cannot open " + path + ": " + *why;
  return fd;
}

}  // namespace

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

bool ReadRegularFile(const std::string& path, size_t limit, std::string* text, std::string* why) {
  text->clear();
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) {
    *why = "cannot open " + path + ": " + *why;
    return false;
  }
  if (ReadAndClose(fd, limit, text, why)) return true;
  *why = "cannot read " + path + ": " + *why;
  return false;
}

bool ReadIfPresent(const std::string& path, size_t limit, std::string* text, std::string* why) {
  text->clear();
  why->clear();
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) return errno != ENOENT && errno != ENOTDIR;
  if (!ReadAndClose(fd, limit, text, why)) text->clear();
  return true;
}

bool CheckRegularFileInside(const std::string& folder, const std::string& path, size_t limit,
                            std::string* why) {
  const int fd = OpenInside(folder, path, why);
  if (fd < 0) return false;
  struct stat st;
  const bool fits = fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) <= limit;
  close(fd);
  if (!fits) *why = "cannot read " + path + ": " + TooLarge(limit);
  return fits;
}

bool ReadRegularFileInside(const std::string& folder, const std::string& path, size_t limit,
                           std::string* text, std::string* why) {
  text->clear();
  const int fd = OpenInside(folder, path, why);
  if (fd < 0) return false;
  if (ReadAndClose(fd, limit, text, why)) return true;
  *why = "cannot read " + path + ": " + *why;
  return false;
}

}  // namespace utils

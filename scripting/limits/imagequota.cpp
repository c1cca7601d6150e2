#include "scripting/limits/imagequota.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <stdexcept>

#include "glhelper/config/vfs.h"
#include "scripting/limits/filepaths.h"
#include "utils/log.h"
#include "utils/safefile.h"

namespace {

// A file takes whole blocks of the disk: each is counted as at least one, so many tiny files cannot
// pass the bound either.
uint64_t Blocks(uint64_t bytes) {
  return (bytes > 0 ? (bytes + kScriptImageBlockBytes - 1) / kScriptImageBlockBytes : 1) *
         kScriptImageBlockBytes;
}

uint64_t Counted(const struct stat& st) {
  return Blocks(static_cast<uint64_t>(st.st_size));
}

// The folder's count, kept from save to save while nothing else changes the folder: counting it anew
// reads every file's size.
struct FolderCount {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{};
  uint64_t bytes = 0;
};
FolderCount count;

bool SameFolder(const struct stat& st) {
  return count.known && st.st_dev == count.device && st.st_ino == count.inode &&
         st.st_mtim.tv_sec == count.changed.tv_sec && st.st_mtim.tv_nsec == count.changed.tv_nsec;
}

void NoteFolder(const struct stat& st) {
  count.known = true;
  count.device = st.st_dev;
  count.inode = st.st_ino;
  count.changed = st.st_mtim;
}

// The regular files directly in the folder, after the new files of saves that ended unfinished went.
uint64_t CountFolder(const std::string& folder) {
  utils::RemoveStaleSaves(folder);
  uint64_t bytes = 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  while (const dirent* entry = readdir(dir)) {
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      bytes += Counted(st);
  }
  closedir(dir);
  return bytes;
}

// The folder's bytes now; counted anew when the folder changed since the last save.
uint64_t FolderBytes(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return 0;
  if (!SameFolder(st)) {
    count.bytes = CountFolder(folder);
    if (stat(folder.c_str(), &st) != 0) return count.bytes;
    NoteFolder(st);
  }
  return count.bytes;
}

uint64_t FileBytes(const std::string& file) {
  struct stat st;
  return lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? Counted(st) : 0;
}

}  // namespace

uint64_t LargestPngBytes(int width, int height) {
  const uint64_t w = static_cast<uint64_t>(width > 0 ? width : 0);
  const uint64_t h = static_cast<uint64_t>(height > 0 ? height : 0);
  // A filter byte before each row of three bytes a pixel.
  const uint64_t raw = h * (3 * w + 1);
  // zlib's bound for any settings: stored blocks with their headers, and its own header and check.
  const uint64_t compressed = raw + (raw + 7) / 8 + (raw + 63) / 64 + 5 + 6;
  // IDAT chunks of at most 8 KiB, 12 bytes each besides the data; the signature, IHDR and IEND.
  return compressed + 12 * (compressed / 8192 + 1) + 8 + 25 + 12;
}

void SaveCountedScriptImage(const std::string& path, int width, int height, const char* fn,
                            const std::function<void()>& save) {
  const std::string folder = GetVFS()->Translate(kScriptImageFolder);
  const std::string file = GetVFS()->Translate(path);
  const uint64_t held = FolderBytes(folder);
  const uint64_t replaced = FileBytes(file);
  const uint64_t others = held > replaced ? held - replaced : 0;
  const uint64_t left = others < kMaxScriptImageFolderBytes ? kMaxScriptImageFolderBytes - others : 0;
  const uint64_t largest = Blocks(LargestPngBytes(width, height));
  if (largest > left) {
    const std::string refusal = std::string(fn) + " : " + kScriptImageFolder + " holds at most " +
                                std::to_string(kMaxScriptImageFolderBytes) +
                                " bytes, and this image may take " + std::to_string(largest) + " of the " +
                                std::to_string(left) + " left";
    VLOG_AS(fn, refusal);
    throw std::invalid_argument(refusal);
  }
  // What the save left, whether it wrote or failed; the folder changed by this save alone.
  struct Recount {
    std::string folder, file;
    uint64_t others;
    ~Recount() {
      count.bytes = others + FileBytes(file);
      struct stat st;
      if (stat(folder.c_str(), &st) == 0) NoteFolder(st);
    }
  } recount{folder, file, others};
  save();
}

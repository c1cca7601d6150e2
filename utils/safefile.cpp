#include "utils/safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "utils/log.h"

namespace utils {
namespace {

// Marks a new file beside its target: ".NAME.saving-PID-N".
constexpr const char* kSavingMark = ".saving-";

// Saving through a link replaces the file it names, not the link. A dangling link is replaced.
std::string ResolveLink(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string resolved = real;
  std::free(real);
  return resolved;
}

// The folder part of a path with its "/", or empty for a name in the working folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The new file's name without its number: hidden, and with no extension of the target's, so that folder
// listings pass it over. The name is cut so that the suffix still fits the longest name a folder takes.
std::string NewFileStem(const std::string& target, const std::string& folder) {
  return folder + "." + target.substr(folder.size()).substr(0, 200) + kSavingMark + std::to_string(getpid()) +
         "-";
}

std::atomic<unsigned> new_file_counter{0};

// The new files of the writers still writing, for an end that runs no destructor: a slot is free (0),
// being filled or emptied (1), or holds a name (2). More writers at once than slots go unlisted and are
// left to the next start's sweep.
constexpr int kListedSlots = 16;
constexpr size_t kListedNameBytes = 4096;
struct ListedNewFile {
  std::atomic<int> state{0};
  char name[kListedNameBytes];
};
ListedNewFile listed_new_files[kListedSlots];

// The slot that lists the name, or -1.
int ListNewFile(const std::string& name) {
  if (name.size() >= kListedNameBytes) return -1;
  for (int i = 0; i < kListedSlots; ++i) {
    int free_slot = 0;
    if (!listed_new_files[i].state.compare_exchange_strong(free_slot, 1)) continue;
    name.copy(listed_new_files[i].name, name.size());
    listed_new_files[i].name[name.size()] = '\0';
    listed_new_files[i].state.store(2);
    return i;
  }
  return -1;
}

void UnlistNewFile(int slot) {
  if (slot >= 0) listed_new_files[slot].state.store(0);
}

// Makes the rename itself durable. The file is already in place, so a folder that cannot be synced
// (some filesystems refuse) changes nothing about the result. Only system calls.
void SyncFolder(const char* folder) {
  const int fd = open(*folder ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& path) : path_(path), target_(ResolveLink(path)) {
  struct stat st;
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    file_ = std::fopen(target_.c_str(), "wb");
    if (!file_) Fail("opening", errno);
    return;
  }
  const std::string stem = NewFileStem(target_, FolderOf(target_));
  int fd = -1;
  int error = 0;
  // A name taken by a file that a killed process left behind is skipped.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_ = stem + std::to_string(new_file_counter++);
    fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = errno;
    if (fd < 0 && error != EEXIST) break;
  }
  if (fd < 0) {
    temp_.clear();
    Fail("creating the new file", error);
    return;
  }
  listed_ = ListNewFile(temp_);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    error = errno;
    close(fd);
    Fail("opening the new file", error);
    return;
  }
  // The new file keeps the permissions of the one it replaces.
  if (exists && fchmod(fd, st.st_mode & 07777) != 0) Fail("copying the permissions", errno);
}

SafeFileWriter::~SafeFileWriter() {
  Discard();
}

bool SafeFileWriter::Write(const std::string& data) {
  if (!file_) return false;
  if (std::fwrite(data.data(), 1, data.size(), file_) == data.size()) return true;
  if (write_error_ == 0) write_error_ = errno;
  return false;
}

bool SafeFileWriter::Commit() {
  if (!file_) return false;
  if (write_error_ != 0 || std::ferror(file_)) return Fail("writing", write_error_);
  if (std::fflush(file_) != 0) return Fail("writing", errno);
  if (!temp_.empty() && fsync(fileno(file_)) != 0) return Fail("flushing to disk", errno);
  FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) return Fail("closing", errno);
  if (temp_.empty()) return true;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return Fail("replacing the old file", errno);
  UnlistNewFile(listed_);
  listed_ = -1;
  temp_.clear();
  SyncFolder(FolderOf(target_).c_str());
  return true;
}

PlannedSave SafeFileWriter::Plan() const {
  return PlannedSave{target_, temp_, FolderOf(target_)};
}

bool SafeFileWriter::Fail(const std::string& step, int error) {
  std::string line = "Cannot save \"" + path_ + "\": " + step + " failed";
  if (error != 0) line += ": " + std::error_code(error, std::generic_category()).message();
  ErrLine(line);
  Discard();
  return false;
}

void SafeFileWriter::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) unlink(temp_.c_str());
  UnlistNewFile(listed_);
  listed_ = -1;
  temp_.clear();
}

namespace {

// The process id in a new file's name ".NAME.saving-PID-N"; 0 for any other name.
pid_t SavingProcess(const std::string& name) {
  const std::string mark = kSavingMark;
  const size_t at = name.rfind(mark);
  if (name.empty() || name[0] != '.' || at == std::string::npos) return 0;
  const std::string rest = name.substr(at + mark.size());
  const size_t dash = rest.find('-');
  auto digits = [](const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
  };
  if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

}  // namespace

void RemoveStaleSaves(const std::string& folder) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t pid = SavingProcess(name);
    struct stat st;
    if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(dirfd(dir), name.c_str(), 0) == 0) {
      ErrLine("Removed " + (folder.empty() ? name : folder + "/" + name) +
              ", left by a save that did not end");
    }
  }
  closedir(dir);
}

void RemoveUnfinishedSaves() {
  for (ListedNewFile& listed : listed_new_files)
    if (listed.state.load() == 2) unlink(listed.name);
}

std::string KeepAside(const std::string& path) {
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = path + ".broken" + (n == 1 ? std::string() : "." + std::to_string(n));
    struct stat st;
    if (lstat(aside.c_str(), &st) == 0) continue;
    return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
  }
  errno = EEXIST;
  return std::string();
}

bool WriteFileSafely(const std::string& path, const std::string& contents) {
  SafeFileWriter writer(path);
  writer.Write(contents);
  return writer.Commit();
}

PlannedSave PlanSave(const std::string& path) {
  PlannedSave plan;
  plan.target = ResolveLink(path);
  plan.folder = FolderOf(plan.target);
  struct stat st;
  if (stat(plan.target.c_str(), &st) != 0 || S_ISREG(st.st_mode))
    plan.temp = NewFileStem(plan.target, plan.folder) + std::to_string(new_file_counter++);
  return plan;
}

bool SaveWithSystemCalls(const PlannedSave& plan, const iovec* pieces, int count) {
  const bool in_place = plan.temp.empty();
  const int fd = in_place ? open(plan.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)
                          : open(plan.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st;
  bool written = in_place || stat(plan.target.c_str(), &st) != 0 || fchmod(fd, st.st_mode & 07777) == 0;
  for (int i = 0; written && i < count; ++i) {
    const char* at = static_cast<const char*>(pieces[i].iov_base);
    size_t left = pieces[i].iov_len;
    while (written && left > 0) {
      const ssize_t n = write(fd, at, left);
      written = n > 0 || (n < 0 && errno == EINTR);
      if (n > 0) {
        at += n;
        left -= static_cast<size_t>(n);
      }
    }
  }
  const bool finished = written && FinishWithSystemCalls(fd, plan);
  close(fd);
  if (!finished && !in_place) unlink(plan.temp.c_str());
  return finished;
}

bool FinishWithSystemCalls(int fd, const PlannedSave& plan) {
  if (fsync(fd) != 0 && !plan.temp.empty()) return false;
  if (plan.temp.empty()) return true;
  if (rename(plan.temp.c_str(), plan.target.c_str()) != 0) return false;
  SyncFolder(plan.folder.c_str());
  return true;
}

}  // namespace utils

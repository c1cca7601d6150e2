// Saving a user's file so that it is either wholly replaced or left exactly as it was.
#pragma once

#include <sys/uio.h>

#include <cstdio>
#include <string>

namespace utils {

// A save's files, named beforehand: the target (a link at the path resolved), the new file written beside
// it and renamed over it (empty: the target is no regular file and is written in place), and the folder
// that holds them ("" for the working folder, else ending in "/").
struct PlannedSave {
  std::string target;
  std::string temp;
  std::string folder;
};

// Writes into a new file beside the target; Commit checks every write and the close, flushes the new
// file to disk and renames it over the target. On any failure the new file is removed, the target is
// untouched and the reason is logged on the error stream. A target that is a symbolic link is saved
// through it; one that exists and is no regular file (a device, a pipe) is written in place.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(const std::string& path);
  // Removes the new file when Commit was not called or failed.
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // The file to write into; null when it could not be made.
  FILE* File() const { return file_; }
  // Writes through File(); a failure is remembered for Commit.
  bool Write(const std::string& data);
  // True when the target now holds everything written.
  bool Commit();
  // The writer's files, for a process that ends without Commit (FinishWithSystemCalls).
  PlannedSave Plan() const;

 private:
  // Logs the step and the error number (0 for none), drops the new file and returns false.
  bool Fail(const std::string& step, int error);
  void Discard();

  std::string path_;
  // The path that is finally replaced: path_, or what a link at path_ points to.
  std::string target_;
  // The new file's path; empty when the target is written in place.
  std::string temp_;
  FILE* file_ = nullptr;
  int write_error_ = 0;
  // Where the new file is listed for RemoveUnfinishedSaves; -1 when it is not.
  int listed_ = -1;
};

// The whole contents written through a SafeFileWriter.
bool WriteFileSafely(const std::string& path, const std::string& contents);

// What a SafeFileWriter of the path would write to, with a new file's name of its own. Nothing is made.
PlannedSave PlanSave(const std::string& path);
// For the end of a process whose other threads may hold any lock: the pieces written into the planned
// new file (the target's permissions kept) or, without one, into the target; then as FinishWithSystemCalls.
// Only system calls, no allocation. False on any failure, with the new file removed.
bool SaveWithSystemCalls(const PlannedSave& plan, const iovec* pieces, int count);
// The same end for a file written so far through the descriptor: synced to disk, renamed over the
// target when it is a new file, and the folder synced.
bool FinishWithSystemCalls(int fd, const PlannedSave& plan);

// Renames the file to the first free name of path.broken, path.broken.2, ...; a name taken by
// anything at all (a dangling link too) is passed over. That name, or empty with errno set.
std::string KeepAside(const std::string& path);

// Removes from the folder the new files of saves whose process is gone (a save killed before its
// commit leaves one), each with a line on the error stream.
void RemoveStaleSaves(const std::string& folder);

// For a process that ends without unwinding (an orderly end from another thread, a crash): removes the
// new files of the SafeFileWriters still writing, so no half-written file stays. Only system calls.
void RemoveUnfinishedSaves();

}  // namespace utils

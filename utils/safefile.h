// Saving a user's file so that it is either wholly replaced or left exactly as it was.
#pragma once

#include <cstdio>
#include <string>

namespace utils {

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
};

// The whole contents written through a SafeFileWriter.
bool WriteFileSafely(const std::string& path, const std::string& contents);

// Removes from the folder the new files of saves whose process is gone (a save killed before its
// commit leaves one), each with a line on the error stream.
void RemoveStaleSaves(const std::string& folder);

}  // namespace utils

// A fresh temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

namespace testsupport {

// The folder every temporary folder and file of the tests lives in: made under TMPDIR (else /tmp) at
// the first call of a test process and removed, with whatever is left in it, when that process exits.
// A process it starts (a death test's child, which ends without its destructors, or is killed) works
// in the same folder, found through the environment, and leaves nothing of its own.
const std::string& ScratchFolder();

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path of a file inside the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file inside the folder (binary, as given) and returns its path.
  std::string Write(const std::string& name, const std::string& contents) const;

 private:
  std::string path_;
};

}  // namespace testsupport

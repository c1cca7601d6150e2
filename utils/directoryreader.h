// Lists the names in one directory, "." and ".." included, in the order the system gives.
#pragma once

#include <dirent.h>

#include <string>

namespace gu {

class DirectoryReader {
 public:
  explicit DirectoryReader(const std::string& path);
  explicit DirectoryReader(const char* path);
  virtual ~DirectoryReader();
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // The next name; empty when the listing is finished or the directory did not open.
  std::string NextEntry();

 private:
  DIR* dir_;
};

}  // namespace gu

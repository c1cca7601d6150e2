/*
 * Owns one opendir handle; a failed open leaves it null, which NextEntry and the destructor both
 * check.
 */
#include "utils/directoryreader.h"

namespace gu {

DirectoryReader::DirectoryReader(const std::string& path) : DirectoryReader(path.c_str()) {}

DirectoryReader::DirectoryReader(const char* path) : dir_(opendir(path)) {}

DirectoryReader::~DirectoryReader() {
  if (dir_) closedir(dir_);
}

std::string DirectoryReader::NextEntry() {
  if (!dir_) return std::string();
  dirent* e = readdir(dir_);
  // Copied because a later readdir may overwrite the entry.
  return e ? std::string(e->d_name) : std::string();
}

}  // namespace gu

/*
 * Wraps stat and execv, and parses the build number from its text.
 */
#include "glhelper/oshelpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

const char kBuildNumber[] = "133";

}  // namespace

bool IsDirectory(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a directory passes.
  if (stat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode);
}

int Execv(const char* path, char* const argv[]) {
  return execv(path, argv);
}

long GetBuildNumber() {
  return std::strtol(kBuildNumber, nullptr, 10);
}

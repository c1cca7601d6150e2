/*
 * Decides which image names a script may use and turns a bare name into a virtual path.
 * IsScriptImagePath must accept a name before ScriptImagePath is used, since the latter checks
 * nothing.
 */
#include "scripting/scriptpaths.h"

namespace {

// The closing slash keeps "$$screenshots2/a.png" from matching. The first entry is also the
// default folder for bare names.
const char* const kFolders[] = {"$$screenshots/", "$$userdata/"};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A relative path of named files and folders: no empty, "." or ".." component.
bool IsPlainRelative(const std::string& path) {
  size_t start = 0;
  while (true) {
    size_t end = path.find('/', start);
    // "a//b" and a trailing slash both give an empty part and are refused.
    const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

}  // namespace

bool IsScriptImagePath(const std::string& file) {
  if (file.find('\0') != std::string::npos) return false;
  for (const char* folder : kFolders) {
    if (StartsWith(file, folder)) return IsPlainRelative(file.substr(std::string(folder).size()));
  }
  // Outside the two folders only a bare name passes: "shot.png" does, "maps/shot.png" does not.
  return file.find('/') == std::string::npos && !StartsWith(file, "$$") && IsPlainRelative(file);
}

std::string ScriptImagePath(const std::string& file) {
  for (const char* folder : kFolders) {
    if (StartsWith(file, folder)) return file;
  }
  // "shot.png" becomes "$$screenshots/shot.png".
  return kFolders[0] + file;
}

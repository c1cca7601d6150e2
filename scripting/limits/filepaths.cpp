// The checks of the files scripts read and of the images they write.
#include "scripting/limits/filepaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "glhelper/config/vfs.h"
#include "utils/regularfile.h"

const char kScriptImageFolder[] = "$$userdata/script_images";

namespace {

// Each prefix ends in a slash, and at most one is taken off: "$$userdata/a.png" becomes "a.png",
// while "$$userdata/script_images/a.png" leaves "script_images/a.png", which the slash check then
// refuses.
const char* const kOldFolders[] = {"$$screenshots/", "$$userdata/"};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The folder, made when missing; false when it is a link or no folder.
bool UsableFolder(const std::string& folder) {
  struct stat st;
  // lstat looks at the entry itself, so a link to a folder fails S_ISDIR. After mkdir it runs
  // again, because st was not filled by the failed first call.
  if (lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT || mkdir(folder.c_str(), 0775) != 0) return false;
    if (lstat(folder.c_str(), &st) != 0) return false;
  }
  return S_ISDIR(st.st_mode);
}

}  // namespace

std::string ScriptImagePath(const std::string& file) {
  std::string name = file;
  for (const char* folder : kOldFolders) {
    if (StartsWith(name, folder)) {
      name = name.substr(std::string(folder).size());
      break;
    }
  }
  // These checks run on the name without its prefix, so "$$screenshots/.." is refused too. A zero
  // byte would end the path early at c_str().
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos || StartsWith(name, "$$")) {
    return "";
  }
  if (!UsableFolder(GetVFS()->Translate(kScriptImageFolder))) return "";
  const std::string path = std::string(kScriptImageFolder) + "/" + name;
  struct stat st;
  // A failed lstat, as for a file not written yet, lets the path through; an existing link or
  // folder is refused.
  if (lstat(GetVFS()->Translate(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "";
  return path;
}

std::string ScriptReadRefusal(const std::string& file, size_t limit) {
  const std::string path = GetVFS()->Translate(file);
  struct stat st;
  std::string why;
  // stat follows links, so a dangling link counts as leading nowhere and why stays empty.
  if (stat(path.c_str(), &st) == 0)
    utils::CheckRegularFileInside(GetVFS()->Translate("$$data"), path, limit, &why);
  return why;
}

std::string ScriptDataName(const std::string& file) {
  char* data = realpath(GetVFS()->Translate("$$data").c_str(), nullptr);
  char* real = realpath(GetVFS()->Translate(file).c_str(), nullptr);
  std::string name;
  if (data && real) {
    // The slash keeps a sibling out: with the data folder at "/x/data", "/x/data2/a" does not
    // match.
    const std::string folder = std::string(data) + "/";
    if (StartsWith(real, folder)) name = "$$data/" + std::string(real).substr(folder.size());
  }
  // realpath allocated both strings; either may be null here, which free accepts.
  free(real);
  free(data);
  return name;
}

std::string ScriptImageError(const std::string& fn) {
  return fn + " : the file must be a plain name; images go into " + kScriptImageFolder +
         ", never through a link";
}

/*
 * Resolves virtual paths through a table of folder prefixes that SetFolder fills; GetVFS takes its
 * instance from a single holder.
 */
#include "glhelper/config/vfs.h"

#include "glhelper/config/globalsmanager.h"
#include "utils/log.h"

std::string VFS::Translate(const std::string& path) {
  if (path.size() > 2 && path.compare(0, 2, "$$") == 0) {
    size_t slash = path.find('/', 2);
    // The slash stays with the rest: "$$data/a.txt" gives the name "data" and leaves "/a.txt" to
    // append to the prefix.
    std::string name = path.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    auto it = folders_.find(name);
    if (it != folders_.end()) return it->second + (slash == std::string::npos ? "" : path.substr(slash));
    utils::ErrLine("VFS folder '" + name + "' not found");
  }
  utils::OutLine("VFS translate '" + path + "' unchanged");
  return path;
}

void VFS::SetFolder(const std::string& name, const std::string& path) {
  folders_[name] = path;
}

VFS* GetVFS() {
  static GlobalObjectHolder<VFS> holder;
  return holder.Get();
}

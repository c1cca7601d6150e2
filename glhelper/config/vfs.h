// Virtual folders: "$$name/rest" paths mapped to real path prefixes.
#pragma once

#include <map>
#include <string>

class VFS {
 public:
  virtual ~VFS() {}
  // The real path of a virtual path; any other text comes back unchanged (and is logged).
  virtual std::string Translate(const std::string& path);
  // Sets or replaces the prefix of a folder; the prefix carries no trailing "/".
  virtual void SetFolder(const std::string& name, const std::string& path);

 private:
  std::map<std::string, std::string> folders_;
};

VFS* GetVFS();

#include "scripting/luafiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

const char kBinaryRefused[] = "binary chunks are refused";

bool IsBinaryChunk(const char* text, size_t size) {
  return size > 0 && text[0] == LUA_SIGNATURE[0];
}

namespace {

// The whole regular file at path into text; else why not, with the step that failed.
bool ReadRegularFile(const std::string& path, std::string* text, std::string* why) {
  // Not blocking: opening a pipe with no writer would wait for one.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  bool read_all = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!read_all) {
    *why = "cannot open " + path + ": not a regular file";
  } else {
    char block[4096];
    ssize_t n = 0;
    while ((n = read(fd, block, sizeof block)) > 0) text->append(block, static_cast<size_t>(n));
    if (n < 0) {
      *why = "cannot read " + path + ": " + std::strerror(errno);
      read_all = false;
    }
  }
  close(fd);
  return read_all;
}

// Loads the text or pushes why not; raises nothing, so the caller's strings are freed on every path.
int LoadText(lua_State* L, const std::string& path, std::string* text, std::string* why) {
  if (!ReadRegularFile(path, text, why)) return LUA_ERRFILE;
  if (!text->empty() && (*text)[0] == '#') text->erase(0, std::min(text->find('\n'), text->size()));
  if (IsBinaryChunk(text->data(), text->size())) {
    *why = kBinaryRefused;
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbuffer(L, text->data(), text->size(), ("@" + path).c_str());
}

}  // namespace

int LoadLuaSourceFile(lua_State* L, const std::string& path) {
  std::string text;
  std::string why;
  int status = LoadText(L, path, &text, &why);
  if (status != 0 && !why.empty()) lua_pushlstring(L, why.data(), why.size());
  return status;
}

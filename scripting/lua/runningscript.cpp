#include "scripting/lua/runningscript.h"

#include <atomic>
#include <cstring>
#include <lua.hpp>

namespace {

std::atomic<const char*> running_file{nullptr};

// An entry is written before the count that shows it grows: a reader never sees one half written.
char state_scripts[kMaxStateScripts][kMaxScriptPath];
std::atomic<int> state_script_count{0};

}  // namespace

const char* RunningScriptFile() {
  return running_file.load();
}

const char* SetRunningScriptFile(const char* path) {
  return running_file.exchange(path);
}

const char* FunctionFile(lua_State* L, int index) {
  if (!lua_isfunction(L, index) || lua_iscfunction(L, index)) return nullptr;
  lua_Debug info;
  lua_pushvalue(L, index);
  lua_getinfo(L, ">S", &info);
  // The text lives in the function's prototype, as long as the function does.
  return info.source && info.source[0] == '@' ? info.source + 1 : nullptr;
}

int StateScriptCount() {
  return state_script_count.load();
}

const char* StateScript(int index) {
  return index >= 0 && index < state_script_count.load() ? state_scripts[index] : nullptr;
}

void ForgetStateScripts() {
  state_script_count.store(0);
}

void AddStateScript(const char* path) {
  const int count = state_script_count.load();
  if (count == kMaxStateScripts) return;
  std::strncpy(state_scripts[count], path, kMaxScriptPath - 1);
  state_scripts[count][kMaxScriptPath - 1] = '\0';
  state_script_count.store(count + 1);
}

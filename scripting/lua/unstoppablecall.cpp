/*
 * Gives tests a Lua function that never returns and a chosen call time limit, both switched on by
 * environment variables.
 */
#include "scripting/lua/unstoppablecall.h"

#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "glhelper/config/vfs.h"
#include "scripting/limits/filepaths.h"
#include "scripting/limits/timeandmemory.h"
#include "utils/safefile.h"

namespace {

int UnstoppableCall(lua_State* L) {
  // Named an image: stopped half way through its save.
  if (const char* name = lua_tostring(L, 1)) {
    const std::string path = ScriptImagePath(name);
    // The writer is never deleted, so no destructor runs to end the save.
    if (!path.empty()) (new utils::SafeFileWriter(GetVFS()->Translate(path)))->Write("half an image");
  }
  // No Lua instruction runs in this loop, so no count hook can fire.
  for (volatile uint64_t turns = 0;; turns = turns + 1) {
  }
}

bool ReadTestCallSeconds() {
  const char* seconds = std::getenv("VELTRANE_TEST_CALL_SECONDS");
  // Text that is no number reads as 0 and is ignored.
  if (seconds && std::atof(seconds) > 0) SetLuaCallSeconds(std::atof(seconds));
  return true;
}

const bool test_call_seconds_read = ReadTestCallSeconds();

}  // namespace

void AddUnstoppableCallForTests(lua_State* L) {
  const char* name = std::getenv("VELTRANE_TEST_UNSTOPPABLE_CALL");
  if (name && *name) lua_register(L, name, UnstoppableCall);
}

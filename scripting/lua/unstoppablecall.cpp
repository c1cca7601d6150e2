#include "scripting/lua/unstoppablecall.h"

#include <cstdint>
#include <cstdlib>
#include <lua.hpp>

#include "scripting/limits/timeandmemory.h"

namespace {

int UnstoppableCall(lua_State*) {
  for (volatile uint64_t turns = 0;; turns = turns + 1) {
  }
}

bool ReadTestCallSeconds() {
  const char* seconds = std::getenv("VELTRANE_TEST_CALL_SECONDS");
  if (seconds && std::atof(seconds) > 0) SetLuaCallSeconds(std::atof(seconds));
  return true;
}

const bool test_call_seconds_read = ReadTestCallSeconds();

}  // namespace

void AddUnstoppableCallForTests(lua_State* L) {
  const char* name = std::getenv("VELTRANE_TEST_UNSTOPPABLE_CALL");
  if (name && *name) lua_register(L, name, UnstoppableCall);
}

// Keeps the script API the layer above installs, and registers it in each new state.
#include "scripting/lua/installedscriptapi.h"

#include <lua.hpp>

#if VELTRANE_TEST_SEAMS
#include "scripting/lua/unstoppablecall.h"
#endif

namespace {

const luaL_Reg kNoFunctions[] = {{nullptr, nullptr}};

// Set by the script API's layer before the first state is built.
const luaL_Reg* installed_script_api = nullptr;

}  // namespace

void SetScriptApi(const luaL_Reg* functions) {
  installed_script_api = functions;
}

void RegisterScriptApi(lua_State* L) {
  luaL_register(L, "_G", installed_script_api ? installed_script_api : kNoFunctions);
#if VELTRANE_TEST_SEAMS
  AddUnstoppableCallForTests(L);
#endif
}

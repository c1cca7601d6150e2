/*
 * Pairs the Lua global names with their C++ functions, wrapped by LuaGuarded, and hands the table
 * over through SetScriptApi. The strings are what scripts call, and some differ from the function
 * behind them: _T runs Translate and glfwGetTime runs GlfwTime. A pair of nulls closes the table,
 * as luaL_Reg lists require, so new entries go above it.
 */
#include "scriptapi/scriptapi.h"

#include <lua.hpp>

#include "scripting/limits/luaguard.h"
#include "scripting/lua/installedscriptapi.h"

namespace {

// No C++ exception may reach Lua: each function is registered guarded.
const luaL_Reg kScriptApi[] = {
    {"LogMessage", LuaGuarded<scriptapi::LogMessage>},
    {"GetOption", LuaGuarded<scriptapi::GetOption>},
    {"GetCmdOption", LuaGuarded<scriptapi::GetCmdOption>},
    {"_T", LuaGuarded<scriptapi::Translate>},
    {"SetOption", LuaGuarded<scriptapi::SetOption>},
    {"glfwGetTime", LuaGuarded<scriptapi::GlfwTime>},
    {"GetMusicNotes", LuaGuarded<scriptapi::GetMusicNotes>},
    {"NewSound", LuaGuarded<scriptapi::NewSound>},
    {"VFSTranslate", LuaGuarded<scriptapi::VFSTranslate>},
    {"NewGameObject", LuaGuarded<scriptapi::NewGameObject>},
    {"SetObjectState", LuaGuarded<scriptapi::SetObjectState>},
    {"GetObjectState", LuaGuarded<scriptapi::GetObjectState>},
    {"SyncedRandom", LuaGuarded<scriptapi::SyncedRandom>},
    {"RandomPoint", LuaGuarded<scriptapi::RandomPoint>},
    {"MulQuatVec", LuaGuarded<scriptapi::MulQuatVec>},
    {"GetShader", LuaGuarded<scriptapi::GetShader>},
    {"PolyhedraTransforms", LuaGuarded<scriptapi::PolyhedraTransforms>},
    {"RenderScreenshot", LuaGuarded<scriptapi::RenderScreenshot>},
    {"RenderImage", LuaGuarded<scriptapi::RenderImage>},
    {"DisableHUD", LuaGuarded<scriptapi::DisableHUD>},
    {"PosOriToMatrix", LuaGuarded<scriptapi::PosOriToMatrix>},
    {"MatrixToPosOri", LuaGuarded<scriptapi::MatrixToPosOri>},
    {"test_shit_fn0", LuaGuarded<scriptapi::TestShitFn0>},
    {"CrossProdTest", LuaGuarded<scriptapi::CrossProdTest>},
    {nullptr, nullptr},
};

}  // namespace

void InstallScriptApi() {
  // The table has static storage, so its address stays valid for Lua states built long after this
  // call returns.
  SetScriptApi(kScriptApi);
}

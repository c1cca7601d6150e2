// The script API: the C functions that every new Lua state offers scripts as globals. Argument errors
// are raised with luaL_error.
#pragma once

#include <cstddef>

struct lua_State;

namespace scriptapi {

// What scripts may keep in the settings.
constexpr size_t kMaxSettingDepth = 16;                 // sections in a name
constexpr size_t kMaxSettingBytes = size_t{64} << 10;   // one name with its value
constexpr size_t kMaxSettings = 20000;                  // values in the settings
constexpr size_t kMaxSettingsBytes = size_t{16} << 20;  // the settings' values and the names scripts added
// The world's objects past which a script adds none: each costs memory and time in every frame (a
// sound about 900 bytes and half a microsecond a frame), and a level makes a few hundred.
constexpr size_t kMaxScriptWorldObjects = 16384;
// Corner frames one PolyhedraTransforms call may build.
constexpr size_t kMaxSolidCorners = size_t{1} << 20;

// Settings, text and the program.
int LogMessage(lua_State* L);
int GetOption(lua_State* L);
int GetCmdOption(lua_State* L);
int Translate(lua_State* L);
int SetOption(lua_State* L);
int GlfwTime(lua_State* L);
int VFSTranslate(lua_State* L);
int DisableHUD(lua_State* L);
int TestShitFn0(lua_State* L);

// The world and the music.
int GetMusicNotes(lua_State* L);
int NewSound(lua_State* L);
int NewGameObject(lua_State* L);
int SetObjectState(lua_State* L);
int GetObjectState(lua_State* L);
int SyncedRandom(lua_State* L);
int RandomPoint(lua_State* L);

// Poses, quaternions and solids.
int MulQuatVec(lua_State* L);
int PolyhedraTransforms(lua_State* L);
int PosOriToMatrix(lua_State* L);
int MatrixToPosOri(lua_State* L);
int CrossProdTest(lua_State* L);

// Shaders and off-screen images.
int GetShader(lua_State* L);
int RenderScreenshot(lua_State* L);
int RenderImage(lua_State* L);

}  // namespace scriptapi

// Hands the functions to the Lua states built from now on; the program does this before anything
// builds one.
void InstallScriptApi();

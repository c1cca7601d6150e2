// Which script files the program's Lua state runs, for the watchdog's backstop to name the one that froze:
// written on the thread that runs the calls, read on the backstop's thread while that one is parked,
// without a lock or an allocation on either side.
#pragma once

struct lua_State;

// The file of the innermost call made by name or by DoFile: the file DoFile runs, or the file whose code
// made the function a call by name runs; null when no such call runs or its function comes from no file
// (a C function, a chunk made from a text).
const char* RunningScriptFile();
// Sets it: path is null or a text that lives while the call runs. Returns the one it replaces, which the
// caller puts back once the call has returned.
const char* SetRunningScriptFile(const char* path);
// The file whose code made the function at the stack index; null for none (see RunningScriptFile).
const char* FunctionFile(lua_State* L, int index);

// The files DoFile ran in the current state, in the order it ran them: init.lua first. At most
// kMaxStateScripts are kept; paths are cut at kMaxScriptPath - 1 bytes.
constexpr int kMaxStateScripts = 8;
constexpr int kMaxScriptPath = 4096;
int StateScriptCount();
const char* StateScript(int index);
// As a state is built: none ran in it yet.
void ForgetStateScripts();
// As DoFile starts running the file at the path.
void AddStateScript(const char* path);

// The program's Lua state: one at a time, built on first access and rebuilt when a level is entered.
#pragma once

#include "scripting/lua/luamachine.h"

class CoreLua : public LuaMachine {
 public:
  CoreLua() = default;
  ~CoreLua() override = default;
};

// Builds the state on first access; throws GlobalRecursiveError during that build and
// GlobalDestroyedError after shut-down.
CoreLua* GetCoreLua();
// True while the program's state is being built or runs a call (LuaMachine::Running); builds nothing.
bool CoreLuaRunning();

// Lua work the program does while C++ objects are live, or outside any call into a state: run in a
// protected call, so that a Lua error in it (no memory, the time limit) unwinds the C++ side as the
// exception LuaRaised instead of jumping over its destructors. LuaGuarded raises the error again once
// the C++ work has ended; the program's own calls into a state log it.
#pragma once

#include <lua.hpp>
#include <type_traits>

// Thrown by LuaProtected when its work raised a Lua error; the error's value waits in the state until
// PushLuaRaised (or LuaRaisedText) takes it.
struct LuaRaised {
  int status;
};

namespace lua_protected_detail {
using Step = void (*)(lua_State* L, void* work);
void Run(lua_State* L, int nargs, int nresults, Step step, void* work);
}  // namespace lua_protected_detail

// Calls work(L) in a protected call with the nargs values at the stack top as its arguments (1 to
// nargs of its own stack, where they must stay; it has LUA_MINSTACK free slots above them); what it
// leaves above them replaces them at the caller's top, cut or padded to nresults values (LUA_MULTRET:
// all). On a Lua error the arguments are gone and LuaRaised is thrown. The work itself may keep no C++ object
// with a destructor across a call that raises; a C++ exception leaving it becomes a Lua error as in
// LuaGuarded.
template <class Work>
void LuaProtected(lua_State* L, int nargs, int nresults, Work&& work) {
  using Held = std::remove_reference_t<Work>;
  lua_protected_detail::Run(
      L, nargs, nresults, [](lua_State* state, void* held) { (*static_cast<Held*>(held))(state); },
      const_cast<void*>(static_cast<const void*>(&work)));
}

// Pushes the bytes in a protected call: for C++ code whose objects are live (LuaRaised when it fails).
void PushTextProtected(lua_State* L, const char* text, size_t size);

// Readies a state for LuaProtected while it has memory to spare (a state made otherwise is readied at
// its first LuaProtected).
void OpenLuaProtected(lua_State* L);

// Pushes the error value of the state's last LuaRaised and forgets it ("not enough memory" when none
// is kept): for raising it again.
void PushLuaRaised(lua_State* L);
// The same error as text for a log line, pushing nothing and allocating nothing in the state: as
// LuaTextOf, any other value "(error object is not a string)". Valid while the state keeps the value
// (until the next LuaRaised or PushLuaRaised).
const char* LuaRaisedText(lua_State* L, size_t* size);

// The value at the index as text without converting it (a conversion allocates, which may raise): a
// string as it is, a number as Lua writes it (in a buffer of the thread, valid until the next call),
// null for any other value.
const char* LuaTextOf(lua_State* L, int index, size_t* size);

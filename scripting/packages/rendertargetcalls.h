// The charged calls of TextureFramebuffer: those that make, resize, save or free a render target.
// Each charges what the target costs before tolua's function runs and gives it back when the call fails
// or the target goes.
#pragma once

#include <lua.hpp>

// The wrappers of those calls, keyed by the names tolua registers them under ("new", "new_local",
// ".call", "delete", "Resize", "SaveImage", ".collector"), ending in a null entry; each is a closure
// over tolua's function as Guard makes it.
extern const luaL_Reg kRenderTargetCalls[];

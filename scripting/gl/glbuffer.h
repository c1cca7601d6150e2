// The byte buffers the gl table's raw calls read and write.
// Full userdata of the binding's own type, each knowing its size (gl.NewBuffer makes them).
#pragma once

#include <cstddef>
#include <lua.hpp>

// The bytes of the buffer at index when it holds at least `bytes` of them; raises the argument error
// naming fn for anything else (another userdata, a light one, a smaller buffer).
void* GlBufferData(lua_State* L, int index, size_t bytes, const char* fn);

// The byte buffers of the gl table's raw calls and gl.NewBuffer, which makes them.
#include "scripting/gl/glbuffer.h"

#include <cstring>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glcalls.h"

namespace {

const char kBufferType[] = "gl.buffer";

// The size leads the bytes, which keep the userdata's alignment (that of a double).
struct BufferHeader {
  size_t bytes;
};

}  // namespace

// NewBuffer(bytes): a buffer of that many zero bytes.
int GlNewBuffer(lua_State* L) {
  GLint bytes = GlInt(L, 1, "NewBuffer");
  if (bytes < 0) return GlArgError(L, "NewBuffer");
  size_t size = static_cast<size_t>(bytes);
  auto* header = static_cast<BufferHeader*>(lua_newuserdata(L, sizeof(BufferHeader) + size));
  header->bytes = size;
  std::memset(header + 1, 0, size);
  // Locked: a script that reached the metatable could give its buffers a Lua finalizer.
  if (luaL_newmetatable(L, kBufferType)) {
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
  }
  lua_setmetatable(L, -2);
  return 1;
}

void* GlBufferData(lua_State* L, int index, size_t bytes, const char* fn) {
  auto* header = static_cast<BufferHeader*>(lua_touserdata(L, index));
  if (!header || lua_islightuserdata(L, index) || !lua_getmetatable(L, index)) GlArgError(L, fn);
  luaL_getmetatable(L, kBufferType);
  bool ours = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  if (!ours || header->bytes < bytes) GlArgError(L, fn);
  return header + 1;
}

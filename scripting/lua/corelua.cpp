// The program's one Lua state, held by the globals manager.
#include "scripting/lua/corelua.h"

#include "glhelper/config/globalsmanager.h"

namespace {

GlobalObjectHolder<CoreLua>& Holder() {
  static GlobalObjectHolder<CoreLua> holder;
  return holder;
}

}  // namespace

CoreLua* GetCoreLua() {
  return Holder().Get();
}

bool CoreLuaRunning() {
  const GlobalObjectHolder<CoreLua>& holder = Holder();
  return holder.constructing || (holder.access && holder.access->Running());
}

/*
 * Hands out one CoreLua for the whole program, through a holder created on the first call.
 */
#include "scripting/corelua.h"

#include "glhelper/config/globalsmanager.h"

CoreLua* GetCoreLua() {
  static GlobalObjectHolder<CoreLua> holder;
  return holder.Get();
}

// Feeding script source to Lua's parser in pieces, with the time limit looked at before each.
#include "scripting/limits/boundedparse.h"

#include <algorithm>

#include "scripting/limits/luaguard.h"
#include "scripting/limits/timeandmemory.h"

namespace {

struct Parse {
  LoadJob load;
  void* job;
  int status;
};

// The load of the Parse at argument 1; its chunk or error is the call's result.
int RunParse(lua_State* L) {
  auto* parse = static_cast<Parse*>(lua_touserdata(L, 1));
  parse->status = parse->load(L, parse->job);
  if (parse->status != 0) CheckScriptTime(L);
  return 1;
}

}  // namespace

const char* ReadParsePiece(lua_State* L, void* source, size_t* size) {
  auto* rest = static_cast<ParseSource*>(source);
  CheckScriptTime(L);
  *size = std::min(rest->size, kParsePieceBytes);
  const char* piece = rest->text;
  rest->text += *size;
  rest->size -= *size;
  return piece;
}

int LoadScriptBuffer(lua_State* L, const char* text, size_t size, const char* name) {
  ParseSource source{text, size};
  return lua_load(L, ReadParsePiece, &source, name);
}

int LoadResults(lua_State* L, int status) {
  if (status == 0) return 1;
  CheckScriptTime(L);
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int BudgetedLoad(lua_State* L, LoadJob load, void* job) {
  Parse parse{load, job, 0};
  // Made in a protected call: the program may call this between calls, with the script's memory full.
  try {
    LuaProtected(L, 0, 1, [](lua_State* S) { lua_pushcfunction(S, LuaGuarded<RunParse>); });
  } catch (const LuaRaised& raised) {
    PushLuaRaised(L);
    return raised.status;
  }
  lua_pushlightuserdata(L, &parse);
  int status = BudgetedPcall(L, 1, 1, 0);
  return status != 0 ? status : parse.status;
}

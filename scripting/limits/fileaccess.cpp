// The sandbox's removals, and its load, loadstring and require that read only Lua source.
#include "scripting/limits/fileaccess.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

#include "scripting/limits/boundedlibraries.h"
#include "scripting/limits/boundedparse.h"
#include "scripting/limits/luaguard.h"
#include "scripting/limits/luaprotected.h"
#include "scripting/limits/scriptfiles.h"
#include "scripting/limits/timeandmemory.h"

namespace {

// Pushes t[name] of the table at the index, raw; nil when the value there is not a table.
void RawField(lua_State* L, int index, const char* name) {
  if (!lua_istable(L, index)) {
    lua_pushnil(L);
    return;
  }
  lua_pushstring(L, name);
  lua_rawget(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
}

// Sets t[name] = nil in the table at the stack top, when it is a table.
void RawClear(lua_State* L, const char* name) {
  if (!lua_istable(L, -1)) return;
  lua_pushstring(L, name);
  lua_pushnil(L);
  lua_rawset(L, -3);
}

// Drops the given C functions from the array part of the table at the stack top, keeping the order
// of the other entries.
void RemoveFromList(lua_State* L, const LuaCSearchers& searchers) {
  if (!lua_istable(L, -1)) return;
  int kept = 0;
  for (int i = 1;; ++i) {
    lua_rawgeti(L, -1, i);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      for (int j = kept + 1; j < i; ++j) {
        lua_pushnil(L);
        lua_rawseti(L, -2, j);
      }
      return;
    }
    lua_CFunction f = lua_tocfunction(L, -1);
    if (f && (f == searchers.c || f == searchers.all_in_one)) {
      lua_pop(L, 1);
    } else {
      lua_rawseti(L, -2, ++kept);
    }
  }
}

// loadstring as Lua 5.1 has it, refusing a precompiled chunk and, before any work, more than
// kMaxStringWork bytes (an error), its source read by the parser in pieces under the time limit. Called
// from the script itself, its errors name it and the script's line, and its parse nests as deep as the
// original's.
int GuardedLoadString(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const char* name = luaL_optstring(L, 2, text);
  if (IsBinaryChunk(text, size)) {
    lua_pushnil(L);
    lua_pushstring(L, kBinaryRefused);
    return 2;
  }
  if (size > kMaxStringWork) {
    return luaL_error(L, "loadstring : a chunk holds at most %d bytes, not %f",
                      static_cast<int>(kMaxStringWork), static_cast<lua_Number>(size));
  }
  return LoadResults(L, LoadScriptBuffer(L, text, size, name));
}

// What the parser has of the pieces load's reader returned.
struct ReaderPieces {
  ParseSource rest;  // of the last piece, kept in stack slot 3
  size_t read;       // bytes of all the pieces so far
};

// The reader of load: calls the script's reader (argument 1) as Lua 5.1 does, and hands each piece to
// the parser in parts under the time limit. A first piece that is binary is refused, and so are pieces of
// more than kMaxStringWork bytes in all (a number counts as the text it becomes): load gives nil and the
// refusal, as for any error of its reader.
const char* ReadScriptPiece(lua_State* L, void* data, size_t* size) {
  auto* pieces = static_cast<ReaderPieces*>(data);
  if (pieces->rest.size == 0) {
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      *size = 0;
      return nullptr;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    size_t piece = 0;
    pieces->rest.text = lua_tolstring(L, 3, &piece);
    pieces->rest.size = piece;
    if (pieces->read == 0 && IsBinaryChunk(pieces->rest.text, piece)) {
      lua_pushstring(L, kBinaryRefused);
      lua_error(L);
    }
    if (piece > kMaxStringWork - pieces->read)
      luaL_error(L, "load : a chunk holds at most %d bytes", static_cast<int>(kMaxStringWork));
    pieces->read += piece;
  }
  return ReadParsePiece(L, &pieces->rest, size);
}

// load as Lua 5.1 has it, through ReadScriptPiece.
int GuardedLoad(lua_State* L) {
  const char* name = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 3);
  ReaderPieces pieces{{nullptr, 0}, 0};
  return LoadResults(L, lua_load(L, ReadScriptPiece, &pieces, name));
}

// Replaces the global function name, when there is one (raw: init.lua may have given the globals a
// metatable).
void ReplaceGlobal(lua_State* L, const char* name, lua_CFunction with) {
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
  bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (!present) return;
  lua_pushstring(L, name);
  lua_pushcfunction(L, with);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

// A module name of letters, digits, "_" and "-" in parts joined by ".": it names a file below the data
// folder, never one beside or above it.
bool IsModuleName(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}

// Pushes the text in a protected call: strings are live.
void PushText(lua_State* L, const std::string& text) {
  PushTextProtected(L, text.data(), text.size());
}

// Looks for the module along the searcher's own path (upvalue 1), whatever the scripts made of
// package.path. Pushes the loaded chunk and gives true, or pushes the reason it was not found or could
// not load and gives false. Its pushes are protected (LuaRaised when they fail), so that its strings
// are freed before the searcher raises.
bool FindLuaModule(lua_State* L, const char* name, bool* failed) {
  std::string module = name;
  if (!IsModuleName(module)) {
    PushText(L, "\n\tno module '" + module + "': names are letters, digits, '_' and '-' joined by '.'");
    return false;
  }
  std::replace(module.begin(), module.end(), '.', '/');
  std::string file = lua_tostring(L, lua_upvalueindex(1));
  for (size_t at = file.find('?'); at != std::string::npos; at = file.find('?', at + module.size())) {
    file.replace(at, 1, module);
  }
  if (access(file.c_str(), F_OK) != 0) {
    PushText(L, "\n\tno file '" + file + "'");
    return false;
  }
  if (LoadLuaSourceFile(L, file) == 0) return true;
  *failed = true;
  size_t size = 0;
  const char* reason = LuaTextOf(L, -1, &size);
  std::string why = "error loading module '" + std::string(name) + "' from file '" + file + "':\n\t" +
                    std::string(reason ? reason : "", reason ? size : 0);
  lua_pop(L, 1);
  PushText(L, why);
  return false;
}

// The searcher of Lua modules below the data folder, refusing precompiled files (registered guarded).
int LuaFileSearcher(lua_State* L) {
  bool failed = false;
  if (FindLuaModule(L, luaL_checkstring(L, 1), &failed) || !failed) return 1;
  // A parse the time limit stopped ends the call with the limit's own error.
  CheckScriptTime(L);
  return lua_error(L);
}
}  // namespace

LuaCSearchers FindCSearchers(lua_State* L) {
  LuaCSearchers found;
  RawField(L, LUA_GLOBALSINDEX, "package");
  RawField(L, -1, "loaders");
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, 3);
    found.c = lua_tocfunction(L, -1);
    lua_rawgeti(L, -2, 4);
    found.all_in_one = lua_tocfunction(L, -1);
    lua_pop(L, 2);
  }
  lua_pop(L, 2);
  return found;
}

void RemoveFileAccess(lua_State* L, const LuaCSearchers& searchers, const std::string& module_path) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  for (const char* name : {"io", "loadfile", "dofile"}) RawClear(L, name);

  RawField(L, -1, "os");
  for (const char* name : {"execute", "remove", "rename", "exit", "getenv", "tmpname"}) RawClear(L, name);
  lua_pop(L, 1);

  RawField(L, -1, "package");
  RawClear(L, "loadlib");
  RawField(L, -1, "loaders");
  RemoveFromList(L, searchers);
  if (lua_istable(L, -1)) {
    lua_pushlstring(L, module_path.data(), module_path.size());
    lua_pushcclosure(L, LuaGuarded<LuaFileSearcher>, 1);
    lua_rawseti(L, -2, 2);
  }
  lua_pop(L, 2);

  // debug reaches the registry and every upvalue; only its traceback stays.
  RawField(L, -1, "debug");
  if (lua_istable(L, -1)) {
    lua_newtable(L);
    lua_getfield(L, -2, "traceback");
    lua_setfield(L, -2, "traceback");
    lua_pushstring(L, "debug");
    lua_pushvalue(L, -2);
    lua_rawset(L, -5);
    RawField(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushstring(L, "debug");
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
  }
  lua_pop(L, 2);

  ReplaceGlobal(L, "loadstring", GuardedLoadString);
  ReplaceGlobal(L, "load", GuardedLoad);

  // require answers from the registry's list of loaded modules, which still holds io.
  RawField(L, LUA_REGISTRYINDEX, "_LOADED");
  RawClear(L, "io");
  lua_pop(L, 1);
}

void RemoveNativeAccess(lua_State* L) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  for (const char* name : {"tolua", "newproxy"}) RawClear(L, name);
  RawField(L, -1, "os");
  RawClear(L, "setlocale");
  lua_pop(L, 2);

  lua_pushliteral(L, "");
  if (lua_getmetatable(L, -1)) {
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

// Lua 5.1's own library beside the program's level state, in one process: the same chunk run in both,
// each result and error text written out byte for byte. Shared by the differential test and its fuzz
// target.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <lua.hpp>
#include <string>

#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/luamachine.h"

namespace lua51 {

// Helpers the cases call, defined in both states. sorted(t, less) sorts t with less (nil for "<"),
// each call of less logged, and gives the outcome, the calls and t[0..#t+1]; all(s, p) gives every
// string.gmatch result. Tables show as their id, so the two states write the same text.
constexpr char kHelpers[] =
    "function show(v) if type(v) == 'table' then return 't' .. tostring(v.id) end return tostring(v) end\n"
    "function sorted(t, less)\n"
    "  local n, calls, logged = #t, {}, less\n"
    "  if type(less) == 'function' then\n"
    "    logged = function(a, b) calls[#calls + 1] = show(a) .. '<' .. show(b) return less(a, b) end\n"
    "  end\n"
    "  local ok, err = pcall(table.sort, t, logged)\n"
    "  local out = {}\n"
    "  for i = 0, n + 1 do out[#out + 1] = show(t[i]) end\n"
    "  return ok, err, table.concat(calls, ' '), table.concat(out, ' ')\n"
    "end\n"
    "function all(s, p)\n"
    "  local out = {}\n"
    "  for a, b, c in string.gmatch(s, p) do\n"
    "    out[#out + 1] = show(a) .. ',' .. show(b) .. ',' .. show(c)\n"
    "    if #out > 100 then break end\n"
    "  end\n"
    "  return table.concat(out, ' ')\n"
    "end\n";

// The values from stack index from to the top, each as its type and text; strings byte for byte, with
// a backslash and the bytes outside printable ASCII written as \ddd.
inline std::string Written(lua_State* L, int from) {
  std::string out;
  for (int i = from; i <= lua_gettop(L); ++i) {
    out += i > from ? " | " : "";
    switch (lua_type(L, i)) {
      case LUA_TSTRING: {
        size_t size = 0;
        const char* text = lua_tolstring(L, i, &size);
        out += '"';
        for (size_t at = 0; at < size; ++at) {
          auto byte = static_cast<unsigned char>(text[at]);
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\%03u", byte);
          out += byte < 32 || byte > 126 || byte == '\\' ? escaped : std::string(1, text[at]);
        }
        out += '"';
        break;
      }
      case LUA_TNUMBER: {
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", lua_tonumber(L, i));
        out += number;
        break;
      }
      case LUA_TBOOLEAN:
        out += lua_toboolean(L, i) ? "true" : "false";
        break;
      default:
        out += luaL_typename(L, i);
    }
  }
  return out;
}

// Runs the chunk named "case" as the program runs a level's code (under the time limit in its state)
// and writes out what it returned or its error. The stack is left as it was.
inline std::string Run(lua_State* L, const std::string& code) {
  int top = lua_gettop(L);
  int status = luaL_loadbuffer(L, code.data(), code.size(), "=case");
  if (status == 0) status = BudgetedPcall(L, 0, LUA_MULTRET, 0);
  std::string out =
      status == 0 ? Written(L, top + 1) : "error " + std::to_string(status) + ": " + Written(L, top + 1);
  lua_settop(L, top);
  return out;
}

// Lua 5.1's unpack (upvalue 1), except where it crashes: it counts the range in an int, and a range
// of more than INT_MAX values overflows it and makes it write far past its stack (-2^31 to 7999, say).
// There the expected result is the program's bounded error.
inline int StockUnpack(lua_State* L) {
  const bool numbers =
      (lua_isnoneornil(L, 2) || lua_isnumber(L, 2)) && (lua_isnoneornil(L, 3) || lua_isnumber(L, 3));
  if (lua_istable(L, 1) && numbers) {
    const auto as_int = [L](int index, int64_t otherwise) {
      return lua_isnoneornil(L, index) ? otherwise
                                       : static_cast<int64_t>(static_cast<int>(lua_tointeger(L, index)));
    };
    const int64_t first = as_int(2, 1);
    const int64_t last = as_int(3, static_cast<int64_t>(lua_objlen(L, 1)));
    if (first <= last && last - first + 1 > INT_MAX) return luaL_error(L, "too many results to unpack");
  }
  return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// A plain state with Lua's libraries (unpack as StockUnpack) and a state built as the program builds a
// level's.
struct Pair {
  Pair() : plain(luaL_newstate()) {
    luaL_openlibs(plain);
    lua_getglobal(plain, "unpack");
    lua_pushcclosure(plain, StockUnpack, 1);
    lua_setglobal(plain, "unpack");
    Run(plain, kHelpers);
    Run(program.State(), kHelpers);
  }
  ~Pair() { lua_close(plain); }
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;

  lua_State* plain;
  LuaMachine program;
};

}  // namespace lua51

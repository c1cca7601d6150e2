// The library functions of a script state that could run one call past the time limit, bounded:
// string.find, match, gmatch, gfind, gsub, table.sort, insert and remove count their steps and read
// the clock; string.rep, upper, lower, reverse, format, os.date and table.concat refuse more than
// kMaxStringWork bytes of work before they start (the sandbox's load and loadstring refuse more source
// than that);
// debug.traceback refuses a level that would write more than kMaxTracebackLines lines. A refused call
// ends with the time-limit error.
#pragma once

#include <cstddef>
#include <lua.hpp>

constexpr size_t kMaxStringWork = size_t{16} << 20;
constexpr int kMaxTracebackLines = 1 << 16;

void BoundLibraryCalls(lua_State* L);

// Bounded stand-ins for the library functions of a script state that could outrun the time limit.
// string.find, match, gmatch, gfind, gsub, table.sort, insert and remove count their steps and read the
// clock; string.rep, upper, lower, reverse, format, os.date and table.concat refuse more than kMaxStringWork
// bytes of work before they start (the sandbox's load and loadstring refuse more source than that);
// debug.traceback refuses a level that would write more than kMaxTracebackLines lines. A refused call raises
// its refusal before it starts, an error a pcall catches: "string.rep : a call does at most 16777216 bytes
// of work", "debug.traceback : a level is at least -65536, not -100000"; unpack refuses a range of more
// values than Lua's C stack holds ("too many results to unpack", its range counted in 64 bits).
// coroutine.resume and wrap resume under the time limit (boundedcoroutines.h).
#pragma once

#include <cstddef>
#include <lua.hpp>

constexpr size_t kMaxStringWork = size_t{16} << 20;
constexpr int kMaxTracebackLines = 1 << 16;
// The work of string.rep, upper, lower, reverse, format, os.date and table.concat is the bytes Lua 5.1
// builds for it (a number argument counts as its text), a repetition of an empty string or a piece of
// table.concat that adds no byte one. A quick bound comes first: each conversion of string.format writes
// at most kFormatConversionBytes ("%q" four bytes of each byte of its string), each of os.date at most
// kDateConversionBytes (strftime's room); only a call whose bound passes kMaxStringWork is measured.
constexpr size_t kFormatConversionBytes = 512;
constexpr size_t kDateConversionBytes = 199;

// Comparisons of table.sort between two looks at the clock; a comparison of two strings counts one
// more for each kBytesPerCompare bytes of the shorter.
constexpr size_t kComparesPerCheck = 1 << 10;
constexpr size_t kBytesPerCompare = 4096;
// Moves of table.insert and table.remove between two looks at the clock.
constexpr unsigned kMovesPerCheck = 1 << 10;

void BoundLibraryCalls(lua_State* L);

// The bounded library functions: work priced before it starts; sort, insert and remove counted.
#include "scripting/limits/boundedlibraries.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "scripting/limits/boundedcoroutines.h"
#include "scripting/limits/boundedpatterns.h"
#include "scripting/limits/timeandmemory.h"

namespace {

// The bytes of a value's text as Lua's C library reads it (luaL_checklstring): a string's length, a
// number's text as lua_tostring writes it; 0 for any other value. Read without converting the argument.
size_t TextSize(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNUMBER) {
    char text[LUAI_MAXNUMBER2STR + 8];
    return static_cast<size_t>(std::snprintf(text, sizeof text, LUA_NUMBER_FMT, lua_tonumber(L, index)));
  }
  return lua_type(L, index) == LUA_TSTRING ? lua_objlen(L, index) : 0;
}

// The work of a call from its arguments, in the bytes it builds; more than kMaxStringWork is refused.
// A measure may stop once it passes kMaxStringWork.
using WorkOf = size_t (*)(lua_State* L);

// An integer argument as Lua's C library reads it (luaL_checkint): a Lua integer cut to an int.
int IntArgument(lua_State* L, int index) {
  return static_cast<int32_t>(static_cast<uint32_t>(lua_tointeger(L, index)));
}

// Each repetition is a step, of an empty string too.
size_t RepWork(lua_State* L) {
  const int count = IntArgument(L, 2);
  if (count <= 0 || !lua_isstring(L, 1)) return 0;
  const size_t size = TextSize(L, 1);
  return (size > 0 ? size : 1) * static_cast<size_t>(count);
}

size_t FirstStringWork(lua_State* L) {
  return TextSize(L, 1);
}

// The length of what the original (upvalue 1) gives for the format at the stack top and the argument
// at index arg (none when 0), 0 for no text: the measure of one conversion, made by the function itself.
// The format is popped. False when the call fails.
bool OriginalsLength(lua_State* L, int arg, size_t* length) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, -2);
  if (arg > 0) lua_pushvalue(L, arg);
  if (lua_pcall(L, arg > 0 ? 2 : 1, 1, 0) != 0) {
    lua_pop(L, 1);
    return false;
  }
  *length = lua_isstring(L, -1) ? lua_objlen(L, -1) : 0;
  lua_pop(L, 1);
  return true;
}

// The bytes "%q" writes for a string: each '"', '\\', newline and carriage return two, a zero byte
// four, the quotes two; counted up to past kMaxStringWork.
size_t QuotedSize(const char* text, size_t size) {
  size_t quoted = size + 2;
  for (size_t i = 0; i < size && quoted <= kMaxStringWork; ++i) {
    const char c = text[i];
    if (c == '"' || c == '\\' || c == '\n' || c == '\r') quoted += 1;
    if (c == '\0') quoted += 3;
  }
  return quoted;
}

// The letter of the conversion whose '%' is at start, past its flags, width and precision as Lua 5.1
// reads them (up to five flags, two digits each); null where it refuses them. The text ends with a
// zero byte, as a Lua string does.
const char* ConversionLetter(const char* start) {
  const char* p = start + 1;
  while (*p != '\0' && std::strchr("-+ #0", *p)) ++p;
  if (p - (start + 1) >= 6) return nullptr;
  const auto digits = [&p] {
    for (int i = 0; i < 2 && std::isdigit(static_cast<unsigned char>(*p)); ++i) ++p;
  };
  digits();
  if (*p == '.') {
    ++p;
    digits();
  }
  return std::isdigit(static_cast<unsigned char>(*p)) ? nullptr : p;
}

// string.format's result as Lua 5.1 builds it (one byte of each character outside a conversion, "%%"
// one): "%q" and a long "%s" without precision, whose string it keeps whole, measured here, every other
// conversion (at most kFormatConversionBytes) by the original itself. Stops at a conversion the original
// refuses for its form or a missing argument, which ends the call there; a conversion whose measure
// fails (its argument refused, or no room left to measure it) counts as past the limit.
size_t FormatBytes(lua_State* L) {
  size_t size = 0;
  const char* format = lua_tolstring(L, 1, &size);
  const char* const end = format + size;
  const int top = lua_gettop(L);
  size_t work = 0;
  int arg = 1;
  for (const char* p = format; p < end && work <= kMaxStringWork; ++p) {
    if (*p != '%' || p[1] == '%') {
      p += *p == '%';
      ++work;
      continue;
    }
    const char* const start = p;
    p = ConversionLetter(start);
    if (++arg > top || !p || p == end) break;
    const int type = lua_type(L, arg);
    size_t item = 0;
    if (*p == 'q' && (type == LUA_TSTRING || type == LUA_TNUMBER)) {
      item =
          type == LUA_TSTRING ? QuotedSize(lua_tostring(L, arg), lua_objlen(L, arg)) : TextSize(L, arg) + 2;
    } else if (*p == 's' && !std::memchr(start, '.', p - start) && type == LUA_TSTRING &&
               lua_objlen(L, arg) >= 100) {
      item = lua_objlen(L, arg);
    } else {
      lua_pushlstring(L, start, p + 1 - start);
      if (!OriginalsLength(L, arg, &item)) return kMaxStringWork + 1;
    }
    work += item;
  }
  return work;
}

// Each conversion writes at most kFormatConversionBytes, "%q" at most four bytes of each byte of its
// string: measured exactly when that bound passes kMaxStringWork.
size_t FormatWork(lua_State* L) {
  if (!lua_isstring(L, 1)) return 0;
  size_t bound = TextSize(L, 1);
  for (int i = 2; i <= lua_gettop(L); ++i) {
    bound += kFormatConversionBytes + (lua_type(L, i) == LUA_TSTRING ? 4 * lua_objlen(L, i) : 0);
  }
  return bound <= kMaxStringWork ? bound : FormatBytes(L);
}

// os.date's text as Lua 5.1 builds it: each character up to the first zero byte one, a conversion ('%'
// and the character after it) the text the original gives for it alone at the same time; nothing for
// a table or a time the original gives nil for. A measure that fails counts as past the limit.
size_t DateBytes(lua_State* L) {
  const char* format = lua_tostring(L, 1);
  const bool utc = *format == '!';
  if (utc) ++format;
  if (std::strcmp(format, "*t") == 0) return 0;
  const int when = lua_isnoneornil(L, 2) ? 0 : 2;
  size_t conversion[256];
  lua_pushstring(L, utc ? "!x" : "x");
  if (!OriginalsLength(L, when, &conversion[0])) return kMaxStringWork + 1;
  if (conversion[0] == 0) return 0;
  bool measured[256] = {};
  size_t work = 0;
  for (const char* p = format; *p && work <= kMaxStringWork; ++p) {
    if (*p != '%' || p[1] == '\0') {
      ++work;
      continue;
    }
    const auto c = static_cast<unsigned char>(*++p);
    if (!measured[c]) {
      const char text[] = {'!', '%', static_cast<char>(c)};
      lua_pushlstring(L, utc ? text : text + 1, utc ? 3 : 2);
      if (!OriginalsLength(L, when, &conversion[c])) return kMaxStringWork + 1;
      measured[c] = true;
    }
    work += conversion[c];
  }
  return work;
}

// Each conversion reads two characters of the format and writes at most kDateConversionBytes: measured
// exactly when that bound passes kMaxStringWork.
size_t DateWork(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) return TextSize(L, 1);
  const size_t bound = TextSize(L, 1) * ((kDateConversionBytes + 1) / 2);
  return bound <= kMaxStringWork ? bound : DateBytes(L);
}

// Pieces and separators up to past kMaxStringWork, a piece that adds no byte (an empty string and an
// empty separator) a step; a number piece counts its text, or with longest its longest text (no
// conversion). The walk stops at the first value that is not a string or a number, which the original
// refuses.
size_t ConcatBytes(lua_State* L, bool longest) {
  const size_t separator = TextSize(L, 2);
  const int first = lua_isnoneornil(L, 3) ? 1 : IntArgument(L, 3);
  const int last = lua_isnoneornil(L, 4) ? static_cast<int>(lua_objlen(L, 1)) : IntArgument(L, 4);
  size_t work = 0;
  for (int64_t i = first; i <= last && work <= kMaxStringWork; ++i) {
    lua_rawgeti(L, 1, static_cast<int>(i));
    const bool piece = lua_isstring(L, -1);
    if (piece) {
      const size_t text = longest && lua_type(L, -1) == LUA_TNUMBER ? LUAI_MAXNUMBER2STR : TextSize(L, -1);
      const size_t bytes = text + (i < last ? separator : 0);
      work += bytes > 0 ? bytes : 1;
    }
    lua_pop(L, 1);
    if (!piece) break;
  }
  return work;
}

// Number pieces converted only when their longest texts could pass kMaxStringWork: the original
// converts each again.
size_t ConcatWork(lua_State* L) {
  if (!lua_istable(L, 1)) return 0;
  const size_t bound = ConcatBytes(L, true);
  return bound <= kMaxStringWork ? bound : ConcatBytes(L, false);
}

// The index of debug.traceback's level ([thread,] [message [, level]]).
int TracebackLevelIndex(lua_State* L) {
  return lua_type(L, 1) == LUA_TTHREAD ? 3 : 2;
}

// Each level below 0 writes one line.
size_t TracebackWork(lua_State* L) {
  const int index = TracebackLevelIndex(L);
  if (!lua_isnumber(L, index)) return 0;
  const int level = IntArgument(L, index);
  if (level >= 0) return 0;
  return -static_cast<int64_t>(level) > kMaxTracebackLines ? kMaxStringWork + 1 : 0;
}

const WorkOf kWork[] = {RepWork, FirstStringWork, FormatWork, DateWork, ConcatWork, TracebackWork};
enum WorkKind { kRep, kFirstString, kFormat, kDate, kConcat, kTraceback };

// The refusal of a call (its name in upvalue 3) whose work is too much, raised before it starts.
int Refuse(lua_State* L, WorkKind kind) {
  const char* name = lua_tostring(L, lua_upvalueindex(3));
  if (kind == kTraceback) {
    return luaL_error(L, "%s : a level is at least -%d, not %d", name, kMaxTracebackLines,
                      IntArgument(L, TracebackLevelIndex(L)));
  }
  return luaL_error(L, "%s : a call does at most %d bytes of work", name, static_cast<int>(kMaxStringWork));
}

// The original C function (upvalue 1) when the work its arguments ask for (kind in upvalue 2) is
// small enough, else its refusal. It runs in this call's frame, so its errors name the function and the
// script's line as before, and its levels count from the same caller.
int Checked(lua_State* L) {
  const auto kind = static_cast<WorkKind>(lua_tointeger(L, lua_upvalueindex(2)));
  if (kWork[kind](L) > kMaxStringWork) return Refuse(L, kind);
  return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

struct Sorter {
  lua_State* L;
  bool by_function;
  size_t compares;
};

// The bytes "<" may read to compare the values at a and b: the shorter string's, 0 unless both are
// strings.
size_t CompareSize(lua_State* L, int a, int b) {
  if (lua_type(L, a) != LUA_TSTRING || lua_type(L, b) != LUA_TSTRING) return 0;
  size_t size_a = lua_objlen(L, a);
  size_t size_b = lua_objlen(L, b);
  return size_a < size_b ? size_a : size_b;
}

// The cost of a comparison with the value at index a: it reads no more than that value's bytes.
size_t CostWith(lua_State* L, int a) {
  return 1 + (lua_type(L, a) == LUA_TSTRING ? lua_objlen(L, a) / kBytesPerCompare : 0);
}

// Whether the value at stack index a (negative, from the top) sorts before the one at b, by the
// function at 2 or by "<"; cost counts toward the next look at the clock.
bool Less(Sorter* sorter, int a, int b, size_t cost) {
  lua_State* L = sorter->L;
  sorter->compares += cost;
  if (sorter->compares >= kComparesPerCheck) {
    sorter->compares = 0;
    CheckScriptTime(L);
  }
  if (!sorter->by_function) return lua_lessthan(L, a, b);
  int top = lua_gettop(L);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, top + 1 + a);
  lua_pushvalue(L, top + 1 + b);
  lua_call(L, 2, 1);
  bool less = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return less;
}

bool Less(Sorter* sorter, int a, int b) {
  return Less(sorter, a, b, 1 + CompareSize(sorter->L, a, b) / kBytesPerCompare);
}

// Pops the two values at the stack top into t[a] (the upper one) and t[b].
void Store(lua_State* L, int a, int b) {
  lua_rawseti(L, 1, a);
  lua_rawseti(L, 1, b);
}

int InvalidOrder(lua_State* L) {
  return luaL_error(L, "invalid order function for sorting");
}

// Sorts t[low..high] as Lua 5.1's table.sort does, with the same comparisons in the same order (an
// order function that is not strict, such as "<=", does what it does there) and the same reads and
// writes of t, also past the part when the order function lets a scan run on. The ends and the middle
// are put in order, the middle value becomes the pivot at high - 1 and the rest is split around it;
// the smaller part is sorted first by recursion (so at most log2 n deep), the larger by the loop.
// Every comparison is counted, so even the inputs that make it quadratic end at the time limit.
void QuickSort(Sorter* sorter, int low, int high) {
  lua_State* L = sorter->L;
  while (low < high) {
    lua_rawgeti(L, 1, low);
    lua_rawgeti(L, 1, high);
    if (Less(sorter, -1, -2)) {
      Store(L, low, high);
    } else {
      lua_pop(L, 2);
    }
    if (high - low == 1) return;
    int middle = (low + high) / 2;
    lua_rawgeti(L, 1, middle);
    lua_rawgeti(L, 1, low);
    if (Less(sorter, -2, -1)) {
      Store(L, middle, low);
    } else {
      lua_pop(L, 1);
      lua_rawgeti(L, 1, high);
      if (Less(sorter, -1, -2)) {
        Store(L, middle, high);
      } else {
        lua_pop(L, 2);
      }
    }
    if (high - low == 2) return;
    // The pivot stays on the stack below what the scans read.
    lua_rawgeti(L, 1, middle);
    lua_pushvalue(L, -1);
    lua_rawgeti(L, 1, high - 1);
    Store(L, middle, high - 1);
    size_t cost = CostWith(L, -1);
    int i = low;
    int j = high - 1;
    for (;;) {
      for (;;) {
        lua_rawgeti(L, 1, ++i);
        if (!Less(sorter, -1, -2, cost)) break;
        if (i > high) InvalidOrder(L);
        lua_pop(L, 1);
      }
      for (;;) {
        lua_rawgeti(L, 1, --j);
        if (!Less(sorter, -3, -1, cost)) break;
        if (j < low) InvalidOrder(L);
        lua_pop(L, 1);
      }
      // The pivot, t[i] and t[j] are on the stack.
      if (j < i) {
        lua_pop(L, 3);
        break;
      }
      Store(L, i, j);
    }
    lua_rawgeti(L, 1, high - 1);
    lua_rawgeti(L, 1, i);
    Store(L, high - 1, i);
    if (i - low < high - i) {
      QuickSort(sorter, low, i - 1);
      low = i + 1;
    } else {
      QuickSort(sorter, i + 1, high);
      high = i - 1;
    }
  }
}

int BoundedSort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int count = static_cast<int>(lua_objlen(L, 1));
  // As the original: room for its stack work, asked before the arguments are cut to two.
  luaL_checkstack(L, 40, "");
  Sorter sorter{L, !lua_isnoneornil(L, 2), 0};
  if (sorter.by_function) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  QuickSort(&sorter, 1, count);
  return 0;
}

// t[to] = t[from] for the table at 1, counted: reads the clock every kMovesPerCheck moves.
void Move(lua_State* L, int from, int to, unsigned* moves) {
  if (++*moves % kMovesPerCheck == 0) CheckScriptTime(L);
  lua_rawgeti(L, 1, from);
  lua_rawseti(L, 1, to);
}

// Lua 5.1's table.insert with its moves counted: how many there are follows the position given and
// the border #t, which a table of a few keys (t[1], t[2], t[4], ..., t[2^30]) makes as large as 2^30,
// not the elements the table holds.
int BoundedInsert(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int end = static_cast<int>(lua_objlen(L, 1)) + 1;  // the first empty element
  int pos = end;
  if (lua_gettop(L) == 3) {
    pos = luaL_checkint(L, 2);
    if (pos > end) end = pos;
    unsigned moves = 0;
    for (int i = end; i > pos; --i) Move(L, i - 1, i, &moves);
  } else if (lua_gettop(L) != 2) {
    return luaL_error(L, "wrong number of arguments to 'insert'");
  }
  lua_rawseti(L, 1, pos);
  return 0;
}

// Lua 5.1's table.remove with its moves counted, as BoundedInsert.
int BoundedRemove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int end = static_cast<int>(lua_objlen(L, 1));
  int pos = luaL_optint(L, 2, end);
  if (pos < 1 || pos > end) return 0;
  lua_rawgeti(L, 1, pos);
  unsigned moves = 0;
  for (; pos < end; ++pos) Move(L, pos + 1, pos, &moves);
  lua_pushnil(L);
  lua_rawseti(L, 1, end);
  return 1;
}

// Lua 5.1's unpack with its range counted in 64 bits: the original counts it in an int, which overflows
// for a range like -2^31 to 7999 and lets it write far past the stack.
int BoundedUnpack(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int64_t first = luaL_optint(L, 2, 1);
  const int64_t last = luaL_opt(L, luaL_checkint, 3, luaL_getn(L, 1));
  if (first > last) return 0;
  const int64_t count = last - first + 1;
  if (count >= INT_MAX || !lua_checkstack(L, static_cast<int>(count)))
    return luaL_error(L, "too many results to unpack");
  for (int64_t i = first; i <= last; ++i) lua_rawgeti(L, 1, static_cast<int>(i));
  return static_cast<int>(count);
}

// Sets t[name] of the table at the stack top to f.
void Replace(lua_State* L, const char* name, lua_CFunction f) {
  lua_pushcfunction(L, f);
  lua_setfield(L, -2, name);
}

// Puts Checked in front of t[name] of the library table at the stack top, when it is a C function.
void Check(lua_State* L, const char* library, const char* name, WorkKind kind) {
  lua_getfield(L, -1, name);
  if (!lua_iscfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushinteger(L, kind);
  lua_pushfstring(L, "%s.%s", library, name);
  lua_pushcclosure(L, Checked, 3);
  lua_setfield(L, -2, name);
}

// Pushes the library table `name` from the globals; false (and nothing pushed) when there is none.
bool PushLibrary(lua_State* L, const char* name) {
  lua_getfield(L, LUA_GLOBALSINDEX, name);
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace

void BoundLibraryCalls(lua_State* L) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  Replace(L, "unpack", BoundedUnpack);
  lua_pop(L, 1);
  if (PushLibrary(L, "string")) {
    Replace(L, "find", BoundedFind);
    Replace(L, "match", BoundedMatch);
    // gfind stays the same function as gmatch where it was.
    lua_getfield(L, -1, "gmatch");
    lua_getfield(L, -2, "gfind");
    bool gfind = !lua_isnil(L, -1) && lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    Replace(L, "gmatch", BoundedGmatch);
    if (gfind) {
      lua_getfield(L, -1, "gmatch");
      lua_setfield(L, -2, "gfind");
    }
    Replace(L, "gsub", BoundedGsub);
    Check(L, "string", "rep", kRep);
    Check(L, "string", "upper", kFirstString);
    Check(L, "string", "lower", kFirstString);
    Check(L, "string", "reverse", kFirstString);
    Check(L, "string", "format", kFormat);
    lua_pop(L, 1);
  }
  if (PushLibrary(L, "table")) {
    Replace(L, "sort", BoundedSort);
    Replace(L, "insert", BoundedInsert);
    Replace(L, "remove", BoundedRemove);
    Check(L, "table", "concat", kConcat);
    lua_pop(L, 1);
  }
  if (PushLibrary(L, "os")) {
    Check(L, "os", "date", kDate);
    lua_pop(L, 1);
  }
  if (PushLibrary(L, "debug")) {
    Check(L, "debug", "traceback", kTraceback);
    lua_pop(L, 1);
  }
  BoundCoroutineCalls(L);
}

// The stock functions a level reaches, called with extreme numbers: the calls of the differential test's
// sweep and of its fuzz target. Each call is Lua source with "#" for each number; the numbers are the
// ends of Lua's integer conversions (an int cuts a number to its low 32 bits, on x86-64 NaN, the
// infinities and anything beyond 2^63 to 0) and of doubles.
#pragma once

#include <climits>
#include <cstddef>
#include <string>

namespace lua51 {

struct ExtremeNumber {
  const char* lua;  // the number as Lua source
  int as_int;       // what luaL_checkint makes of it
};

const ExtremeNumber kExtremeNumbers[] = {
    {"0", 0},
    {"-0", 0},
    {"1", 1},
    {"-1", -1},
    {"2.5", 2},
    {"-2.5", -2},
    {"2^31 - 1", INT_MAX},
    {"2^31", INT_MIN},
    {"-2^31", INT_MIN},
    {"-2^31 - 1", INT_MAX},
    {"2^32 - 1", -1},
    {"2^32", 0},
    {"2^53", 0},
    {"-2^53", 0},
    {"2^63", 0},
    {"1e308", 0},
    {"1/0", 0},
    {"-1/0", 0},
    {"0/0", 0},
};

struct ExtremeCall {
  const char* code;  // a Lua expression, "#" for each number
  // The range of every number's int where the stock function finishes at once: outside it, it works
  // for minutes (string.rep, table.insert, debug.traceback, whose long work the program bounds) or
  // gives a result that differs from run to run (math.random).
  int lowest = INT_MIN;
  int highest = INT_MAX;
};

// A call that returns tables shows them by their fields; math.random shows its result's type only.
const ExtremeCall kExtremeCalls[] = {
    {"unpack({1, 2, 3}, #, #)"},
    {"unpack({}, #, #)"},
    {"unpack({1, 2, 3}, #)"},
    {"select(#, 'a', 'b', 'c')"},
    {"select('#', #)"},
    {"tonumber('10', #)"},
    {"tonumber('zz', #)"},
    {"tonumber(#)"},
    {"tostring(#)"},
    {"error('e', #)"},
    {"type(getfenv(#))"},
    {"rawget({1, 2}, #)"},
    {"next({}, #)"},
    {"next({1}, #)"},
    {"rawequal(#, #)"},
    {"assert(#)"},
    {"string.byte('abc', #, #)"},
    {"string.byte('abc', #)"},
    {"string.sub('abcdef', #, #)"},
    {"string.sub('abcdef', #)"},
    {"string.char(#)"},
    {"string.char(65, #)"},
    {"string.len(#)"},
    {"string.lower(#)"},
    {"string.upper(#)"},
    {"string.reverse(#)"},
    {"string.rep('ab', #)", INT_MIN, 1000},
    {"string.rep('', #)", INT_MIN, 1000},
    {"string.rep(#, 2)"},
    {"string.format('%d', #)"},
    {"string.format('%i', #)"},
    {"string.format('%u', #)"},
    {"string.format('%c', #)"},
    {"string.format('%x', #)"},
    {"string.format('%X', #)"},
    {"string.format('%o', #)"},
    {"string.format('%e', #)"},
    {"string.format('%E', #)"},
    {"string.format('%f', #)"},
    {"string.format('%g', #)"},
    {"string.format('%G', #)"},
    {"string.format('%99.99f', #)"},
    {"string.format('%-99d', #)"},
    {"string.format('%.14g', #)"},
    {"string.format('%s', #)"},
    {"string.format('%q', #)"},
    {"string.format('%5.2s', #)"},
    {"string.format('%d %d', #, #)"},
    {"string.find('abcabc', 'b', #)"},
    {"string.find('abcabc', 'b', #, true)"},
    {"string.find('abcabc', '', #)"},
    {"string.match('abc', '.', #)"},
    {"string.gsub('aaa', 'a', 'b', #)"},
    {"string.gsub('aaa', '', '-', #)"},
    {"table.concat({'a', 'b', 'c'}, ',', #, #)"},
    {"table.concat({'a', 'b', 'c'}, ',', #)"},
    {"table.concat({}, #)"},
    {"table.concat({'a', 'b', 'c'}, #)"},
    {"table.concat({#, 'x', #}, #)"},
    {"string.format('%q', 'a\\0\\r\\n' .. #)"},
    {"(function() local t = {1, 2, 3} table.insert(t, #, 'x') return t[0], t[1], t[4], #t end)()", -1000},
    {"(function() local t = {1, 2, 3} return table.remove(t, #), #t end)()"},
    {"table.remove({}, #)"},
    {"table.setn({}, #)"},
    {"table.maxn({[#] = 1})"},
    {"math.abs(#)"},
    {"math.ceil(#)"},
    {"math.floor(#)"},
    {"math.sqrt(#)"},
    {"math.sin(#)"},
    {"math.cos(#)"},
    {"math.tan(#)"},
    {"math.asin(#)"},
    {"math.acos(#)"},
    {"math.atan(#)"},
    {"math.atan2(#, #)"},
    {"math.exp(#)"},
    {"math.log(#)"},
    {"math.log10(#)"},
    {"math.pow(#, #)"},
    {"math.fmod(#, #)"},
    {"math.mod(#, #)"},
    {"math.modf(#)"},
    {"math.frexp(#)"},
    {"math.ldexp(#, #)"},
    {"math.deg(#)"},
    {"math.rad(#)"},
    {"math.max(#, #)"},
    {"math.min(#, #)"},
    {"math.cosh(#)"},
    {"math.sinh(#)"},
    {"math.tanh(#)"},
    {"(function(...) local ok, v = pcall(math.random, ...) return ok, ok and type(v) or v end)(#)"},
    {"(function(...) local ok, v = pcall(math.random, ...) return ok, ok and type(v) or v end)(#, #)"},
    {"os.date('!%Y-%m-%d %H:%M:%S', #)"},
    {"os.date('!%c %x %X %p %j', #)"},
    {"(function(t) return t and t.year, t and t.yday end)(os.date('!*t', #))"},
    {"os.time({year = #, month = 1, day = 1, hour = 12})"},
    {"os.time({year = 2000, month = #, day = #})"},
    {"os.difftime(#, #)"},
    {"debug.traceback('t', #)", -100},
    {"coroutine.wrap(function(...) return select('#', ...), ... end)(#, #)"},
};

// The call with its "#"s replaced by the numbers, one after another (the last repeated).
inline std::string ExtremeCode(const ExtremeCall& call, const ExtremeNumber* const* numbers, size_t count) {
  std::string code;
  size_t used = 0;
  for (const char* c = call.code; *c; ++c) {
    if (*c != '#') {
      code += *c;
      continue;
    }
    const ExtremeNumber* number = numbers[used < count ? used : count - 1];
    ++used;
    code += std::string("(") + number->lua + ")";
  }
  return "return " + code;
}

// How many numbers the call takes.
inline size_t ExtremeSlots(const ExtremeCall& call) {
  size_t slots = 0;
  for (const char* c = call.code; *c; ++c) slots += *c == '#';
  return slots;
}

// Whether every number's int lies in the call's range.
inline bool ExtremeAllowed(const ExtremeCall& call, const ExtremeNumber* const* numbers, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (numbers[i]->as_int < call.lowest || numbers[i]->as_int > call.highest) return false;
  }
  return true;
}

}  // namespace lua51

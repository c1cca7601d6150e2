// pcall, xpcall and coroutine.resume in a level's state give Lua 5.1's results, errors and depths:
// each case runs in a plain state of the stock library and in a state built as the program builds a
// level's, under the time limit, and the two are compared byte for byte.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/luamachine.h"
#include "tests/scripting/lua_fixture.h"

namespace timeandmemory_differential_test {

// One script whose answer is compared between the two states. It carries no expected text, since
// the stock library supplies that when the test runs.
struct ProtectedCallCase {
  const char* name;
  const char* code;  // a chunk named "case"; its results, or its error
};

// The chunk's results through tostring, joined by " ", or "error: " and its message.
static std::string Outcome(lua_State* L, const char* code, bool budgeted) {
  // The results are whatever lies above this mark, so values already on the stack are neither
  // reported nor removed. From an empty stack, pcall giving true, 1, nil, 3 fills slots 1 to 4 and
  // yields "true 1 nil 3".
  const int top = lua_gettop(L);
  std::string out;
  // The "=" makes Lua use the bare name "case" in messages, so a position reads "case:2:" in both
  // states. A chunk that does not compile leaves its message on the stack and takes the same error
  // branch as one that fails while running.
  int status = luaL_loadbuffer(L, code, std::string(code).size(), "=case");
  // LUA_MULTRET keeps the full count of results, so a missing or an extra nil at the end shows up
  // as a difference.
  if (status == 0) status = budgeted ? BudgetedPcall(L, 0, LUA_MULTRET, 0) : lua_pcall(L, 0, LUA_MULTRET, 0);
  if (status != 0) {
    // An error value that is neither a string nor a number is reported by its type alone.
    out = std::string("error: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1));
  } else {
    // Lua's own tostring is called because lua_tostring gives a null pointer for nil, booleans and
    // tables. Each round pushes one string, copies it and pops it, so the top that the loop
    // condition reads stays the same. A table would print its address, which differs between
    // states, so the cases return type(e) for such values.
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
      lua_getglobal(L, "tostring");
      lua_pushvalue(L, i);
      lua_call(L, 1, 1);
      out += (i > top + 1 ? " " : "") + std::string(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
  }
  // Drops the results or the error message. The text was copied into out before this, so it does
  // not depend on the Lua strings.
  lua_settop(L, top);
  return out;
}

// Serves the parameterized comparison and also the plain TEST_F at the end, which has no parameter
// and so must not call GetParam.
class TimeAndMemoryDifferentialTest : public luatest::LuaTest,
                                      public testing::WithParamInterface<ProtectedCallCase> {};

TEST_P(TimeAndMemoryDifferentialTest, ALevelGetsLua51sAnswer) {
  const ProtectedCallCase& c = GetParam();
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  // The stock state's answer is the expected value. It is a copy, so it outlives the lua_close
  // below.
  const std::string expected = Outcome(plain, c.code, false);
  lua_close(plain);
  // A new level for each case, so globals or dead coroutines of one script cannot affect the next.
  LuaMachine level;
  EXPECT_EQ(Outcome(level.State(), c.code, true), expected) << c.code;
}

// Depth of nested protected calls a recursive script reaches before "C stack overflow".
#define DEPTH(call) \
  "local d = 0 local function f() d = d + 1 " call " end local ok, e = pcall(f) return d, ok, e"

// In the DEPTH cases f counts its entries in d, so a level that allows one nested call more or
// fewer returns another number. Other cases pin frames: in ErrorLevelTwo, level 2 is pcall itself,
// a C function without a line, so the message is a bare "x", and an extra Lua frame there would
// add a position. ResumeValues gives "true true 10": the first resume is cut to one value because
// another expression follows it, and the second returns 5 * 2.
INSTANTIATE_TEST_SUITE_P(
    Calls, TimeAndMemoryDifferentialTest,
    testing::Values(
        ProtectedCallCase{"PcallDepth", DEPTH("pcall(f)")},
        ProtectedCallCase{"XpcallDepth", DEPTH("xpcall(f, function(m) return m end)")},
        ProtectedCallCase{"ResumeDepth", DEPTH("coroutine.resume(coroutine.create(f))")},
        ProtectedCallCase{"WrapDepth", DEPTH("coroutine.wrap(f)()")},
        ProtectedCallCase{"PcallNoArgument", "pcall()"},
        ProtectedCallCase{"XpcallNoHandler", "xpcall(print)"},
        ProtectedCallCase{"XpcallNoArgument", "xpcall()"},
        ProtectedCallCase{"ResumeNoArgument", "coroutine.resume()"},
        ProtectedCallCase{"ResumeNotACoroutine", "coroutine.resume(print)"},
        ProtectedCallCase{"ResumeDead",
                          "local co = coroutine.create(print) coroutine.resume(co) "
                          "return coroutine.resume(co)"},
        ProtectedCallCase{"ErrorLevelThree",
                          "local function g() error('x', 3) end local function f() g() end\nreturn pcall(f)"},
        ProtectedCallCase{"ErrorLevelTwo", "local function g() error('x', 2) end\nreturn pcall(g)"},
        ProtectedCallCase{"TracebackInXpcall", "return xpcall(function() error('e') end, debug.traceback)"},
        ProtectedCallCase{"TracebackInPcall", "return pcall(debug.traceback, 'm')"},
        ProtectedCallCase{"Results", "return pcall(function(...) return ... end, 1, nil, 3)"},
        ProtectedCallCase{"ResultCount", "return select('#', pcall(error))"},
        ProtectedCallCase{"ErrorValueTable", "local ok, e = pcall(error, {}) return ok, type(e)"},
        ProtectedCallCase{"HandlerResult",
                          "return xpcall(error, function(e) return 'h:' .. tostring(e) end)"},
        ProtectedCallCase{"HandlerFails", "return xpcall(error, error)"},
        ProtectedCallCase{"HandlerOfACallOfNil", "return xpcall(nil, function(e) return e end)"},
        ProtectedCallCase{"YieldAcrossPcall",
                          "return coroutine.wrap(function() return pcall(coroutine.yield, 1) end)()"},
        ProtectedCallCase{
            "ResumeValues",
            "local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end) "
            "return coroutine.resume(co, 1), coroutine.resume(co, 5)"},
        ProtectedCallCase{"WrapError", "return pcall(coroutine.wrap(function() error('w') end))"},
        ProtectedCallCase{"WrapErrorPosition", "local f = coroutine.wrap(function() error('w', 0) end)\nf()"},
        ProtectedCallCase{"LoadReaderError", "return load(function() error('r') end)"},
        ProtectedCallCase{"PcallOfPcall", "return pcall(pcall, error, 'x')"},
        // coroutine.resume and wrap are the program's own, written as Lua 5.1's.
        ProtectedCallCase{"ResumeRunning",
                          "local co co = coroutine.create(function() return coroutine.resume(co) end) "
                          "return coroutine.resume(co)"},
        ProtectedCallCase{
            "ResumeNormal",
            "local outer outer = coroutine.create(function() "
            "  return coroutine.resume(coroutine.create(function() return coroutine.resume(outer) end)) "
            "end) return coroutine.resume(outer)"},
        ProtectedCallCase{"ResumeTheMainThread", "return pcall(coroutine.resume, coroutine.running())"},
        ProtectedCallCase{"ResumeErrorValue",
                          "local ok, e = coroutine.resume(coroutine.create(function() error({}) end)) "
                          "return ok, type(e)"},
        ProtectedCallCase{"ResumeStatuses",
                          "local co = coroutine.create(function(...) coroutine.yield(select('#', ...)) end) "
                          "local a = coroutine.status(co) local r = {coroutine.resume(co, 1, nil, 3)} "
                          "local b = coroutine.status(co) coroutine.resume(co) "
                          "return a, r[1], r[2], b, coroutine.status(co), coroutine.resume(co)"},
        ProtectedCallCase{"ManyYieldedValues",
                          "local co = coroutine.create(function() coroutine.yield(unpack({}, 1, 7990)) end) "
                          "return select('#', coroutine.resume(co))"},
        ProtectedCallCase{"ManyResumeArguments",
                          "local co = coroutine.create(function(...) return select('#', ...) end) "
                          "return pcall(coroutine.resume, co, unpack({}, 1, 7997))"},
        ProtectedCallCase{"WrapNotAFunction", "coroutine.wrap(print)"},
        ProtectedCallCase{"WrapNoArgument", "coroutine.wrap()"},
        ProtectedCallCase{"WrapDead", "local f = coroutine.wrap(function() end) f()\nf()"},
        ProtectedCallCase{"WrapErrorValueTable",
                          "local ok, e = pcall(coroutine.wrap(function() error({}) end)) return ok, type(e)"},
        ProtectedCallCase{"WrapValues",
                          "local f = coroutine.wrap(function(a) local b, c = coroutine.yield(a, a * 2) "
                          "return b + c end) local x, y = f(3) return x, y, f(4, 5)"},
        ProtectedCallCase{"WrapAsMethod",
                          "local t = {f = coroutine.wrap(function() error('m') end)}\nt:f()"}),
    luatest::CaseName());

// The depth of nested pcalls before "C stack overflow" is Lua 5.1's for a chunk run from C (a function
// that calls itself through pcall is entered 198 times, 197 of them nested in the first) in a level's
// main chunk and in a hook the program calls by name, a global function or a table's.
TEST_F(TimeAndMemoryDifferentialTest, AHookNestsAsDeepAsTheMainChunk) {
  // The innermost pcall catches the overflow and its result is ignored, so each level returns
  // normally and the chunk ends with the count in d.
  constexpr char kDepth[] = "local d = 0 local function f() d = d + 1 pcall(f) end pcall(f) return d";
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  const std::string expected = Outcome(plain, kDepth, false);
  lua_close(plain);
  // Pins the stock number too; otherwise two equal error texts would pass as equal depths.
  EXPECT_EQ(expected, "198");
  LuaMachine level;
  // The same code is placed three times, each in a function of its own, so each has a d that
  // starts at 0. Calling that wrapper from Lua adds no C nesting and costs no depth. Only main is
  // computed while the chunk runs; the two hooks are just defined here.
  ASSERT_TRUE(level.DoString(std::string("main = (function() ") + kDepth +
                                 " end)()\n"
                                 "function hook() hooked = (function() " +
                                 kDepth +
                                 " end)() end\n"
                                 "object = {hook = function() held = (function() " +
                                 kDepth + " end)() end}",
                             "level"));
  // The hook leaves its count in the global hooked. Had it failed before the assignment, hooked
  // would stay nil and the comparison at the end would show it.
  level.CallGlobal("hook");
  // The table goes on the stack first, for Call to find its hook there, and is popped afterwards.
  lua_getglobal(level.State(), "object");
  level.Call("hook");
  lua_pop(level.State(), 1);
  // Reads the three counts back in one chunk, which Outcome joins with spaces: "198 198 198" when
  // the depths agree.
  EXPECT_EQ(Outcome(level.State(), "return main, hooked, held", true),
            expected + " " + expected + " " + expected);
}

}  // namespace timeandmemory_differential_test

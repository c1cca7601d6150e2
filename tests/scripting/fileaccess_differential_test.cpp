// The program's load and loadstring against Lua 5.1's: the same code in a plain state of the stock
// library the program links and in a state built as the program builds a level's, each result and
// error compared byte for byte; and the one documented limit where they differ.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scripting/limits/fileaccess.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/luamachine.h"
#include "tests/scripting/lua_fixture.h"

namespace fileaccess_differential_test {

// A value as the case's outcome shows it: its type, and its bytes where they do not hold an address.
static std::string Shown(lua_State* L, int index) {
  if (index < 0) index += lua_gettop(L) + 1;
  const int type = lua_type(L, index);
  std::string shown = lua_typename(L, type);
  if (type == LUA_TSTRING || type == LUA_TNUMBER || type == LUA_TBOOLEAN) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, index);
    lua_call(L, 1, 1);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    shown += " " + std::string(text, size);
    lua_pop(L, 1);
  }
  return shown;
}

// Runs the code as a chunk named "case", as the program runs a level's code (in a plain state
// BudgetedPcall is lua_pcall): its results, one a line, or its error.
static std::string Outcome(lua_State* L, const std::string& code) {
  const int top = lua_gettop(L);
  std::string outcome;
  if (luaL_loadbuffer(L, code.data(), code.size(), "=case") != 0) {
    outcome = "load error: " + Shown(L, -1);
  } else if (BudgetedPcall(L, 0, LUA_MULTRET, 0) != 0) {
    outcome = "error: " + Shown(L, -1);
  } else {
    for (int i = top + 1; i <= lua_gettop(L); ++i) outcome += Shown(L, i) + "\n";
  }
  lua_settop(L, top);
  return outcome;
}

struct DifferentialCase {
  const char* name;
  const char* code;
};

// Put before each case, on its first line: deepest(make) gives the deepest source the loader `make`
// (n -> what load or loadstring gives for n levels) accepts, and the error one level deeper.
const char kDeepest[] =
    "local function deepest(make) local n = 1 while make(n) do n = n + 1 end "
    "return n - 1, select(2, make(n)) end ";

class FileAccessDifferentialTest : public luatest::LuaTest,
                                   public testing::WithParamInterface<DifferentialCase> {};

TEST_P(FileAccessDifferentialTest, GivesLua51sResultsAndErrors) {
  const std::string code = kDeepest + std::string(GetParam().code);
  lua_State* stock = luaL_newstate();
  luaL_openlibs(stock);
  const std::string expected = Outcome(stock, code);
  lua_close(stock);
  LuaMachine level;
  EXPECT_EQ(Outcome(level.State(), code), expected) << code;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAccessDifferentialTest,
    testing::Values(
        DifferentialCase{"LoadstringNoValue", "return loadstring()"},
        DifferentialCase{"LoadstringTable", "return loadstring({})"},
        DifferentialCase{"LoadstringNameTable", "return loadstring('return 1', {})"},
        DifferentialCase{"LoadstringOnLineTwo", "local x = 1\nreturn loadstring(nil)"},
        DifferentialCase{"LoadstringAsField", "local t = {l = loadstring} return t.l()"},
        DifferentialCase{"LoadstringAsMethod", "local t = {l = loadstring} return t:l()"},
        DifferentialCase{"LoadstringANumber", "local f = loadstring(12) return type(f), pcall(f)"},
        DifferentialCase{"LoadstringResults", "return loadstring('return ...')(1, 'two', nil, false)"},
        DifferentialCase{"LoadstringSyntaxError", "return loadstring('x = ')"},
        DifferentialCase{"LoadstringLongSource", "return loadstring('x = \\n' .. string.rep('y ', 100))"},
        DifferentialCase{
            "LoadstringChunkNames",
            "return pcall(loadstring('error(1)', 'name')), pcall(loadstring('error(2)', '=raw')), "
            "pcall(loadstring('error(3)', '@file.lua'))"},
        DifferentialCase{"LoadstringLongerThanAPiece",
                         "return loadstring('return ' .. string.rep('1 + ', 5000) .. '1')()"},
        DifferentialCase{
            "LoadstringErrorAcrossPieces",
            "return loadstring(string.rep('x = 1 ', 1000) .. '\\n\\n' .. string.rep(' ', 5000) .. 'y = ')"},
        DifferentialCase{"LoadNoValue", "return load()"},
        DifferentialCase{"LoadAString", "return load('return 1')"},
        DifferentialCase{"LoadNameTable", "return load(function() end, {})"},
        DifferentialCase{"LoadReaderGivesATable", "return load(function() return {} end)"},
        DifferentialCase{"LoadReaderGivesTrueOnLineTwo",
                         "local function f()\n return load(function() return true end)\nend return f()"},
        DifferentialCase{"LoadReaderRaises", "return load(function() error('boom') end)"},
        DifferentialCase{"LoadReaderRaisesATable", "return load(function() error({}) end)"},
        DifferentialCase{"LoadPieces",
                         "local parts = {'ret', 'urn ', '1 ', '+ 2'} local i = 0 "
                         "local f = load(function() i = i + 1 return parts[i] end) return i, f()"},
        DifferentialCase{"LoadNumberPieces",
                         "local parts = {'return ', 12, '+', 3.5} local i = 0 "
                         "return load(function() i = i + 1 return parts[i] end)()"},
        DifferentialCase{"LoadEmptyPieceEnds",
                         "local parts = {'return 1', '', '+ 1'} local i = 0 "
                         "local f = load(function() i = i + 1 return parts[i] end) return i, f()"},
        DifferentialCase{
            "LoadOnePieceLongerThanAPiece",
            "local s = 'return ' .. string.rep('1 + ', 5000) .. '1' local i = 0 "
            "local f = load(function() i = i + 1 if i == 1 then return s end end) return i, f()"},
        DifferentialCase{"LoadChunkNames",
                         "local function once(s) local done return function() if not done then done = true "
                         "return s end end end "
                         "return pcall(load(once('error(1)'))), pcall(load(once('error(2)'), 'name')), "
                         "pcall(load(once('error(3)'), '=raw')), pcall(load(once('error(4)'), '@file.lua'))"},
        DifferentialCase{"LoadSyntaxError",
                         "local done return load(function() if not done then done = true "
                         "return 'x = ' end end)"},
        DifferentialCase{
            "LoadInACoroutine",
            "return coroutine.wrap(function() local done return load(function() if not done then "
            "done = true return 'return 7' end end)() end)()"},
        DifferentialCase{"LoadstringNestedParentheses",
                         "return deepest(function(n) return loadstring('return ' .. ('('):rep(n) .. '1' .. "
                         "(')'):rep(n)) end)"},
        DifferentialCase{"LoadstringNestedFunctions",
                         "return deepest(function(n) return loadstring(('return function() '):rep(n) .. "
                         "(' end'):rep(n)) end)"},
        DifferentialCase{"LoadNestedParentheses",
                         "return deepest(function(n) local s = 'return ' .. ('('):rep(n) .. '1' .. "
                         "(')'):rep(n) return load(function() local p = s s = nil return p end) end)"}),
    luatest::CaseName());

// The one place they differ: more than kMaxStringWork bytes of source in one load, counted as the
// parser reads them (a number a reader gives as the text it becomes), are refused: loadstring raises its
// refusal before it parses, load gives nil and the refusal of its reader.
class FileAccessCapTest : public luatest::LuaTest {};

TEST_F(FileAccessCapTest, OnlyTheSourceCapDiffers) {
  const struct {
    const char* code;
    const char* sandboxed;  // what the sandbox gives where Lua 5.1 loads the chunk
  } cases[] = {
      {"return loadstring(string.rep(' ', 2^24 + 1))",
       "error: string case:1: loadstring : a chunk holds at most 16777216 bytes, not 16777217"},
      {"local s = string.rep(' ', 2^23) local i = 0 return load(function() i = i + 1 if i <= 2 then return s "
       "end end)",
       "function\n"},
      {"local s = string.rep(' ', 2^23) local i = 0 return load(function() i = i + 1 if i <= 3 then return s "
       "end end)",
       "nil\nstring case:1: load : a chunk holds at most 16777216 bytes\n"},
      // 21 bytes a number: 16.8 MB.
      {"local i = 0 return load(function() i = i + 1 if i == 1 then return 'return ' "
       "elseif i <= 800000 then return -1.2345678901234e+300 end end)",
       "nil\nstring case:1: load : a chunk holds at most 16777216 bytes\n"},
  };
  lua_State* stock = luaL_newstate();
  luaL_openlibs(stock);
  lua_State* sandboxed = luaL_newstate();
  luaL_openlibs(sandboxed);
  RemoveFileAccess(sandboxed, FindCSearchers(sandboxed), dir.File("?.lua"));
  for (const auto& c : cases) {
    EXPECT_EQ(Outcome(stock, c.code), "function\n") << c.code;
    EXPECT_EQ(Outcome(sandboxed, c.code), c.sandboxed) << c.code;
  }
  lua_close(sandboxed);
  lua_close(stock);
}

}  // namespace fileaccess_differential_test

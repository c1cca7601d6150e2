// Hostile level scripts that make one library call do work following an argument rather than the data
// it holds (a position far below the table, a border #t that a few keys make huge, an empty string
// repeated), and gl calls refused for memory: through the program's own Lua state each attack ends with
// its error and the state goes on, the bounded calls give the stock library's results for every other
// argument, and a refused gl call leaves nothing made.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>

#include "scripting/limits/timeandmemory.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scriptapi/hostile_host.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"

namespace {

constexpr double kCallSeconds = 0.5;
const char kCallTimeUp[] = "script ran longer than 0.5 seconds";

// A table whose border #t is 2^29 while it holds 30 keys: made by a constructor, its keys stay in the
// hash part, where the border search doubles.
const char kSparse[] =
    "local parts = {} for k = 0, 29 do parts[#parts + 1] = '[' .. 2^k .. ']=' .. k end "
    "sparse = loadstring('return {' .. table.concat(parts, ',') .. '}')()";

class HostileCallsTest : public scripttest::ScriptGlTest {
 protected:
  void SetUp() override {
    SetLuaCallSeconds(kCallSeconds);
    ScriptGlTest::SetUp();
  }
  void TearDown() override {
    ScriptGlTest::TearDown();
    SetLuaCallSeconds(kLuaCallSeconds);
  }
};

struct Attack {
  const char* name;
  const char* setup;  // run first, in a call of its own
  const char* attack;
  const char* error = kCallTimeUp;
};

TEST_F(HostileCallsTest, WorkFollowingAnArgumentEndsAtTheLimit) {
  const Attack attacks[] = {
      {"insert far below the keys", "t = {} for i = 1, 16383 do t['k' .. i] = true end",
       "table.insert(t, -2147483647, 0)"},
      {"insert far below an empty table", "t = {}", "table.insert(t, -2147483647, 0)"},
      {"insert into a sparse border", kSparse, "table.insert(sparse, 1, 0)"},
      {"remove from a sparse border", kSparse, "table.remove(sparse, 1)"},
      {"insert caught by pcall", kSparse, "while true do pcall(table.insert, sparse, 1, 0) end"},
      {"rep of an empty string", "", "string.rep('', 2^31 - 1)",
       "[string \"hostile\"]:1: string.rep : a call does at most 16777216 bytes of work"},
  };
  for (const Attack& a : attacks) {
    SCOPED_TRACE(a.name);
    {
      testsupport::CaptureStreams quiet;
      ASSERT_TRUE(lua->DoString(a.setup, "setup")) << quiet.Out();
    }
    EXPECT_EQ(hostile::StoppedHostLog(*lua, a.attack, "hostile", kCallSeconds),
              hostile::ErrorLine("hostile", a.error));
    hostile::ExpectHostGoesOn(*lua);
  }
}

// The bounded calls against Lua 5.1's own, the stock library the program links, on honest and odd
// arguments: the same results, the same errors.
TEST_F(HostileCallsTest, BoundedCallsGiveTheStockLibrarysResults) {
  const char* const expressions[] = {
      "dump((function() local t = {1, 2, 3} table.insert(t, 'x') return t end)())",
      "dump((function() local t = {1, 2, 3} table.insert(t, 1, 'x') return t end)())",
      "dump((function() local t = {1, 2, 3} table.insert(t, 2, 'x') return t end)())",
      "dump((function() local t = {1, 2, 3} table.insert(t, 4, 'x') return t end)())",
      "dump((function() local t = {1, 2, 3} table.insert(t, 7, 'x') return t end)())",
      "dump((function() local t = {1, 2, 3} table.insert(t, 0, 'x') return t end)())",
      "dump((function() local t = {1, 2, 3, [-1] = 'm'} table.insert(t, -3, 'x') return t end)())",
      "dump((function() local t = {1, 2, nil, 4} table.insert(t, 2, 'x') return t end)())",
      "dump((function() local t = {} table.insert(t, 2^32 + 2, 'x') return t end)())",
      "dump((function() local t = {} table.insert(t, '2', 'x') return t end)())",
      "dump((function() local t = {} table.insert(t, 'x') table.insert(t, 'y') return t end)())",
      "pcall(table.insert, {1}, 'a', 2)",
      "pcall(table.insert, nil, 1)",
      "pcall(table.insert, {1})",
      "pcall(table.insert, {1}, 1, 2, 3)",
      "pcall(table.insert)",
      "dump((function() local t = {1, 2, 3} local r = table.remove(t) return t, r end)())",
      "dump((function() local t = {1, 2, 3} local r = table.remove(t, 1) return t, r end)())",
      "dump((function() local t = {1, 2, 3} local r = table.remove(t, 2) return t, r end)())",
      "dump((function() local t = {1, 2, 3} return t, table.remove(t, 0), select('#', table.remove(t, 0)) "
      "end)())",
      "dump((function() local t = {1, 2, 3} return t, table.remove(t, 4), select('#', table.remove(t, 9)) "
      "end)())",
      "dump((function() local t = {1, 2, 3} return t, table.remove(t, -1) end)())",
      "dump((function() local t = {} return t, select('#', table.remove(t)) end)())",
      "dump((function() local t = {1, 2, 3} return t, table.remove(t, 2^32 + 1) end)())",
      "dump((function() local t = {1, 2, 3} return t, table.remove(t, '3') end)())",
      "pcall(table.remove, {1}, 'a')",
      "pcall(table.remove, 'x')",
      "pcall(table.remove)",
      "string.rep('ab', 3), string.rep('', 5), string.rep('ab', 0), string.rep('ab', -1), string.rep(12, 2)",
      "string.rep('x', 2^32 + 2), string.rep('x', '3')",
      "pcall(string.rep, {}, 2^30)",
      "pcall(string.rep, 'x')",
      "table.concat({'a', 'b', 'c'}, '', 2^32 + 1, 2^32 + 2), table.concat({'a', 'b', 'c'}, '-', 2)",
      "pcall(table.concat, {'a', {}, 'c'})",
  };
  // The stock state: Lua's own libraries, nothing of the program's.
  std::unique_ptr<lua_State, void (*)(lua_State*)> stock(luaL_newstate(), lua_close);
  luaL_openlibs(stock.get());
  // Every key from -4 to 12 and the rest of the values, in order.
  const std::string dump =
      "function dump(t, ...) local out = {} for k = -4, 12 do out[#out + 1] = tostring(t[k]) end "
      "for i = 1, select('#', ...) do out[#out + 1] = tostring((select(i, ...))) end "
      "return table.concat(out, ' ') end";
  ASSERT_EQ(Run(dump), "");
  ASSERT_EQ(scripttest::Run(stock.get(), dump), "");
  for (const char* e : expressions) EXPECT_EQ(Eval(e), scripttest::Eval(stock.get(), e)) << e;
}

// With the script's memory nearly full, gl.GenLists and gl.GenTextures of many names are refused before
// OpenGL makes anything: the next names made follow the last ones made before.
TEST_F(HostileCallsTest, RefusedGlCallsLeaveNothingMade) {
  const size_t room = size_t{64} << 20;
  ASSERT_EQ(Run(hostile::FillLeaving(room)), "");
  ASSERT_EQ(Run("texture = gl.GenTextures(1)[1] reserve = gl.GenLists(100) collectgarbage('stop') "
                "last = {} for _, count in ipairs({10000}) do while true do "
                "  local ok, first = pcall(gl.GenLists, count) if not ok then break end "
                "  last[count] = first "
                "end end "
                "for i = 1, 50 do "
                "  local _, e = pcall(gl.GenLists, 65536) lists_error = e "
                "  _, e = pcall(gl.GenTextures, 65536) textures_error = e "
                "end "
                "collectgarbage('restart')"),
            "");
  ASSERT_EQ(
      Run("collectgarbage() gl.DeleteLists(reserve, 100) next_list = gl.GenLists(1) "
          "next_texture = gl.GenTextures(1)[1] gl.DeleteTextures(fill) fill = nil b = nil collectgarbage() "
          "for first = reserve, next_list, 65536 do gl.DeleteLists(first, 65536) end"),
      "");
  EXPECT_EQ(Eval("lists_error"), "memory limit exceeded in call to function 'gl.GenLists'");
  EXPECT_EQ(Eval("textures_error"), "memory limit exceeded in call to function 'gl.GenTextures'");
  EXPECT_LT(std::stod(Eval("next_list - last[10000]")), 65536);
  EXPECT_LT(std::stod(Eval("next_texture - texture")), 65536);
  hostile::ExpectHostGoesOn(*lua);
}

}  // namespace

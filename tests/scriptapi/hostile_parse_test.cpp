// Hostile level scripts against Lua 5.1's parser, whose work on a long chain such as
// `x = true or true or ... true` grows with the square of its length (a chain of 2 MiB takes minutes):
// every parse a level reaches, its own script, init.lua, code the host runs, loadstring, load and
// require, runs under the time limit and ends with the time-limit error, and the state goes on.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scripting/limits/timeandmemory.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scriptapi/hostile_host.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"

namespace hostile_parse_test {

constexpr double kSeconds = 0.5;
const char kTimeUp[] = "script ran longer than 0.5 seconds";

// "x = true or true ... or true" of at least the bytes given.
static std::string Chain(size_t bytes) {
  std::string chain = "x = true";
  chain.reserve(bytes + 8);
  while (chain.size() < bytes) chain += " or true";
  return chain;
}

class HostileParseTest : public scripttest::ScriptGlTest {
 protected:
  void SetUp() override {
    SetLuaCallSeconds(kSeconds);
    ScriptGlTest::SetUp();
    chain = Chain(size_t{2} << 20);
    dir.Write("chain.lua", chain);
  }
  void TearDown() override {
    ScriptGlTest::TearDown();
    SetLuaCallSeconds(kLuaCallSeconds);
  }

  std::string chain;
};

// The parses a script asks for end its call, whatever the script does to catch the error.
TEST_F(HostileParseTest, ParsesAScriptAsksForEndWithTheTimeLimit) {
  const struct {
    const char* name;
    const char* attack;  // `chain` holds the chain's source
  } cases[] = {
      {"loadstring", "loadstring(chain)"},
      {"loadstring's results", "local f, e = loadstring(chain) error('went on with ' .. tostring(e))"},
      {"loadstring in pcall", "pcall(loadstring, chain) error('went on')"},
      {"load", "local n = 0 load(function() n = n + 1 if n == 1 then return chain end end)"},
      {"load's results",
       "local n = 0 local f, e = load(function() n = n + 1 if n == 1 then return chain end end) "
       "error('went on with ' .. tostring(e))"},
      {"load of numbers past the source cap",
       "local i = 0 load(function() i = i + 1 if i == 1 then return 'return ' elseif i <= 800000 then "
       "return -1.2345678901234e+300 end end)"},
      {"require", "require('chain')"},
      {"require in pcall", "pcall(require, 'chain') error('went on')"},
  };
  lua_pushlstring(L, chain.data(), chain.size());
  lua_setglobal(L, "chain");
  for (const auto& c : cases) {
    EXPECT_EQ(hostile::StoppedHostLog(*lua, c.attack, "hostile", kSeconds),
              hostile::ErrorLine("hostile", kTimeUp))
        << c.name;
    hostile::ExpectHostGoesOn(*lua);
  }
}

// The program parses a level's script, init.lua and code it runs (the developer's command) inside a call
// of their own: the parse is refused as a load error, and the game goes on.
TEST_F(HostileParseTest, ScriptsTheProgramRunsAreParsedUnderTheLimit) {
  const std::string level = dir.Write("levels/00_chain.lua", chain);
  {
    testsupport::CaptureStreams capture;
    EXPECT_FALSE(lua->DoFile(level));
    EXPECT_EQ(luatest::WithoutLineNumbers(capture.Out()), "VFS translate '" + level +
                                                              "' unchanged\n(N:DoFile) Error 2 loading lua "
                                                              "file '" +
                                                              level + "' : " + kTimeUp + "\n");
  }
  {
    testsupport::CaptureStreams capture;
    EXPECT_FALSE(lua->DoString(chain, "user command"));
    EXPECT_EQ(luatest::WithoutLineNumbers(capture.Out()),
              std::string("(N:DoString) Error 2 loading lua string 'user command' : ") + kTimeUp + "\n");
  }
  hostile::ExpectHostGoesOn(*lua);

  const std::string init = dir.Write("init.lua", Chain(1600000));
  lua.reset();
  {
    testsupport::CaptureStreams capture;
    lua.reset(new LuaMachine());
    EXPECT_EQ(luatest::WithoutLineNumbers(capture.Out()),
              "VFS translate '" + init + "' unchanged\n(N:DoFile) Error 2 loading lua file '" + init +
                  "' : " + kTimeUp + "\n");
  }
  hostile::ExpectHostGoesOn(*lua);
}

// Source read in pieces parses as a whole: long strings, comments, numbers and names cut at any byte.
TEST_F(HostileParseTest, LargeHonestScriptsStillLoad) {
  std::string module = "local t = {}\n";
  for (int i = 0; module.size() < (size_t{1} << 20); ++i) {
    module += "t[#t + 1] = [[line " + std::to_string(i) + "\n]] .. 'text' -- a comment\n";
    module += "--[==[ a longer\ncomment ]==] t.n" + std::to_string(i % 97) + " = 12345.678e-2\n";
  }
  module += "return t\n";
  dir.Write("honest.lua", module);
  dir.Write("levels/00_honest.lua", module + "-- the level's own\n");
  lua_pushlstring(L, module.data(), module.size());
  lua_setglobal(L, "module");
  {
    testsupport::CaptureStreams capture;
    EXPECT_TRUE(lua->DoFile(dir.File("levels/00_honest.lua")));
    EXPECT_TRUE(lua->DoString(module, "honest"));
  }
  const std::string count = Eval("#require('honest')");
  EXPECT_GT(std::stoi(count), 10000);
  EXPECT_EQ(Eval("#loadstring(module)(), #require('honest'), require('honest')[1]"),
            count + " " + count + " line 0\ntext");
  EXPECT_EQ(
      Eval("(function() local n = 0 local f = load(function() n = n + 1 return module:sub(n * 1000 - 999, "
           "n * 1000) end) return #f(), f().n5 end)()"),
      count + " 123.45678");
}

}  // namespace hostile_parse_test

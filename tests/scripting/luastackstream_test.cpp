/*
 * Reads the results of Lua calls through a stream that owns them on the stack. Reading with >>
 * pops from the top, so the last result comes first, and destroying the stream drops the unread
 * ones.
 */
#include "scripting/lua/luastackstream.h"

#include <gtest/gtest.h>

#include "scripting/lua/luamachine.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

class LuaStackStreamTest : public luatest::LuaTest {
 protected:
  LuaStackStreamTest() {
    Write("init.lua",
          "function three() return 'first', 2.75, true end\n"
          "function two() return 'a', 'b' end\n");
  }
};

TEST_F(LuaStackStreamTest, ResultsAreReadFromTheLastBackwardsAndTheRestIsDropped) {
  LuaMachine m;
  bool third = false;
  double second = 0;
  {
    LuaStackStream results = m.CallGlobal("three");
    // Two base values plus three results make 5. Two reads bring it to 3, and 'first' stays until
    // the stream is destroyed.
    EXPECT_EQ(lua_gettop(m.State()), 5);
    results >> third >> second;
    EXPECT_EQ(lua_gettop(m.State()), 3);
  }
  EXPECT_TRUE(third);
  EXPECT_EQ(second, 2.75);
  EXPECT_EQ(lua_gettop(m.State()), 2);

  std::string one;
  m.CallGlobal("two") >> one;
  EXPECT_EQ(one, "b");
}

TEST_F(LuaStackStreamTest, AFailedCallLeavesEveryTargetUnchanged) {
  LuaMachine m;
  testsupport::CaptureStreams quiet;
  bool b = true;
  int i = 7;
  float f = 1.5f;
  double d = 2.5;
  std::string s = "kept";
  // One target of each supported kind here, since any of these reads could overwrite its target
  // with a default.
  m.CallGlobal("missing") >> b >> i >> f >> d >> s;
  EXPECT_TRUE(b);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(s, "kept");
  EXPECT_EQ(lua_gettop(m.State()), 2);
}

TEST(LuaStackStreamUnbound, ReadsNothing) {
  int i = 3;
  LuaStackStream() >> i;
  EXPECT_EQ(i, 3);
}

}  // namespace

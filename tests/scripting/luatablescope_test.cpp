/*
 * Opens Lua tables as C++ scopes: the constructor finds or creates a sub-table of the table on the
 * stack top and pushes it, and the destructor restores the previous height. Because the parent is
 * whatever lies on top, nested scopes must close in reverse order of opening, which C++ blocks
 * provide. The main suite crosses the kind of the old value with the create flag.
 */
#include "scripting/lua/luatablescope.h"

#include <gtest/gtest.h>

#include "scripting/lua/luamachine.h"
#include "tests/scripting/lua_fixture.h"

namespace {

using luatest::Eval;
using luatest::RunLua;

// A starting value for the field and what opening it must do. Cases that find an existing table
// also store it in the global kept, so that its identity can be checked afterwards.
struct ScopeCase {
  const char* name;
  const char* before;  // Lua run first; the scope opens t.x or t[1]
  bool by_index;
  bool create;
  bool missing;
  bool created;
  int pushed;         // values the open scope adds to the stack
  const char* after;  // type(t.x) or type(t[1]) after the scope closed
};

class LuaTableScopeTest : public luatest::LuaTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(LuaTableScopeTest, OpensFindsOrCreatesTheSubTable) {
  const ScopeCase& c = GetParam();
  LuaMachine m;
  lua_State* L = m.State();
  ASSERT_TRUE(RunLua(L, std::string("t = {}; ") + c.before));
  const char* field = c.by_index ? "t[1]" : "t.x";
  std::string old = Eval(L, field);
  {
    // This outer scope puts t on the stack top, where the inner one looks for its field.
    LuaTableScope t(m, "t", false);
    int top = lua_gettop(L);
    {
      LuaTableScope scope = c.by_index ? LuaTableScope(m, 1, c.create) : LuaTableScope(m, "x", c.create);
      EXPECT_EQ(scope.Missing(), c.missing);
      EXPECT_EQ(scope.Created(), c.created);
      EXPECT_EQ(lua_gettop(L), top + c.pushed);
      // SetField writes into the table on top. If the scope is missing, that is still t itself, so
      // the mark would land in the wrong table.
      if (!c.missing) m.SetField("mark", 1.0);
    }
    EXPECT_EQ(lua_gettop(L), top);
  }
  EXPECT_EQ(lua_gettop(L), 2);
  EXPECT_EQ(Eval(L, std::string("type(") + field + ")"), c.after);
  // A missing scope must leave the old value alone, for example the number 5. Otherwise the mark
  // shows that the opened table really is the one stored in t.
  if (c.missing) {
    EXPECT_EQ(Eval(L, field), old);
  } else {
    EXPECT_EQ(Eval(L, std::string(field) + ".mark"), "1");
  }
  // A found table has to be the same object as before, not a replacement with equal fields.
  if (!c.missing && !c.created) {
    EXPECT_EQ(Eval(L, std::string(field) + " == kept"), "true");
  }
}

// The create flag matters only when the field holds no table: a number, string or nil is then
// replaced, while without the flag it is reported as missing and nothing is pushed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LuaTableScopeTest,
    ::testing::Values(
        ScopeCase{"Table", "kept = {}; t.x = kept", false, false, false, false, 1, "table"},
        ScopeCase{"TableCreateFlag", "kept = {}; t.x = kept", false, true, false, false, 1, "table"},
        ScopeCase{"NumberCreated", "t.x = 5", false, true, false, true, 1, "table"},
        ScopeCase{"NumberMissing", "t.x = 5", false, false, true, false, 0, "number"},
        ScopeCase{"NilCreated", "", false, true, false, true, 1, "table"},
        ScopeCase{"NilMissing", "", false, false, true, false, 0, "nil"},
        ScopeCase{"IndexTable", "kept = {}; t[1] = kept", true, false, false, false, 1, "table"},
        ScopeCase{"IndexStringCreated", "t[1] = 'text'", true, true, false, true, 1, "table"},
        ScopeCase{"IndexMissing", "t[1] = true", true, false, true, false, 0, "boolean"}),
    luatest::CaseName());

class LuaTableScopeMoreTest : public luatest::LuaTest {};

TEST_F(LuaTableScopeMoreTest, AnEmptyNameOpensTheGlobalsTable) {
  LuaMachine m;
  lua_State* L = m.State();
  {
    LuaTableScope globals(m, "", false);
    EXPECT_FALSE(globals.Missing());
    EXPECT_FALSE(globals.Created());
    EXPECT_EQ(lua_gettop(L), 3);
    EXPECT_TRUE(lua_rawequal(L, -1, LUA_GLOBALSINDEX));
  }
  EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(LuaTableScopeMoreTest, NestedCreatedScopesJoinTheirParents) {
  LuaMachine m;
  {
    LuaTableScope a(m, "a", true);
    LuaTableScope b(m, "b", true);
    // 0 is an ordinary key here, although Lua arrays start at 1.
    LuaTableScope zero(m, 0, true);
    m.SetField("v", 2.0);
  }
  EXPECT_EQ(Eval(m.State(), "a.b[0].v"), "2");
  EXPECT_EQ(lua_gettop(m.State()), 2);
}

TEST_F(LuaTableScopeMoreTest, MetatablesAreNotConsulted) {
  LuaMachine m;
  // sub can be reached only through __index and is no field of t itself, so a raw lookup reports
  // it missing.
  ASSERT_TRUE(RunLua(m.State(), "t = setmetatable({}, {__index = {sub = {}}})"));
  LuaTableScope t(m, "t", false);
  LuaTableScope sub(m, "sub", false);
  EXPECT_TRUE(sub.Missing());
}

TEST_F(LuaTableScopeMoreTest, AStackTopThatIsNoTableHasNoSubTables) {
  lua_State* L = luaL_newstate();
  // A borrowed state gets no base values, so the heights in this test count from 0.
  LuaMachine borrowed(L);
  lua_pushnumber(L, 4);
  {
    // Even with the create flag set nothing can be created, because a number has no fields to hold
    // a new table.
    LuaTableScope scope(borrowed, "x", true);
    EXPECT_TRUE(scope.Missing());
    EXPECT_FALSE(scope.Created());
    EXPECT_EQ(lua_gettop(L), 1);
  }
  // Now the stack is empty, so there isn't even a value to inspect. The scope must check for this
  // before it looks at the top.
  lua_settop(L, 0);
  {
    LuaTableScope scope(borrowed, 1, true);
    EXPECT_TRUE(scope.Missing());
    EXPECT_EQ(lua_gettop(L), 0);
  }
  lua_close(L);
}

}  // namespace

// Field access of LuaMachine, and with it every reader of Lua values over the value kinds.
#include <gtest/gtest.h>

#include <memory>

#include "scripting/lua/luamachine.h"
#include "scripting/lua/luastackhelpers.h"
#include "scripting/lua/luatablescope.h"
#include "tests/scripting/lua_fixture.h"

namespace {

using luatest::Eval;
using luatest::RunLua;

// One Lua value and what the readers under test must make of it. The tests take every expectation
// from these columns, so a new row needs all of them filled in.
struct KindCase {
  const char* name;
  const char* lua;   // the value as Lua source
  bool as_bool;      // Lua truth
  // Truncation is toward zero, not down: -3.75 gives -3.
  int as_int;        // the number truncated
  double as_number;  // lua_tonumber
  bool is_number;    // a number or a numeric string
  bool is_text;      // a string or a number
  const char* text;  // its text; "" otherwise
  bool is_table;     // {4, 5, 6}
  bool is_nil;
};

// The Boolean row is false rather than true, so a value that is present but false is told apart
// from nil: both have as_bool false, but only Nil has is_nil.
const KindCase kKinds[] = {
    {"Nil", "nil", false, 0, 0, false, false, "", false, true},
    {"Boolean", "false", false, 0, 0, false, false, "", false, false},
    {"Number", "-3.75", true, -3, -3.75, true, true, "-3.75", false, false},
    {"NumericString", "'12.5'", true, 12, 12.5, true, true, "12.5", false, false},
    {"String", "'abc'", true, 0, 0, false, true, "abc", false, false},
    {"Table", "{4, 5, 6}", true, 0, 0, false, false, "", true, false},
};

class LuaValueKindsTest : public luatest::LuaTest, public ::testing::WithParamInterface<KindCase> {
 protected:
  // value() reaches the machine only through init.lua, so the file is written before the machine
  // is made.
  void SetUp() override {
    Write("init.lua", std::string("function value() return ") + GetParam().lua + " end\n");
    m = std::make_unique<LuaMachine>();
    // The same source is stored under a name and at index 1, so each reader can be tried with both
    // kinds of key. In the Nil row both assignments store nothing and t is an empty table.
    ASSERT_TRUE(
        RunLua(m->State(), std::string("t = {v = ") + GetParam().lua + ", [1] = " + GetParam().lua + "}"));
  }

  // A pointer, because a plain member would be built before SetUp runs, when init.lua is still the
  // empty one from the base constructor.
  std::unique_ptr<LuaMachine> m;
};

// GetField of one target type by name and by index: written only when the field is not nil.
template <class T>
void ExpectGetField(LuaMachine& m, const T& sentinel, bool found, const T& value) {
  // Starting from the sentinel shows whether the target was written. Passing the sentinel as value
  // demands that it was left alone; found false with a different value demands a write despite the
  // false result, as for a string target and a table field.
  T by_name = sentinel;
  T by_index = sentinel;
  EXPECT_EQ(m.GetField("v", by_name), found);
  EXPECT_EQ(m.GetField(1, by_index), found);
  EXPECT_EQ(by_name, value);
  EXPECT_EQ(by_index, value);
}

TEST_P(LuaValueKindsTest, FieldGetters) {
  const KindCase& c = GetParam();
  LuaTableScope t(*m, "t", false);
  int top = lua_gettop(m->State());
  bool present = !c.is_nil;
  // The sentinel is true because nil converts to false: a getter that wrote for a missing field
  // would be caught.
  ExpectGetField(*m, true, present, present ? c.as_bool : true);
  // A present value that is no number still counts as found and overwrites the target: 'abc'
  // returns true and turns 99 into 0.
  ExpectGetField(*m, 99, present, present ? c.as_int : 99);
  ExpectGetField(*m, 99.5f, present, present ? static_cast<float>(c.as_number) : 99.5f);
  ExpectGetField(*m, 99.5, present, present ? c.as_number : 99.5);
  // Text needs a string or a number; any other value gives an empty text and false.
  ExpectGetField(*m, std::string("sentinel"), c.is_text, std::string(present ? c.text : "sentinel"));
  EXPECT_EQ(m->GetNumber("v"), c.as_number);
  EXPECT_EQ(m->GetNumber(1), c.as_number);
  EXPECT_EQ(m->GetString("v"), c.text);
  EXPECT_EQ(m->GetString(1), c.text);
  EXPECT_EQ(lua_gettop(m->State()), top);
}

TEST_P(LuaValueKindsTest, NumberArrayReaders) {
  const KindCase& c = GetParam();
  LuaTableScope t(*m, "t", false);
  int top = lua_gettop(m->State());
  // For anything but a table the readers return false and leave the array alone, so the -1 values
  // must survive.
  const double kept[3] = {-1, -1, -1};
  const double table[3] = {4, 5, 6};
  const double* expected = c.is_table ? table : kept;
  double d[3] = {-1, -1, -1};
  float f[3] = {-1, -1, -1};
  EXPECT_EQ(m->ReadNumbers("v", 3, d), c.is_table);
  EXPECT_EQ(m->ReadNumbers(1, 3, f), c.is_table);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d[i], expected[i]);
    EXPECT_EQ(f[i], static_cast<float>(expected[i]));
  }
  double d3[3] = {-1, -1, -1};
  float f2[2] = {-1, -1};
  EXPECT_EQ(m->Read3Numbers(1, d3), c.is_table);
  EXPECT_EQ(m->Read2Numbers("v", f2), c.is_table);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d3[i], expected[i]);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(f2[i], static_cast<float>(expected[i]));
  EXPECT_EQ(lua_gettop(m->State()), top);
}

TEST_P(LuaValueKindsTest, StackReaders) {
  const KindCase& c = GetParam();
  lua_State* L = m->State();
  LuaTableScope t(*m, "t", false);
  int top = lua_gettop(L);

  // Only nil keeps the default here. A boolean, a table or 'abc' replaces 99.5 with 0.
  double opt_d = 99.5;
  float opt_f = 99.5f;
  int opt_i = 99;
  LuaReadOptional(L, "v", opt_d);
  LuaReadOptional(L, "v", opt_f);
  LuaReadOptional(L, "v", opt_i);
  EXPECT_EQ(opt_d, c.is_nil ? 99.5 : c.as_number);
  EXPECT_EQ(opt_f, c.is_nil ? 99.5f : static_cast<float>(c.as_number));
  EXPECT_EQ(opt_i, c.is_nil ? 99 : c.as_int);
  float vx = -1, vy = -1, vz = -1;
  // Unlike the single-number overloads, the vector reader keeps the defaults for every kind that
  // is not a table.
  LuaReadOptionalVec3(L, "v", vx, vy, vz);
  EXPECT_EQ(vx, c.is_table ? 4 : -1);
  EXPECT_EQ(vz, c.is_table ? 6 : -1);
  EXPECT_EQ(lua_gettop(L), top);

  lua_rawgeti(L, -1, 1);  // the value itself, as a C function finds an argument
  int at = lua_gettop(L);
  float x = -1, y = -1, z = -1;
  // This reader has no defaults to keep: a value that is no table sets all three to 0, where
  // LuaReadOptionalVec3 left -1.
  LuaReadFloat3(L, -1, x, y, z);
  EXPECT_EQ(x, c.is_table ? 4 : 0);
  EXPECT_EQ(y, c.is_table ? 5 : 0);
  EXPECT_EQ(z, c.is_table ? 6 : 0);
  double a = -1, b = -1, e = -1;
  LuaReadDouble3(L, at, a, b, e);
  EXPECT_EQ(e, c.is_table ? 6 : 0);
  const char* text = nullptr;
  int i = 99;
  double d = 99.5;
  // The result and the target are separate checks: for 'abc' both calls return false, yet i
  // becomes 0 rather than staying 99.
  EXPECT_EQ(LuaArgInt(L, at, i), c.is_number);
  EXPECT_EQ(LuaArgDouble(L, at, d), c.is_number);
  EXPECT_EQ(i, c.as_int);
  EXPECT_EQ(d, c.as_number);
  EXPECT_EQ(LuaArgString(L, at, text), c.is_text);
  // The pointer is set even when the call returns false: a table gives an empty string, not null.
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, c.text);
  EXPECT_EQ(lua_gettop(L), at);
  lua_pop(L, 1);
}

TEST_P(LuaValueKindsTest, CallResults) {
  const KindCase& c = GetParam();
  // Starting from the opposite of the expected truth makes a missing write fail in every row.
  bool b = !c.as_bool;
  int i = 99;
  float f = 99.5f;
  std::string s = "sentinel";
  m->CallGlobal("value") >> b;
  m->CallGlobal("value") >> i;
  m->CallGlobal("value") >> f;
  m->CallGlobal("value") >> s;
  // A nil result overwrites its target, unlike a nil field read with GetField: i goes from 99 to 0
  // and s becomes empty.
  EXPECT_EQ(b, c.as_bool);
  EXPECT_EQ(i, c.as_int);
  EXPECT_EQ(f, static_cast<float>(c.as_number));
  EXPECT_EQ(s, c.text);
  // Four results left behind would alone bring the top to 4 or more, so this catches calls that
  // pile up their results.
  EXPECT_EQ(lua_gettop(m->State()), 2);
}

// The row's name becomes the end of the test name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, LuaValueKindsTest, ::testing::ValuesIn(kKinds), luatest::CaseName());

class LuaFieldsTest : public luatest::LuaTest {};

TEST_F(LuaFieldsTest, SettersWriteRawAndKeepTheStack) {
  LuaMachine m;
  lua_State* L = m.State();
  // Lua calls __newindex for keys the table lacks, and every key written below is new, so any
  // write that is not raw would raise this error.
  ASSERT_TRUE(RunLua(L, "t = setmetatable({}, {__newindex = function() error('not raw') end})"));
  {
    LuaTableScope t(m, "t", false);
    int top = lua_gettop(L);
    m.SetField(1, true);
    m.SetField(2, 2.5);
    m.SetField(3, std::string("three"));
    m.SetField("b", false);
    m.SetField("n", -4.25);
    // A string literal converts to bool in preference to std::string; the later check that t.s is
    // "text" catches a setter that stores true instead.
    m.SetField("s", "text");
    const float f[3] = {1.5f, 2, 3};
    const double d[2] = {7, 8};
    m.WriteNumbers("f", f, 3);
    m.WriteNumbers("d", d, 2);
    EXPECT_EQ(lua_gettop(L), top);
  }
  EXPECT_EQ(Eval(L, "t[1]"), "true");
  EXPECT_EQ(Eval(L, "t[2]"), "2.5");
  EXPECT_EQ(Eval(L, "t[3]"), "three");
  EXPECT_EQ(Eval(L, "t.b"), "false");
  EXPECT_EQ(Eval(L, "t.n"), "-4.25");
  EXPECT_EQ(Eval(L, "t.s"), "text");
  // Joining the whole array checks its length as well as its values.
  EXPECT_EQ(Eval(L, "table.concat(t.f, ',')"), "1.5,2,3");
  EXPECT_EQ(Eval(L, "table.concat(t.d, ',')"), "7,8");
}

TEST_F(LuaFieldsTest, WriteNumbersReplacesAValueThatIsNoTable) {
  LuaMachine m;
  ASSERT_TRUE(RunLua(m.State(), "t = {v = 'text'}"));
  const double d[3] = {1, 2, 3};
  {
    LuaTableScope t(m, "t", false);
    m.WriteNumbers("v", d, 3);
  }
  EXPECT_EQ(Eval(m.State(), "table.concat(t.v, ',')"), "1,2,3");
}

TEST_F(LuaFieldsTest, NumberReadersStopAtNilOrSkipIt) {
  LuaMachine m;
  ASSERT_TRUE(RunLua(m.State(), "t = {gap = {1, nil, 3}, cut = {5, 6, nil, 8}}"));
  LuaTableScope t(m, "t", false);
  double three[3] = {-1, -1, -1};
  // Read3Numbers steps over the nil: the middle element keeps -1 and the third is still read.
  EXPECT_TRUE(m.Read3Numbers("gap", three));
  EXPECT_EQ(three[0], 1);
  EXPECT_EQ(three[1], -1);
  EXPECT_EQ(three[2], 3);
  double up_to[4] = {-1, -1, -1, -1};
  // ReadNumbers ends at the first nil, so the 8 at index 4 is not reached, and it returns true
  // although only two of four numbers were read.
  EXPECT_TRUE(m.ReadNumbers("cut", 4, up_to));
  EXPECT_EQ(up_to[1], 6);
  EXPECT_EQ(up_to[2], -1);
  EXPECT_EQ(up_to[3], -1);
  float two[2] = {-1, -1};
  // The count bounds the write: the table has a second number, 6, but two[1] must stay -1.
  EXPECT_TRUE(m.ReadNumbers("cut", 1, two));
  EXPECT_EQ(two[0], 5);
  EXPECT_EQ(two[1], -1);
}

TEST_F(LuaFieldsTest, WithNoTableAtTheTopNothingIsReadOrWritten) {
  lua_State* L = luaL_newstate();
  // The test closes L itself while this machine still exists, so the destructor of a machine made
  // from a given state must not touch that state.
  LuaMachine borrowed(L);
  // The first pass has an empty stack, where index -1 names no value at all; the second has a
  // number on top, which is a value but no table.
  for (int pushed : {0, 1}) {
    if (pushed) lua_pushnumber(L, 4);
    int top = lua_gettop(L);
    double d = 9;
    std::string s = "kept";
    float f3[3] = {-1, -1, -1};
    borrowed.SetField("x", 1.0);
    borrowed.SetField(1, std::string("x"));
    borrowed.WriteNumbers("w", f3, 3);
    EXPECT_FALSE(borrowed.GetField("x", d));
    // The string keeps its text here, whereas a field of the wrong kind in a real table would
    // empty it.
    EXPECT_FALSE(borrowed.GetField(1, s));
    EXPECT_EQ(borrowed.GetNumber("x"), 0);
    EXPECT_EQ(borrowed.GetString(1), "");
    EXPECT_FALSE(borrowed.Read3Numbers("x", f3));
    EXPECT_EQ(d, 9);
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(lua_gettop(L), top);
  }
  lua_close(L);
}

}  // namespace

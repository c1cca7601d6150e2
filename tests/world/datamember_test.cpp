// Script-visible data members: the Lua form of every kind in both directions and the table walks.
#include "world/datamember.h"

#include <gtest/gtest.h>

#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/world/world_fixture.h"
#include "world/gameobject.h"

namespace {

using luatest::WithoutLineNumbers;

// Drives SetDataMembers (table to object) and GetDataMembers (object to table) on one object. The
// table under test sits on top of the Lua stack and is also reachable from scripts as pushed.
class DataMembers : public worldtest::LuaTableTest {
 protected:
  // Writes the table, reads the named member back into a fresh table and returns it as text.
  std::string WriteAndRead(const std::string& table, const std::string& member, bool* result) {
    Push(table);
    *result = object->SetDataMembers(&m);
    lua_pop(L, 1);
    // The key has to be present, as its presence is what requests the member. If the member were
    // not written, the text 'unset' would show up in the result.
    Push("{" + member + " = 'unset'}");
    EXPECT_TRUE(object->GetDataMembers(&m));
    // Takes the table off the stack, leaving it balanced, and makes it reachable for the
    // expression below.
    lua_setglobal(L, "got");
    std::string v = "got." + member;
    // Arrays become their joined elements plus '#' and the length, so {1, 2} stored in a
    // three-element vector reads "1,2,0#3". Other values are returned as they are.
    return Eval("type(" + v + ") == 'table' and table.concat(" + v + ", ',') .. '#' .. #" + v + " or " + v);
  }

  // The derived class is used because orientation is not a member of a plain GameObject.
  PGameObject object = new RotatableObject();
};

struct KindCase {
  const char* name;
  const char* member;
  // Lua source for the value, pasted into a table constructor, so text needs its own quotes.
  const char* lua;
  const char* read_back;
};

// GoogleTest finds this by its name and argument types when it prints a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.name;
}

class MemberKinds : public DataMembers, public ::testing::WithParamInterface<KindCase> {};

TEST_P(MemberKinds, ConvertsAsTheKindSays) {
  bool result = false;
  EXPECT_EQ(WriteAndRead(std::string("{") + GetParam().member + " = " + GetParam().lua + "}",
                         GetParam().member, &result),
            GetParam().read_back);
  // Values that do not fit the kind are converted, not refused, and even the write to the
  // read-only type counts as success.
  EXPECT_TRUE(result);
  EXPECT_EQ(lua_gettop(L), 0);
}

// Booleans follow Lua truth, so 0 and 'no' are true. Integers lose their fraction and wrap to 32
// bits: 4294967297 is 2^32 + 1 and becomes 1, and -1 reads as 4294967295 when unsigned. Numeric
// text converts, while other unsuitable values become 0 or empty text. Arrays are padded with
// zeros or cut to their fixed length.
INSTANTIATE_TEST_SUITE_P(
    All, MemberKinds,
    ::testing::Values(
        KindCase{"BoolZeroIsTrue", "alive", "0", "true"}, KindCase{"BoolFalse", "alive", "false", "false"},
        KindCase{"BoolText", "no_hud", "'no'", "true"}, KindCase{"IntTruncates", "faction", "3.9", "3"},
        KindCase{"IntTruncatesTowardZero", "faction", "-3.9", "-3"},
        KindCase{"IntFromNumericText", "faction", "'12'", "12"},
        KindCase{"IntFromOtherText", "faction", "'abc'", "0"}, KindCase{"IntFromTable", "faction", "{}", "0"},
        KindCase{"IntKeepsLow32Bits", "al_source", "4294967297", "1"},
        KindCase{"UnsignedFull", "al_buffer", "4294967295", "4294967295"},
        KindCase{"UnsignedFromNegative", "al_buffer", "-1", "4294967295"},
        KindCase{"FloatRounds", "collision_radius", "0.1", "0.10000000149012"},
        KindCase{"FloatFromTable", "sound_gain", "{}", "0"},
        KindCase{"Double", "playback_start", "0.1", "0.1"},
        KindCase{"DoubleFromNumericText", "playback_start", "'2.5'", "2.5"},
        KindCase{"DoubleFromBoolean", "playback_start", "true", "0"},
        KindCase{"TextCutAtZeroByte", "hud_label", "'ab\\0cd'", "ab"},
        KindCase{"TextFromNumber", "hud_label", "1.5", "1.5"},
        KindCase{"TextFromTable", "hud_label", "{}", ""},
        KindCase{"Vec3dShortArray", "pos", "{1, 2}", "1,2,0#3"},
        KindCase{"Vec3dLongArray", "pos", "{1, 2, 3, 4}", "1,2,3#3"},
        KindCase{"Vec3dMixedElements", "pos", "{'7', 'x', true}", "7,0,0#3"},
        KindCase{"Vec3dFromNumber", "old_pos", "5", "0,0,0#3"},
        KindCase{"Vec3f", "vel", "{0.5, -1, 2}", "0.5,-1,2#3"},
        KindCase{"QuaternionScalarFirst", "orientation", "{0, 1, 0, 0}", "0,1,0,0#4"},
        KindCase{"QuaternionShort", "old_orientation", "{0.5}", "0.5,0,0,0#4"},
        KindCase{"TypeIsReadOnly", "type", "'GameObject'", "RotatableObject"}),
    luatest::CaseName());

// The kinds no class of the world declares yet, through their conversions directly.
TEST_F(DataMembers, OtherArrayKindsRoundTrip) {
  PushMemberValue(L, math3::Vec2<float>(1.5f, -2));
  math3::Vec2<float> v2;
  ReadMemberValue(L, -1, v2);
  // Exact comparison works because 1.5 and -2 have exact float forms.
  EXPECT_EQ(v2.x, 1.5f);
  EXPECT_EQ(v2.y, -2.0f);
  EXPECT_EQ(lua_objlen(L, -1), 2u);

  PushMemberValue(L, math3::Color<float>(0.25f, 0.5f, 1));
  math3::Color<float> c;
  ReadMemberValue(L, -1, c);
  EXPECT_EQ(c, math3::Color<float>(0.25f, 0.5f, 1));

  PushMemberValue(L, math3::Quaternion<double>(0.1, 0.2, 0.3, 0.4));
  math3::Quaternion<double> q;
  ReadMemberValue(L, -1, q);
  EXPECT_EQ(q.w, 0.1);
  EXPECT_EQ(q.z, 0.4);
  // Reading a value does not pop it, so the three pushed arrays are still there.
  EXPECT_EQ(lua_gettop(L), 3);
}

// One unknown key makes the result false, but the valid key beside it is still applied. Unlike
// GetDataMembers, nothing is logged.
TEST_F(DataMembers, KeyThatIsNoMemberMakesSetFalseSilently) {
  Push("{faction = 7, nope = 1}");
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(object->SetDataMembers(&m));
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(object->faction, 7);
}

// lua_tostring changes a number key in place, which would confuse lua_next during a walk. Number
// keys must therefore stay numbers: they are no members, so the result is false, but the boolean
// key alone is logged.
TEST_F(DataMembers, KeysThatAreNotStringsLeaveTheWalkIntact) {
  Push("{[1] = 5, [2] = 6, [3.5] = 7, faction = 2, sound_flags = 3, hud_label = 'x', [true] = 1}");
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(object->SetDataMembers(&m));
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            "(N:SetDataMembers) data to object: key of type boolean skipped\n");
  EXPECT_EQ(object->faction, 2);
  EXPECT_EQ(object->sound_flags, 3);
  EXPECT_EQ(object->hud_label, "x");
  // Finds the values by number, which would fail if the walk had turned the keys into strings.
  EXPECT_EQ(Eval("pushed[1] .. pushed[2]"), "56");
}

// The unknown key is logged and makes the result false, yet pos is still filled in. The table
// stays on the stack for the caller.
TEST_F(DataMembers, GetLogsAKeyThatIsNoMemberAndKeepsItsValue) {
  object->pos = {1, 2, 3};
  Push("{pos = true, nope = 7}");
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(object->GetDataMembers(&m));
  EXPECT_EQ(
      WithoutLineNumbers(cap.Out()),
      "(N:GetDataMembers) data to lua: data member nope does not exist in the object RotatableObject\n");
  EXPECT_EQ(Eval("table.concat(pushed.pos, ',')"), "1,2,3");
  EXPECT_EQ(Eval("pushed.nope"), "7");
  EXPECT_EQ(lua_gettop(L), 1);
}

// A number key is looked up by its text, "4", and reported as a missing member, while a table key
// has no name to look up and is skipped by type.
TEST_F(DataMembers, GetSkipsKeysThatAreNotStringsOrNumbers) {
  Push("{[{}] = 1, [4] = 2}");
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(object->GetDataMembers(&m));
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            "(N:GetDataMembers) data to lua: key of type table skipped\n"
            "(N:GetDataMembers) data to lua: data member 4 does not exist in the object RotatableObject\n");
  EXPECT_EQ(Eval("pushed[4]"), "2");
}

// The presence of get_all is what counts, so false works as well as true.
TEST_F(DataMembers, GetAllReturnsEveryMemberWhateverItsValue) {
  Push("{get_all = false}");
  EXPECT_TRUE(object->GetDataMembers(&m));
  // The 21 keys include get_all itself, which stays in the table. A new member in the class
  // changes this number.
  EXPECT_EQ(Eval("(function() local n = 0 for _ in pairs(pushed) do n = n + 1 end return n end)()"), "21");
  EXPECT_EQ(Eval("pushed.get_all"), "false");
  EXPECT_EQ(Eval("pushed.type"), "RotatableObject");
  EXPECT_EQ(Eval("pushed.al_source"), "-1");
  EXPECT_EQ(Eval("table.concat(pushed.orientation, ',')"), "1,0,0,0");
}

// The reported type follows the object's real class, and orientation is an unknown key for a plain
// object, so setting it returns false.
TEST_F(DataMembers, PlainObjectReportsItsOwnClass) {
  PGameObject plain = new GameObject();
  Push("{type = 1}");
  EXPECT_TRUE(plain->GetDataMembers(&m));
  EXPECT_EQ(Eval("pushed.type"), "GameObject");
  Push("{orientation = {0, 1, 0, 0}}");
  EXPECT_FALSE(plain->SetDataMembers(&m));
}

}  // namespace

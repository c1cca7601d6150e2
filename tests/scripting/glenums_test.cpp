/*
 * Checks the table of GL constants and the two lookups over it: ParseGlEnum goes from text to a
 * value, GlConstantName from a value back to a name. Rows are pinned by position as well as by
 * name, because the order of the table decides which of several names sharing a value is given
 * back. The parameterized cases then pass comma-separated text to ParseGlEnum, checking both its
 * result and the combined value it writes.
 */
#include "scripting/gl/glenums.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scripting/gl/glconstants.h"
#include "tests/scripting/lua_fixture.h"

namespace {

TEST(GlConstants, ListHasTheOrderOfTheClassicHeader) {
  // A wrong count ends the test here, before the count is used below to index the last row.
  ASSERT_EQ(kGlConstantCount, 575u);
  EXPECT_STREQ(kGlConstants[0].name, "VERSION_1_1");
  EXPECT_EQ(kGlConstants[0].value, 1u);
  const char* accum_ops[] = {"ACCUM", "LOAD", "RETURN", "MULT", "ADD"};
  // The five names follow row 0 with consecutive values: i = 1 is LOAD, in row 2, with 257.
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(kGlConstants[i + 1].name, accum_ops[i]);
    EXPECT_EQ(kGlConstants[i + 1].value, 256u + i);
  }
  EXPECT_STREQ(kGlConstants[kGlConstantCount - 1].name, "CLIENT_ALL_ATTRIB_BITS");
  EXPECT_EQ(kGlConstants[kGlConstantCount - 1].value, 4294967295u);
}

TEST(GlConstants, NamedRowsHaveTheirValues) {
  struct Row {
    const char* name;
    uint32_t value;
  };
  const Row rows[] = {{"POINTS", 0},
                      {"2D", 0x0600},
                      {"3D", 0x0601},
                      {"2_BYTES", 0x1407},
                      {"EXT_vertex_array", 1},
                      {"EXT_bgra", 1},
                      {"EXT_paletted_texture", 1},
                      {"BGR_EXT", 32992},
                      {"BGRA_EXT", 32993},
                      {"PHONG_WIN", 33002},
                      {"PHONG_HINT_WIN", 33003},
                      {"FOG_SPECULAR_TEXTURE_WIN", 33004},
                      {"ALL_ATTRIB_BITS", 1048575},
                      {"COLOR_BUFFER_BIT", 0x4000}};
  for (const Row& row : rows) {
    // A start value that no row here expects shows that the parse really wrote its result, even
    // for POINTS, whose value is 0.
    uint32_t value = 12345;
    EXPECT_TRUE(ParseGlEnum(row.name, std::strlen(row.name), &value)) << row.name;
    EXPECT_EQ(value, row.value) << row.name;
  }
}

TEST(GlConstants, ReverseLookupTakesTheFirstNameAfterTheFirstRow) {
  EXPECT_STREQ(GlConstantName(0), "POINTS");
  EXPECT_STREQ(GlConstantName(1), "VERSION_1_1");
  EXPECT_STREQ(GlConstantName(0x1700), "MODELVIEW");
  EXPECT_STREQ(GlConstantName(0x0500), "INVALID_ENUM");
  EXPECT_STREQ(GlConstantName(0xFFFFFFFFu), "CLIENT_ALL_ATTRIB_BITS");
  // A value that no row has gives a null pointer, so a caller must check before using the name.
  EXPECT_EQ(GlConstantName(0x12345678u), nullptr);
}

struct EnumCase {
  std::string name;
  std::string text;
  bool found;
  uint32_t value;
};

class GlEnumString : public ::testing::TestWithParam<EnumCase> {};

TEST_P(GlEnumString, IsReadAsTheOrOfItsNames) {
  const EnumCase& c = GetParam();
  uint32_t value = 0;
  EXPECT_EQ(ParseGlEnum(c.text.data(), c.text.size(), &value), c.found);
  // On failure only the result is checked; what is left in value is not pinned.
  if (c.found) {
    EXPECT_EQ(value, c.value);
  }
}

// In these cases the parse fails when the last piece is unknown and the OR so far is zero. So
// "POINTS,NOPE" fails although POINTS is known, while "NOPE,DEPTH_BUFFER_BIT" succeeds with
// 0x0100.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlEnumString,
    ::testing::Values(EnumCase{"One", "DEPTH_TEST", true, 0x0B71}, EnumCase{"ValueZero", "POINTS", true, 0},
                      EnumCase{"Two", "COLOR_BUFFER_BIT,DEPTH_BUFFER_BIT", true, 0x4100},
                      EnumCase{"Three", "COLOR_BUFFER_BIT,DEPTH_BUFFER_BIT,STENCIL_BUFFER_BIT", true, 0x4500},
                      // Names are not trimmed: the last piece is unknown, the earlier OR stands.
                      EnumCase{"SpaceAfterComma", "COLOR_BUFFER_BIT, DEPTH_BUFFER_BIT", true, 0x4000},
                      EnumCase{"UnknownFirst", "NOPE,DEPTH_BUFFER_BIT", true, 0x0100},
                      EnumCase{"Unknown", "NOPE", false, 0}, EnumCase{"Empty", "", false, 0},
                      EnumCase{"EarlierZero", "POINTS,NOPE", false, 0},
                      EnumCase{"TrailingComma", "DEPTH_BUFFER_BIT,", true, 0x0100},
                      // The character after a comma is never a separator, so ",," keeps one comma in
                      // the next piece.
                      EnumCase{"DoubleComma", "COLOR_BUFFER_BIT,,DEPTH_BUFFER_BIT", true, 0x4000},
                      EnumCase{"WholeName", "DEPTH", true, 0x1801},
                      EnumCase{"PartOfName", "DEPTH_TES", false, 0},
                      EnumCase{"LowerCase", "depth_test", false, 0}),
    luatest::CaseName());

}  // namespace

// Reading a parsed level file: what each key gives, what absent or broken values leave behind.
#include "world/levelfile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "glhelper/config/stylemanager.h"
#include "tests/scripting/lua_fixture.h"

namespace {

LevelFile Read(const std::string& text, GeneratorParams& params) {
  gu::StyleManager style;
  std::istringstream in(text);
  style.Load(in);
  const size_t depth = style.styles_to_check_sizes.size();
  LevelFile level = ReadLevelFile(style, params);
  EXPECT_EQ(style.styles_to_check_sizes.size(), depth) << "sections left as entered";
  return level;
}

TEST(LevelFileTest, ReadsEverySection) {
  GeneratorParams params;
  std::string numbers;
  for (int i = 1; i <= 30; ++i) numbers += std::to_string(i) + " ";
  const LevelFile level = Read("scene{\n generator_params=" + numbers +
                                   "0.5 7 8 9 0;\n start_pos=1 2 3 0 1 0 0;\n"
                                   " transform=4 5 6 2;\n}\nscript{\n file=$$data/x.lua;\n}\n"
                                   "video{\n abf=12.5;\n brightness=1e1x;\n}\nother{\n abf=99;\n}\n",
                               params);
  EXPECT_EQ(params.coefficients[0], 1);
  EXPECT_EQ(params.coefficients[29], 30);
  EXPECT_EQ(params.step_length, 0.5);
  EXPECT_EQ(params.start_point.z, 9);
  EXPECT_EQ(params.normalized_steps, 0);
  EXPECT_EQ(level.start_position.y, 2);
  EXPECT_EQ(level.start_orientation.w, 0);
  EXPECT_EQ(level.start_orientation.x, 1);
  EXPECT_TRUE(level.has_transform);
  EXPECT_EQ(level.offset.z, 6);
  EXPECT_EQ(level.scale, 2);
  EXPECT_EQ(level.script_file, "$$data/x.lua");
  EXPECT_EQ(level.abf, 12.5);
  EXPECT_EQ(level.brightness, 10) << "strtod reads the number the text starts with";
}

TEST(LevelFileTest, AnEmptyFileGivesTheDefaultsAndKeepsTheMap) {
  GeneratorParams params;
  params.coefficients[3] = 4;
  params.step_length = 2;
  params.normalized_steps = 0;
  const LevelFile level = Read("", params);
  EXPECT_EQ(params.coefficients[3], 4);
  EXPECT_EQ(params.step_length, 2);
  EXPECT_EQ(params.normalized_steps, 1);
  EXPECT_EQ(level.start_position.x, 0);
  EXPECT_EQ(level.start_orientation.w, 1);
  EXPECT_FALSE(level.has_transform);
  EXPECT_EQ(level.script_file, "");
  EXPECT_EQ(level.abf, 0);
  EXPECT_EQ(level.brightness, 0);
}

TEST(LevelFileTest, ReadingStopsAtTheFirstNumberThatCannotBeRead) {
  GeneratorParams params;
  params.start_point.x = 5;
  const LevelFile level =
      Read("scene{\n generator_params=1 2;\n start_pos=1 2 x 0.5;\n transform=3 y;\n}\n", params);
  EXPECT_EQ(params.coefficients[1], 2);
  EXPECT_EQ(params.start_point.x, 5) << "not reached";
  EXPECT_EQ(level.start_position.y, 2);
  EXPECT_EQ(level.start_position.z, 0);
  EXPECT_EQ(level.start_orientation.w, 1);
  EXPECT_EQ(level.offset.x, 3);
  EXPECT_EQ(level.offset.y, 0);
  EXPECT_EQ(level.scale, 1);
}

}  // namespace

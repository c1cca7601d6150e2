// Reading a parsed level file: what each key gives, what absent or broken values leave behind.
#include "world/levelfile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/stylemanager.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

// Loads the text and reads it as a level. params goes in as the map in use and comes back changed
// only where the text says so, apart from normalized_steps, which is reset. The depth check makes
// sure that each section entered while reading is left again, or later lookups would start in the
// wrong place.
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
  // The generator map takes 34 numbers: 30 coefficients, the step length, the three parts of the
  // start point and the flag for normalized steps. start_pos is a position followed by a
  // quaternion with w first, and transform is an offset followed by a scale. The abf in the
  // section "other" must not replace the one in "video".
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
  // The one part of the map that does not survive a missing key: it was 0 and goes back to 1.
  EXPECT_EQ(params.normalized_steps, 1);
  EXPECT_EQ(level.start_position.x, 0);
  EXPECT_EQ(level.start_orientation.w, 1);
  EXPECT_FALSE(level.has_transform);
  EXPECT_EQ(level.script_file, "");
  EXPECT_EQ(level.abf, 0);
  EXPECT_EQ(level.brightness, 0);
}

// Numbers read before the break are kept and the rest stay at their defaults. In "1 2 x 0.5" the x
// ends the reading, so 0.5 is not taken for z or w.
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

// Each value that is missing or not the numbers due is logged once, with the file, the key and what
// stands in; a complete file and an absent transform (an old level file) log nothing.
TEST(LevelFileTest, LogsEachValueThatIsMissingOrNotANumber) {
  std::string numbers;
  for (int i = 0; i < 34; ++i) numbers += "1 ";
  // Leaves the scene section open, so a case can add a transform before closing it.
  const std::string whole = "scene{\n generator_params=" + numbers + ";\n start_pos=1 2 3 1 0 0 0;\n";
  const std::string prefix = "(N:LogUnreadLevelValues) level 'levels/x.txt': ";
  struct Case {
    std::string text, log;
  };
  const std::vector<Case> cases = {
      {whole + " transform=0 0 0 1;\n}\nvideo{\n abf=30;\n brightness=1e1x;\n}\n", ""},
      {whole + "}\nvideo{\n abf=30;\n brightness=6;\n}\n", ""},
      {whole + "}\nvideo{\n abf=30;\n}\n", prefix + "video/brightness is missing, using 0\n"},
      {whole + "}\nvideo{\n abf=bright;\n brightness=;\n}\n",
       prefix + "video/abf \"bright\" is not a number, using 0\n" + prefix +
           "video/brightness is missing, using 0\n"},
      {whole + " transform=1 x 3 2;\n}\nvideo{\n abf=30;\n brightness=6;\n}\n",
       prefix + "scene/transform \"1 x 3 2\" is not 4 numbers, using 0 0 1 for the rest\n"},
      {"scene{\n generator_params=1 2;\n start_pos=1 2;\n}\nvideo{\n abf=30;\n brightness=6;\n}\n",
       prefix + "scene/generator_params \"1 2\" is not 34 numbers, using the map as it was for the rest\n" +
           prefix + "scene/start_pos \"1 2\" is not 7 numbers, using 0 1 0 0 0 for the rest\n"},
      {"", prefix + "scene/generator_params is missing, using the map as it was\n" + prefix +
               "scene/start_pos is missing, using 0 0 0 1 0 0 0\n" + prefix +
               "video/abf is missing, using 0\n" + prefix + "video/brightness is missing, using 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    gu::StyleManager style;
    std::istringstream in(c.text);
    style.Load(in);
    // Capturing starts after the load, so only the output of the check itself is compared.
    testsupport::CaptureStreams cap;
    LogUnreadLevelValues(style, "levels/x.txt");
    EXPECT_EQ(luatest::WithoutLineNumbers(cap.Out()), c.log);
    EXPECT_EQ(cap.Err(), "");
  }
}

}  // namespace

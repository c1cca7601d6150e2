// Shape files: the folder listing, the reader, and shapes shared while objects hold them.
#include "arena/shapeloader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"
#include "utils/mt19937.h"

namespace {

using ::testing::HasSubstr;

// 30 coefficients, the step length and the start point of a small good map (the defaults).
std::string DefaultsText() {
  // Builds a parameter text in the order the reader expects: coefficients, step length, then the
  // start point's x, y and z. The optional step flag is left off, so a caller can append it, as
  // the WithStepFlag0 case does.
  GeneratorParams p;
  p.SetDefaults();
  std::ostringstream text;
  // Seventeen significant digits let a double survive the trip through text unchanged; with the
  // stream's usual six, the values read back could differ from the defaults.
  text.precision(17);
  for (double c : p.coefficients) text << c << " ";
  text << p.step_length << " " << p.start_point.x << " " << p.start_point.y << " " << p.start_point.z;
  return text.str();
}

// Thirty coefficients of 1, with a space left at the end so that the caller can append the step
// length directly.
std::string Ones() {
  std::string s;
  for (int i = 0; i < 30; ++i) s += "1 ";
  return s;
}

std::string ShapeFile(const std::string& params) {
  return "scene{\n  generator_params=" + params + ";\n}\n";
}

// One input file and what must stand in the parameters after the read. On a parse error the
// expected values are the defaults, so a failed read may not leave half-read numbers in these two
// fields.
struct ReadCase {
  const char* name;
  std::string file;
  bool parse_error;
  int normalized_steps;
  double step_length;
};

// Makes a failing case print its short name instead of a dump of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ShapeFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ShapeFileRead, ReadsTheMapOverTheDefaults) {
  const ReadCase& c = GetParam();
  testsupport::CaptureStreams cap;
  std::istringstream in(c.file);
  // No SetDefaults() call here: in the cases that fail, the expected 1 and 2.50472 have to be
  // there without the test's help.
  GeneratorParams p;
  EXPECT_EQ(ReadShapeParams(in, p), !c.parse_error);
  cap.Out();
  cap.Err();
  EXPECT_EQ(p.normalized_steps, c.normalized_steps);
  EXPECT_EQ(p.step_length, c.step_length);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShapeFileRead,
    ::testing::Values(ReadCase{"ThirtyFourNumbers", ShapeFile(DefaultsText()), false, 1, 2.50472},
                      ReadCase{"WithStepFlag0", ShapeFile(DefaultsText() + " 0"), false, 0, 2.50472},
                      ReadCase{"OtherStepLength", ShapeFile(Ones() + "7.5 1 2 3"), false, 1, 7.5},
                      ReadCase{"TooFewNumbers", ShapeFile("1 2 3"), true, 1, 2.50472},
                      ReadCase{"NotNumbers", ShapeFile("x y z"), true, 1, 2.50472},
                      ReadCase{"NoKey", "other{a=1;}\n", true, 1, 2.50472},
                      ReadCase{"Empty", "", true, 1, 2.50472}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Maps the virtual folder "$$shapes_test" to a temporary folder owned by the fixture, so a test
// sees just the files it writes itself.
class ShapeLoaderTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("shapes_test", dir.Path());
  }
  testsupport::TempDir dir;
};

TEST_F(ShapeLoaderTest, ListsOnlyNamesEndingInTxtThatAreLongerThanTheExtension) {
  // ".txt" is nothing but the extension, "c.dat" has another one, and "dtxt" lacks the dot; each
  // must be left out for a different reason.
  for (const char* name : {"a.txt", "b.txt", ".txt", "c.dat", "dtxt"})
    dir.Write(name, ShapeFile(DefaultsText()));
  testsupport::CaptureStreams cap;
  ShapeLoader loader("$$shapes_test");
  std::vector<std::string> names;
  for (const auto& e : loader.entries) names.push_back(e.name);
  // Sorted because the order of a folder listing is not part of what is tested.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(loader.folder, "$$shapes_test");
  cap.Out();
}

TEST_F(ShapeLoaderTest, AFolderWithoutShapeFilesGivesNoShape) {
  testsupport::CaptureStreams cap;
  ShapeLoader loader("$$shapes_test");
  EXPECT_FALSE(loader.MakeShape());
  // The first loader had an existing but empty folder; this one gets a path that does not exist.
  ShapeLoader missing(dir.File("none"));
  EXPECT_FALSE(missing.MakeShape());
  cap.Out();
  cap.Err();
}

TEST_F(ShapeLoaderTest, AShapeIsSharedWhileHeldAndReadAgainAfterwards) {
  dir.Write("one.txt", ShapeFile(DefaultsText()));
  testsupport::CaptureStreams cap;
  ShapeLoader loader("$$shapes_test");
  StrongPtr<Shape> first = loader.MakeShape();
  ASSERT_TRUE(first);
  EXPECT_TRUE(loader.MakeShape() == first);
  // Gives up the test's only reference. This must come before the next MakeShape(), or that call
  // could hand out the shared shape again and the file would not be read twice.
  first = nullptr;
  StrongPtr<Shape> second = loader.MakeShape();
  ASSERT_TRUE(second);
  const std::string out = cap.Out();
  const std::string line = ":DoMakeShape) ShapeLoader::DoMakeShape(" + dir.File("one.txt") + ")\n";
  // Looks for the log line once, then again from one character further on. Two hits mean that the
  // file was read a second time after the first shape was released.
  const size_t at = out.find(line);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NE(out.find(line, at + 1), std::string::npos);
  EXPECT_EQ(out.find("fail when parsing"), std::string::npos);
}

TEST_F(ShapeLoaderTest, AFileThatCannotBeOpenedStillGivesAShape) {
  testsupport::CaptureStreams cap;
  ShapeLoader loader("$$shapes_test");
  // Calls the reading step directly, since a listing would not offer a missing file. Both messages
  // are expected: the open fails, then the parse fails too, and a shape is still returned.
  StrongPtr<Shape> shape = loader.DoMakeShape(dir.File("gone.txt"));
  EXPECT_TRUE(shape);
  const std::string out = cap.Out();
  EXPECT_THAT(out, HasSubstr(":DoMakeShape) ShapeLoader::DoMakeShape cant open file\n"));
  EXPECT_THAT(out, HasSubstr(":DoMakeShape) ShapeLoader::DoMakeShape fail when parsing file\n"));
}

}  // namespace

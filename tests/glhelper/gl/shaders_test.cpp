/*
 * Checks how shader files become compiled stages and a linked program, through the results, the
 * failure count and the messages. The fixture fills a temporary folder with good, broken and
 * unreadable sources, maps it to the "shaders" virtual folder and resets the count. A table then
 * builds programs from name triples, and single tests draw with a program, compare the source text
 * and try a missing name and a bad type. Success lines go to standard error, compiler logs and
 * failure lines to standard output.
 */
#include "glhelper/gl/shaders.h"

#include <gtest/gtest.h>

#include "glhelper/config/vfs.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace {

const char kVertex[] = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
const char kFragment[] = "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
// Mesa offers geometry shaders only in GLSL 1.50 compatibility: the EXT and ARB geometry_shader4
// extensions are absent although GLEW's flags claim them, so the stage is proven by compiling.
const char kGeometry[] =
    "#version 150 compatibility\n"
    "layout(points) in;\n"
    "layout(points, max_vertices = 1) out;\n"
    "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); EndPrimitive(); }\n";
// An undeclared variable, so this fails when the stage is compiled.
const char kBroken[] = "#version 120\nvoid main() { no_such_variable = 1; }\n";
// Compiles, since a missing main is only found at the link step; LinkFails depends on that.
const char kNoMain[] = "#version 120\nvoid helper() {}\n";

class ShaderTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    testsupport::DisplayTest::SetUp();
    dir_.Write("good_v.glsl", kVertex);
    dir_.Write("good_f.glsl", kFragment);
    dir_.Write("good_g.glsl", kGeometry);
    dir_.Write("bad_v.glsl", kBroken);
    dir_.Write("bad_f.glsl", kBroken);
    dir_.Write("bad_g.glsl", kBroken);
    dir_.Write("nomain_v.glsl", kNoMain);
    // Creates a folder with the name of a shader file, a path that exists but has no text to read.
    dir_.Write("folder_f.glsl/keep", "");
    GetVFS()->SetFolder("shaders", dir_.Path());
    // The count is shared by the whole process, so failures of earlier tests would otherwise be
    // added to this one's.
    ResetShaderFailures();
  }

  testsupport::TempDir dir_;
};

std::string Compiled(const std::string& file) {
  return "Shader '$$shaders/" + file + "' compiled successfully\n";
}

struct ProgramCase {
  std::string name;
  std::string vertex, fragment, geometry;
  bool ok;
  // A link failure keeps its program, so LinkFails has 2 here although ok is false.
  int attached;  // shaders attached to the program; -1 when no program is created
  // Each failing or unreadable stage counts one, and a failed link counts one.
  int failures;
  std::string err;
  bool out_has_log;  // standard output begins with the compiler's or linker's log
  std::string out_tail;
};

// Makes googletest print the case name; without it the parameter would be shown as raw bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) {
  *os << c.name;
}

class ShadersProgramBuild : public ShaderTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ShadersProgramBuild, ResultCountsAndLogLines) {
  const ProgramCase& c = GetParam();
  // An empty name stays empty, which means no such stage; with the prefix it would become a path.
  auto path = [](const std::string& f) { return f.empty() ? f : "$$shaders/" + f; };
  testsupport::CaptureStreams cap;
  ProgramObject program(path(c.vertex), path(c.fragment), path(c.geometry));
  std::string out = cap.Out();
  EXPECT_EQ(cap.Err(), c.err);
  // The log in the middle is the driver's own wording, so only the start and the tail are
  // compared.
  if (c.out_has_log) {
    EXPECT_EQ(out.rfind("Log:\n", 0), 0u) << out;
    // Must stop the test: with a shorter output the subtraction below would wrap round and substr
    // would throw.
    ASSERT_GE(out.size(), c.out_tail.size());
    EXPECT_EQ(out.substr(out.size() - c.out_tail.size()), c.out_tail) << out;
  } else {
    EXPECT_EQ(out, c.out_tail);
  }
  EXPECT_EQ(program.IsOk(), c.ok);
  EXPECT_EQ(shader_failures, c.failures);
  EXPECT_EQ(HaveShaderFailures(), c.failures != 0);
  // If any stage fails, no program is created and id stays 0.
  if (c.attached < 0) {
    EXPECT_EQ(program.id, 0u);
  } else {
    ASSERT_NE(program.id, 0u);
    GLint attached = 0;
    glGetProgramiv(program.id, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, c.attached);
  }
}

// One bad stage does not stop the others from being compiled. With both stages bad the count is 2,
// and the fragment's line comes last because the stages are built in the order vertex, fragment,
// geometry.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShadersProgramBuild,
    ::testing::Values(
        ProgramCase{"TwoStages", "good_v.glsl", "good_f.glsl", "", true, 2, 0,
                    Compiled("good_v.glsl") + Compiled("good_f.glsl") + "Program linked successfully.\n",
                    false, ""},
        ProgramCase{"GeometryStage", "good_v.glsl", "good_f.glsl", "good_g.glsl", true, 3, 0,
                    Compiled("good_v.glsl") + Compiled("good_f.glsl") + Compiled("good_g.glsl") +
                        "Program linked successfully.\n",
                    false, ""},
        ProgramCase{"GeometryFails", "good_v.glsl", "good_f.glsl", "bad_g.glsl", false, -1, 1,
                    Compiled("good_v.glsl") + Compiled("good_f.glsl"), true,
                    "Shader '$$shaders/bad_g.glsl' compile failed\n"},
        ProgramCase{"VertexFailsOthersStillCompiled", "bad_v.glsl", "good_f.glsl", "good_g.glsl", false, -1,
                    1, Compiled("good_f.glsl") + Compiled("good_g.glsl"), true,
                    "Shader '$$shaders/bad_v.glsl' compile failed\n"},
        ProgramCase{"EachFailingShaderCounted", "bad_v.glsl", "bad_f.glsl", "", false, -1, 2, "", true,
                    "Shader '$$shaders/bad_f.glsl' compile failed\n"},
        ProgramCase{"LinkFails", "nomain_v.glsl", "good_f.glsl", "", false, 2, 1,
                    Compiled("nomain_v.glsl") + Compiled("good_f.glsl"), true, "Link failed\n"},
        ProgramCase{"MissingFileReported", "missing_v.glsl", "good_f.glsl", "", false, -1, 1,
                    Compiled("good_f.glsl"), false, "Shader '$$shaders/missing_v.glsl' could not be read\n"},
        ProgramCase{"UnreadableFileReported", "good_v.glsl", "folder_f.glsl", "", false, -1, 1,
                    Compiled("good_v.glsl"), false, "Shader '$$shaders/folder_f.glsl' could not be read\n"}),
    [](const ::testing::TestParamInfo<ProgramCase>& p) { return p.param.name; });

TEST_F(ShaderTest, LinkedProgramDraws) {
  testsupport::CaptureStreams cap;
  ProgramObject program("$$shaders/good_v.glsl", "$$shaders/good_f.glsl", "");
  ASSERT_TRUE(program.IsOk());
  // Black, so the red read back at the end can only come from the fragment shader.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program.id);
  glBegin(GL_QUADS);
  // ftransform applies the current matrices; while they are the identity, corners at -1 and 1
  // cover the whole viewport.
  glVertex2d(-1, -1);
  glVertex2d(1, -1);
  glVertex2d(1, 1);
  glVertex2d(-1, 1);
  glEnd();
  // Released before the program object goes out of scope, since GL puts off deleting a program
  // that is in use.
  glUseProgram(0);
  std::vector<uint8_t> px = ReadPixels(kWidth / 2, kHeight / 2, 1, 1);
  EXPECT_EQ(px, (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(ShaderTest, SourceKeepsEveryLineAndOneMoreLineFeed) {
  struct Case {
    std::string file;
    std::string source;
  };
  // One line feed is added whether or not the text ends with one: "a\nb" becomes "a\nb\n", and
  // "a\nb\n" gets an empty last line.
  const std::vector<Case> cases = {
      {"a\nb\n", "a\nb\n\n"},
      {"a\nb", "a\nb\n"},
  };
  for (const Case& c : cases) {
    dir_.Write("text_v.glsl", c.file);
    testsupport::CaptureStreams cap;
    // The text is not valid GLSL; source is still kept when the compile fails, and the capture
    // takes the messages.
    ShaderObject shader(GL_VERTEX_SHADER, "$$shaders/text_v.glsl");
    EXPECT_EQ(shader.source, c.source);
  }
}

TEST_F(ShaderTest, EmptyNameBuildsNothingSilently) {
  testsupport::CaptureStreams cap;
  // This is how a program without a geometry stage passes through: not OK, but neither reported
  // nor counted.
  ShaderObject shader(GL_GEOMETRY_SHADER_EXT, "");
  EXPECT_FALSE(shader.IsOk());
  EXPECT_EQ(shader.id, 0u);
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(cap.Err(), "");
  EXPECT_FALSE(HaveShaderFailures());
}

TEST_F(ShaderTest, FailingCreateIsNotCountedAsShaderFailure) {
  testsupport::CaptureStreams cap;
  // The number is not a shader type, so glCreateShader returns 0. That path prints to standard
  // output and leaves the failure count alone, unlike a file that cannot be read or compiled.
  ShaderObject shader(0x1234, "$$shaders/good_v.glsl");
  EXPECT_FALSE(shader.IsOk());
  EXPECT_EQ(shader.id, 0u);
  EXPECT_EQ(cap.Out(), "glCreateShader failed. Wow.\n");
  EXPECT_EQ(cap.Err(), "");
  EXPECT_FALSE(HaveShaderFailures());
}

TEST(ShaderFailures, CountAndReset) {
  // Runs without the fixture, so it has to clear the shared count itself before and after.
  ResetShaderFailures();
  EXPECT_FALSE(HaveShaderFailures());
  CountShaderFailure();
  CountShaderFailure();
  EXPECT_EQ(shader_failures, 2);
  EXPECT_TRUE(HaveShaderFailures());
  ResetShaderFailures();
  EXPECT_FALSE(HaveShaderFailures());
}

}  // namespace

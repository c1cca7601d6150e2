// Every shader program the code builds from the shipped files links under Mesa, and every uniform and
// attribute the code feeds has a location of the type the code sets (a name the shaders do not use
// reads -1). Run a second time on a GL 2.1 / GLSL 1.20 context (MESA_GLSL_VERSION_OVERRIDE=120): every
// 1.20 program still builds and the geometry program fails cleanly.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/shaderprograms.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

// A name to look up in a linked program, with the type GL must report for it. Types are compared
// for exact equality, so a shader that declares a plain float where the row says GL_FLOAT_VEC3
// fails even though the name has a location.
struct Name {
  const char* name;
  GLenum type;
};

// One row of the program table. The stage fields hold bare file stems, which DataFile turns into
// paths. Empty lists are allowed: such a row, like InterpolatedPoint, checks just that the program
// links and raises no GL error.
struct ProgramCase {
  // Serves as the test's name suffix and as the key of the set of requested programs, so it must
  // be unique and, as GoogleTest demands, hold just letters, digits and underscores.
  const char* name;
  const char* vertex;
  const char* fragment;
  // Write "" for no geometry stage, not nullptr: the code dereferences the first character to tell
  // whether there is one.
  const char* geometry;
  std::vector<Name> uniforms;
  std::vector<Name> attributes;
};

// Samplers are set with glUniform1i like ints; the code sets no other int uniform on them.
const ProgramCase kPrograms[] = {
    {"Test", "test_v", "test_f", "", {{"brightness", GL_FLOAT}}, {}},
    {"TestAutocolor",
     "test_autocolor_v",
     "test_autocolor_f",
     "",
     {{"brightness", GL_FLOAT}, {"color_matrix", GL_FLOAT_MAT4}},
     {}},
    {"Bullet",
     "bullet_v",
     "test_f",
     "",
     {{"interp_t", GL_FLOAT}, {"brightness", GL_FLOAT}},
     {{"old_vertex", GL_FLOAT_VEC3}, {"lifetime", GL_FLOAT}}},
    {"BulletStreak",
     "bullet_streak_v",
     "bullet_streak_f",
     "bullet_streak_g",
     {{"interp_t", GL_FLOAT}, {"brightness", GL_FLOAT}},
     {{"old_vertex", GL_FLOAT_VEC3}, {"lifetime", GL_FLOAT}}},
    {"InterpolatedPoint", "interpolated_point_v", "test_f", "", {}, {}},
    {"BasicLine", "basic_line_v", "basic_line_f", "", {{"brightness", GL_FLOAT}}, {}},
    {"AccelRing", "accel_ring_v", "test_f", "", {{"brightness", GL_FLOAT}, {"t", GL_FLOAT}}, {}},
    {"Trail",
     "simple_trail_v",
     "simple_trail_f",
     "",
     {{"brightness", GL_FLOAT}, {"t", GL_FLOAT}},
     {{"vertex_t", GL_FLOAT}}},
    {"Plankpoint",
     "plankpoint_v",
     "plankpoint_f",
     "",
     {{"brightness", GL_FLOAT}, {"interp_t", GL_FLOAT}},
     {{"old_vertex", GL_FLOAT_VEC3}}},
    {"Fragpower",
     "fragpower_v",
     "fragpower_f",
     "",
     {{"power", GL_FLOAT}, {"desaturate", GL_FLOAT}, {"tonemap_method", GL_INT}},
     {}},
    {"Fragpower2",
     "fragpower2_v",
     "fragpower2_f",
     "",
     {{"power", GL_FLOAT},
      {"desaturate", GL_FLOAT},
      {"tonemap_method", GL_INT},
      {"stripe_scale", GL_FLOAT_VEC2},
      {"texture_offset", GL_FLOAT_VEC2},
      {"stripe_offset", GL_FLOAT}},
     {}},
    {"GuiDraw",
     "guidraw_v",
     "guidraw_f",
     "",
     {{"power", GL_FLOAT}, {"tonemap_method", GL_INT}, {"desaturate", GL_FLOAT}},
     {}},
    {"Blur1",
     "blur1_v",
     "blur1_f",
     "",
     {{"my_color_texture", GL_SAMPLER_2D},
      {"d0", GL_FLOAT_VEC2},
      {"d1", GL_FLOAT_VEC2},
      {"d2", GL_FLOAT_VEC2},
      {"d3", GL_FLOAT_VEC2},
      {"keep", GL_FLOAT}},
     {}},
    {"Zib",
     "zib_v",
     "zib_f",
     "",
     {{"d0", GL_FLOAT_VEC2},
      {"d1", GL_FLOAT_VEC2},
      {"d2", GL_FLOAT_VEC2},
      {"d3", GL_FLOAT_VEC2},
      {"c0", GL_FLOAT_VEC3},
      {"c1", GL_FLOAT_VEC3},
      {"c2", GL_FLOAT_VEC3},
      {"c3", GL_FLOAT_VEC3},
      {"c4", GL_FLOAT_VEC3}},
     {}},
    {"BackgroundZib",
     "backgroundzib_v",
     "backgroundzib_f",
     "",
     {{"texture", GL_SAMPLER_2D},
      {"texture_old", GL_SAMPLER_2D},
      {"power", GL_FLOAT},
      {"brightness", GL_FLOAT},
      {"theta", GL_FLOAT},
      {"interp_t", GL_FLOAT},
      {"phase", GL_FLOAT_VEC3}},
     {}},
    {"Background",
     "background_v",
     "background_f",
     "",
     {{"texture", GL_SAMPLER_2D}, {"power", GL_FLOAT}, {"brightness", GL_FLOAT}},
     {}},
    {"Wiggle",
     "wiggle1_v",
     "test_f",
     "",
     {{"color_matrix", GL_FLOAT_MAT4},
      {"wiggle_freq", GL_FLOAT},
      {"wiggle_amplitude", GL_FLOAT},
      {"wiggle_phase", GL_FLOAT},
      {"turn", GL_FLOAT},
      {"brightness", GL_FLOAT}},
     {}},
    {"Chewer", "chewer_v", "basic_line_f", "", {{"brightness", GL_FLOAT}, {"mouth_size", GL_FLOAT}}, {}},
    {"ChewerOccluder", "chewer_occluder_v", "test_f", "", {{"mouth_size", GL_FLOAT}}, {}},
    {"LevelPortal", "levelportal_v", "test_f", "", {{"brightness", GL_FLOAT}, {"t", GL_FLOAT}}, {}},
    {"LevelPortal2", "levelportal2_v", "basic_line_f", "", {{"brightness", GL_FLOAT}, {"t", GL_FLOAT}}, {}},
    {"MeteoriteStreak",
     "meteorite_streak_v",
     "meteorite_streak_f",
     "",
     {{"interp_t", GL_FLOAT}, {"brightness", GL_FLOAT}},
     {{"old_vertex", GL_FLOAT_VEC3}, {"lifetime", GL_FLOAT}, {"mass", GL_FLOAT}}},
    {"MeteoritePoint",
     "meteorite_point_v",
     "meteorite_point_f",
     "",
     {{"interp_t", GL_FLOAT}, {"brightness", GL_FLOAT}},
     {{"old_vertex", GL_FLOAT_VEC3}, {"lifetime", GL_FLOAT}, {"mass", GL_FLOAT}}},
    {"MusicSource",
     "music_source_v",
     "music_source_f",
     "",
     {{"brightness", GL_FLOAT_VEC3},
      {"texture_offset", GL_FLOAT},
      {"texture_scale", GL_FLOAT},
      {"color_phase", GL_FLOAT},
      {"texture", GL_SAMPLER_2D}},
     {{"fpos", GL_FLOAT_VEC3}}},
    {"ChristmasTreeLine",
     "christmas_tree_line_v",
     "christmas_tree_line_f",
     "",
     {{"brightness", GL_FLOAT}, {"t", GL_FLOAT}},
     {{"txpos", GL_FLOAT_VEC2}}},
    {"AaLetter", "aa_letter_v", "aa_letter_f", "", {{"blur", GL_FLOAT}, {"bias", GL_FLOAT}}, {}},
    {"Arena",
     "arena_v",
     "arena_f",
     "",
     {{"brightness", GL_FLOAT},
      {"time", GL_FLOAT},
      {"bounds_min", GL_FLOAT_VEC3},
      {"bounds_max", GL_FLOAT_VEC3},
      {"offset", GL_FLOAT_VEC3},
      {"scale", GL_FLOAT}},
     {}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProgramCase. Without it a failure message would show the parameter as raw bytes.
void PrintTo(const ProgramCase& c, std::ostream* out) {
  *out << c.name;
}

std::string DataFile(const char* name) {
  // "test_v" becomes "$$data/test_v.glsl", while an empty stem stays empty so that a missing stage
  // is not turned into the path "$$data/.glsl".
  return *name ? std::string("$$data/") + name + ".glsl" : std::string();
}

// Set by the CTest run on the GL 2.1 context.
bool OnGlsl120() {
  // getenv returns null when the variable is unset, so that is tested before strcmp. The match is
  // exact: "130" counts as a normal run.
  const char* v = std::getenv("MESA_GLSL_VERSION_OVERRIDE");
  return v && std::strcmp(v, "120") == 0;
}

// The type of the active uniform or attribute of that name, 0 when it is not active.
GLenum ActiveType(GLuint program, const char* name, bool uniform) {
  // These queries take an index from 0 to count - 1, not a location, so the name has to be found
  // by walking all active entries.
  GLint count = 0;
  glGetProgramiv(program, uniform ? GL_ACTIVE_UNIFORMS : GL_ACTIVE_ATTRIBUTES, &count);
  for (GLint i = 0; i < count; ++i) {
    // GL cuts a longer name to fit and still terminates it, so a name of 64 or more characters
    // would never match. An array uniform is reported as "name[0]" and would not match its bare
    // name either.
    char found[64] = {};
    GLint size = 0;
    GLenum type = 0;
    if (uniform)
      glGetActiveUniform(program, static_cast<GLuint>(i), sizeof found, nullptr, &size, &type, found);
    else
      glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof found, nullptr, &size, &type, found);
    if (std::strcmp(found, name) == 0) return type;
  }
  // Zero equals none of the type constants in the table, so an inactive name fails the caller's
  // type comparison as well as its location check.
  return 0;
}

// Combines the display fixture with a table row as parameter, so each program is a test of its own
// and one that fails to link does not stop the others.
class ShadersShipped : public testsupport::DisplayTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ShadersShipped, LinkWithEveryNameTheCodeFeeds) {
  const ProgramCase& c = GetParam();
  if (OnGlsl120()) {
    // rfind with position 0 is a starts-with test, which accepts vendor text after "1.20".
    // Stopping here matters: on a newer context the geometry program would build, and the branch
    // below would blame the program instead of the setup.
    ASSERT_EQ(
        std::string(reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION))).rfind("1.20", 0),
        0u)
        << "the override did not give a GLSL 1.20 context";
  }
  GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  testsupport::CaptureStreams cap;
  // The cache hands a program out again without a build: only a process's first request builds it.
  static std::set<std::string> requested;
  // insert yields true just the first time a name goes in. The set is static, so with
  // --gtest_repeat=2 the second round gets false and does not expect the build message again.
  const bool built = requested.insert(c.name).second;
  ProgramObject* program = GetShaderProgram(DataFile(c.vertex), DataFile(c.fragment), DataFile(c.geometry));
  ASSERT_NE(program, nullptr);
  // The failed build is still expected to give a non-null object; failure shows through IsOk. The
  // return below skips the name checks, since a program that did not link has no locations to
  // query.
  if (*c.geometry && OnGlsl120()) {
    // No geometry stage below GLSL 1.50: the build fails, says so, and leaves no GL error behind.
    EXPECT_FALSE(program->IsOk());
    if (built) {
      EXPECT_NE(cap.Out().find("failed"), std::string::npos) << cap.Out();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return;
  }
  // Fatal, because every query below needs a linked program. The captured output is added so that
  // the compile or link log appears in the failure.
  ASSERT_TRUE(program->IsOk()) << cap.Out() << cap.Err();
  // Both checks are needed. GL silently ignores a uniform set at location -1, while a setter of
  // the wrong type raises an error: "brightness" is a float in most rows but a vec3 in
  // MusicSource.
  for (const Name& u : c.uniforms) {
    EXPECT_NE(glGetUniformLocation(program->id, u.name), -1) << u.name;
    EXPECT_EQ(ActiveType(program->id, u.name, true), u.type) << u.name;
  }
  // Unlike a uniform, an attribute at -1 is not ignored: passed on as an unsigned index it becomes
  // a huge number that GL rejects.
  for (const Name& a : c.attributes) {
    EXPECT_NE(glGetAttribLocation(program->id, a.name), -1) << a.name;
    EXPECT_EQ(ActiveType(program->id, a.name, false), a.type) << a.name;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The lambda names each instance after its row, giving names such as
// Programs/ShadersShipped.LinkWithEveryNameTheCodeFeeds/Bullet, so a filter does not depend on the
// row's position.
INSTANTIATE_TEST_SUITE_P(Programs, ShadersShipped, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<ProgramCase>& p) { return p.param.name; });

// The table above names every shader file shipped, and nothing else is shipped.
TEST(ShippedShaderFiles, AreExactlyTheFilesOfTheProgramTable) {
  // A set, because programs share stages: "test_f" stands in several rows but is one file.
  std::set<std::string> named;
  for (const ProgramCase& c : kPrograms)
    for (const char* f : {c.vertex, c.fragment, c.geometry})
      if (*f) named.insert(std::string(f) + ".glsl");
  std::set<std::string> shipped;
  // The iterator does not descend into subfolders and gives no fixed order; the set sorts the
  // names, and other kinds of file in the folder are passed over.
  for (const auto& entry : std::filesystem::directory_iterator(VELTRANE_SOURCE_DIR "/data"))
    if (entry.path().extension() == ".glsl") shipped.insert(entry.path().filename().string());
  EXPECT_EQ(named, shipped);
  // Adding a file together with its table row keeps the two sets equal but still fails here until
  // the count is updated.
  EXPECT_EQ(named.size(), 47u) << "45 files the program names, plus the arena pair";
}

// Only the streak is past 1.20, and its three stages share the one version Mesa runs geometry at.
TEST(ShippedShaderFiles, AreVersion120ButTheStreakAt150Compatibility) {
  for (const auto& entry : std::filesystem::directory_iterator(VELTRANE_SOURCE_DIR "/data")) {
    if (entry.path().extension() != ".glsl") continue;
    const std::string name = entry.path().filename().string();
    FILE* f = std::fopen(entry.path().c_str(), "r");
    ASSERT_NE(f, nullptr) << name;
    char line[64] = {};
    // fgets keeps the newline, so the directive must be the whole first line: a leading comment, a
    // trailing space or a carriage return fails. The longest expected line has 27 characters and
    // fits the buffer. An empty file gives null and stops the test.
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
    // The prefix matches the three stages of the streak, but neither "bullet_v.glsl" nor
    // "meteorite_streak_v.glsl".
    const bool streak = name.rfind("bullet_streak_", 0) == 0;
    EXPECT_STREQ(line, streak ? "#version 150 compatibility\n" : "#version 120\n") << name;
  }
}

}  // namespace

// Every shader program of the world and the arena builds from the shipped files under Mesa, and every
// uniform and attribute the code feeds has a location (a name the shaders do not use reads -1).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "render/shaderprograms.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

struct ProgramCase {
  const char* name;
  const char* vertex;
  const char* fragment;
  const char* geometry;
  std::vector<const char*> uniforms;
  std::vector<const char*> attributes;
};

const ProgramCase kPrograms[] = {
    {"Test", "test_v", "test_f", "", {"brightness"}, {}},
    {"TestAutocolor", "test_autocolor_v", "test_autocolor_f", "", {"brightness", "color_matrix"}, {}},
    {"Bullet", "bullet_v", "test_f", "", {"interp_t", "brightness"}, {"old_vertex", "lifetime"}},
    {"BulletStreak",
     "bullet_streak_v",
     "bullet_streak_f",
     "bullet_streak_g",
     {"interp_t", "brightness"},
     {"old_vertex", "lifetime"}},
    {"BasicLine", "basic_line_v", "basic_line_f", "", {"brightness"}, {}},
    {"AccelRing", "accel_ring_v", "test_f", "", {"brightness", "t"}, {}},
    {"Trail", "simple_trail_v", "simple_trail_f", "", {"brightness", "t"}, {"vertex_t"}},
    {"Arena",
     "arena_v",
     "arena_f",
     "",
     {"brightness", "time", "bounds_min", "bounds_max", "offset", "scale"},
     {}},
};

std::string DataFile(const char* name) {
  return *name ? std::string("$$data/") + name + ".glsl" : std::string();
}

class ShippedShaders : public testsupport::DisplayTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ShippedShaders, LinkWithEveryNameTheCodeFeeds) {
  const ProgramCase& c = GetParam();
  GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  testsupport::CaptureStreams cap;
  ProgramObject* program = GetShaderProgram(DataFile(c.vertex), DataFile(c.fragment), DataFile(c.geometry));
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(program->IsOk()) << cap.Out() << cap.Err();
  for (const char* uniform : c.uniforms) EXPECT_NE(glGetUniformLocation(program->id, uniform), -1) << uniform;
  for (const char* attribute : c.attributes)
    EXPECT_NE(glGetAttribLocation(program->id, attribute), -1) << attribute;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Programs, ShippedShaders, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<ProgramCase>& p) { return p.param.name; });

// The streak's three stages share one version, the one Mesa runs geometry programs at.
TEST(ShippedStreakShaders, AreVersion150Compatibility) {
  for (const char* stage : {"v", "g", "f"}) {
    const std::string path = std::string(VELTRANE_SOURCE_DIR "/data/bullet_streak_") + stage + ".glsl";
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr) << path;
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
    EXPECT_STREQ(line, "#version 150 compatibility\n") << path;
  }
}

}  // namespace

// Shader programs shared by name: the cache by three file names and the renderer's fixed programs.
#include "glhelper/gl/shaderprograms.h"

#include <gtest/gtest.h>

#include "glhelper/config/vfs.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kVertex = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
constexpr const char* kFragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
// Fails at the compile step, which makes it a probe: a program that still works after its file is
// replaced by this was not built again.
constexpr const char* kBroken = "#version 120\nvoid main() { this is not glsl }\n";

class ShaderPrograms : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // Set before any program is asked for: programs are kept once built, so one built without its
    // sources would stay that way.
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  }
  // A file of the temporary folder, named so no other test asks for it.
  std::string File(const std::string& name, const char* text) {
    dir.Write(name, text);
    return dir.File(name);
  }
  testsupport::TempDir dir;
};

TEST_F(ShaderPrograms, FixedProgramsBuildOnceFromTheDataFolder) {
  testsupport::CaptureStreams cap;
  // Each accessor is called twice in a row; the same pointer shows that the second call built
  // nothing.
  for (ProgramObject* (*accessor)() :
       {GetTestShader, GetTestAutocolorShader, GetBulletShader, GetBasicLineShader, GetAccelRingShader}) {
    ProgramObject* p = accessor();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsOk());
    EXPECT_EQ(accessor(), p);
  }
  // A location of -1 would mean that the linked program has no active uniform of that name.
  EXPECT_GE(glGetUniformLocation(GetTestShader()->id, "brightness"), 0);
  EXPECT_NE(GetBulletShader(), GetTestShader());
  cap.Err();
}

TEST_F(ShaderPrograms, OneTripleGivesOneProgramItsFilesReadOnce) {
  const std::string v = File("once_v.glsl", kVertex);
  const std::string f = File("once_f.glsl", kFragment);
  // The empty third name stands for no geometry stage.
  ProgramObject* p = GetShaderProgram(v, f, "");
  ASSERT_TRUE(p->IsOk());
  // Files broken now would fail a second build: none happens.
  File("once_v.glsl", kBroken);
  testsupport::CaptureStreams cap;
  EXPECT_EQ(GetShaderProgram(v, f, ""), p);
  // Even a successful compile prints a line, so empty streams show that none took place.
  EXPECT_EQ(cap.Out() + cap.Err(), "");
  EXPECT_TRUE(p->IsOk());
}

TEST_F(ShaderPrograms, AFailedProgramIsHandedOutAgainNeverRebuilt) {
  const std::string v = File("failed_v.glsl", kBroken);
  const std::string f = File("failed_f.glsl", kFragment);
  ProgramObject* p = nullptr;
  {
    // The inner block ends this capture, so the one below starts empty. The compiler's own text
    // depends on the driver, hence a search for one phrase instead of a full comparison.
    testsupport::CaptureStreams cap;
    p = GetShaderProgram(v, f, "");
    const std::string log = cap.Out() + cap.Err();
    EXPECT_NE(log.find("' compile failed"), std::string::npos) << log;
  }
  EXPECT_FALSE(p->IsOk());
  EXPECT_EQ(p->id, 0u);
  // The file is now good, yet the cached failure must come back silently. Mending a shader on disk
  // has no effect while the process runs.
  File("failed_v.glsl", kVertex);
  testsupport::CaptureStreams cap;
  EXPECT_EQ(GetShaderProgram(v, f, ""), p);
  EXPECT_FALSE(p->IsOk()) << "not retried after the file was mended";
  EXPECT_EQ(cap.Out() + cap.Err(), "");
}

TEST_F(ShaderPrograms, EachDifferentTripleGetsItsOwnProgram) {
  testsupport::CaptureStreams cap;
  // Files that do not exist: the key alone tells the programs apart.
  const std::string v = dir.File("a_v.glsl");
  const std::string f = dir.File("a_f.glsl");
  // Each list holds vertex, fragment and geometry name, in that order; the loop reads indices 0 to
  // 2.
  struct Pair {
    const char* name;
    std::vector<std::string> a;
    std::vector<std::string> b;
  };
  // In the last pair both triples would join to "a**b****", so the key has to keep the three names
  // apart.
  const Pair pairs[] = {
      {"with and without geometry", {v, f, ""}, {v, f, dir.File("none_g.glsl")}},
      {"files swapped", {v, f, ""}, {f, v, ""}},
      // Joined with "**" these two would read the same.
      {"names holding the separator", {v + "**x", "y", ""}, {v, "x**y", ""}},
      {"separator across the geometry name", {"a", "b**", ""}, {"a", "b", "**"}},
  };
  for (const Pair& pair : pairs) {
    ProgramObject* a = GetShaderProgram(pair.a[0], pair.a[1], pair.a[2]);
    ProgramObject* b = GetShaderProgram(pair.b[0], pair.b[1], pair.b[2]);
    EXPECT_NE(a, b) << pair.name;
    // Asked again after both exist, to show that the second entry did not replace or merge with
    // the first.
    EXPECT_EQ(GetShaderProgram(pair.b[0], pair.b[1], pair.b[2]), b) << pair.name;
  }
  cap.Err();
}

}  // namespace

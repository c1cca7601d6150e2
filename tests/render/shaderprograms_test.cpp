// Shader programs shared by name: the cache and the test program of the data folder.
#include "render/shaderprograms.h"

#include <gtest/gtest.h>

#include "glhelper/config/vfs.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

// These tests check that shader programs are shared by their file names: asking again with the
// same names gives the same object. The fixture first points the "data" folder at the source tree,
// which lets the $$data names reach the shipped files.
class ShaderPrograms : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  }
};

TEST_F(ShaderPrograms, TestShaderBuildsFromTheDataFolderWithItsUniform) {
  testsupport::CaptureStreams cap;
  ProgramObject* p = GetTestShader();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsOk());
  EXPECT_GE(glGetUniformLocation(p->id, "brightness"), 0);
  EXPECT_EQ(GetTestShader(), p);
  EXPECT_EQ(GetShaderProgram("$$data/test_v.glsl", "$$data/test_f.glsl", ""), p);
  cap.Err();
}

TEST_F(ShaderPrograms, KeyTellsTheFilesApart) {
  testsupport::CaptureStreams cap;
  ProgramObject* a = GetShaderProgram("$$data/test_v.glsl", "$$data/test_f.glsl", "");
  ProgramObject* b = GetShaderProgram("$$data/test_v.glsl", "$$data/test_f.glsl", "$$data/none_g.glsl");
  EXPECT_NE(a, b);
  // The third name alone makes a separate entry. A program that did not build still comes back as
  // an object and stays cached, so callers have to ask IsOk.
  EXPECT_FALSE(b->IsOk());
  EXPECT_EQ(GetShaderProgram("$$data/test_v.glsl", "$$data/test_f.glsl", "$$data/none_g.glsl"), b);
  cap.Err();
}

}  // namespace

// Textures from Lua tables: images, sub-images, parameters and reading them back.
#include <gtest/gtest.h>

#include <string>

#include "tests/scripting/gl_fixture.h"

namespace {

using gltest::GlScriptTest;

class GlTextureCalls : public GlScriptTest {
 protected:
  void SetUp() override {
    GlScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // The first texture stays bound to TEXTURE_2D, and the tests rely on that binding instead of
    // making their own.
    ASSERT_EQ(Run("textures = gl.GenTextures(2) gl.BindTexture('TEXTURE_2D', textures[1])"), "");
  }
  void TearDown() override {
    Run("gl.DeleteTextures(textures)");
    GlScriptTest::TearDown();
  }
};

TEST_F(GlTextureCalls, TableImagesBecomeTextures) {
  // Three bytes a row is not a multiple of the default unpack alignment of 4.
  EXPECT_EQ(Run("gl.PixelStore('UNPACK_ALIGNMENT', 4) gl.TexImage(0, 1, 'LUMINANCE', {{10, 20, 30}, {40, 50, "
                "60}})"),
            "");
  // The length of an inner table gives the width and the number of inner tables the height.
  EXPECT_EQ(Eval("gl.GetTexLevelParameter('TEXTURE_2D', 0, 'TEXTURE_WIDTH'), "
                 "gl.GetTexLevelParameter('TEXTURE_2D', 0, 'TEXTURE_HEIGHT')"),
            "3 2");
  // Texels come back as one flat table of fractions, so 10 is read as 10/255 and has to be scaled
  // and rounded before it compares equal.
  EXPECT_EQ(Eval("(function() local p = gl.GetTexImage('TEXTURE_2D', 0, 'LUMINANCE') local t = {} "
                 "for i = 1, #p do t[i] = math.floor(p[i] * 255 + 0.5) end return unpack(t) end)()"),
            "10 20 30 40 50 60");
  // Offset (1, 1) in rows of 3 is texel 1 * 3 + 1 = 4 counted from zero, which is entry 5 of the
  // Lua table read below.
  EXPECT_EQ(Run("gl.TexSubImage(0, 1, 1, 'LUMINANCE', {{99, 98}})"), "");
  EXPECT_EQ(Eval("math.floor(gl.GetTexImage('TEXTURE_2D', 0, 'LUMINANCE')[5] * 255 + 0.5)"), "99");
  // Here the table itself names its components and format; eight values of four components make
  // one row of two texels.
  EXPECT_EQ(Run("gl.TexImage(0, {components = 4, format = 'RGBA', {1, 2, 3, 4, 5, 6, 7, 8}})"), "");
  EXPECT_EQ(Eval("gl.GetTexLevelParameter('TEXTURE_2D', 0, 'TEXTURE_WIDTH')"), "2");
  // The uploads of tightly packed rows must leave the script's own alignment as it set it.
  EXPECT_EQ(Eval("gl.Get('UNPACK_ALIGNMENT')"), "4");
}

TEST_F(GlTextureCalls, FlatTablesMakeOneDimensionalTextures) {
  // Without inner tables the image is one row: six values of three RGB components give a width of
  // 2.
  EXPECT_EQ(Run("gl.BindTexture('TEXTURE_1D', textures[2]) gl.TexImage(0, 3, 'RGB', {1, 2, 3, 4, 5, 6})"),
            "");
  EXPECT_EQ(Eval("gl.GetTexLevelParameter('TEXTURE_1D', 0, 'TEXTURE_WIDTH')"), "2");
  EXPECT_EQ(Eval("#gl.GetTexImage('TEXTURE_1D', 0, 'RGB')"), "6");
}

TEST_F(GlTextureCalls, ParametersAndObjects) {
  // Values are passed in three shapes: a constant's name, a table and a plain number.
  EXPECT_EQ(Run("gl.TexParameter('TEXTURE_2D', 'TEXTURE_MIN_FILTER', 'NEAREST') "
                "gl.TexParameter('TEXTURE_2D', 'TEXTURE_BORDER_COLOR', {0.5, 0, 0, 1}) "
                "gl.TexParameter('TEXTURE_2D', 'TEXTURE_PRIORITY', 0.25)"),
            "");
  EXPECT_EQ(Eval("gl.GetTexParameter('TEXTURE_2D', 'TEXTURE_MIN_FILTER') == gl.NEAREST, "
                 "gl.GetTexParameter('TEXTURE_2D', 'TEXTURE_BORDER_COLOR')[1], "
                 "gl.GetTexParameter('TEXTURE_2D', 'TEXTURE_PRIORITY')"),
            "true 0.5 0.25");
  // A generated name is a texture only once it has been bound, which SetUp did for the first.
  // Residency is up to the driver, so just the number of answers is compared.
  EXPECT_EQ(Eval("gl.IsTexture(textures[1]), #gl.AreTexturesResident(textures)"), "true 2");
  EXPECT_EQ(
      Run("gl.TexGen('S', 'TEXTURE_GEN_MODE', 'OBJECT_LINEAR') gl.TexGen('S', 'OBJECT_PLANE', {1, 2, 3, 4})"),
      "");
  // OpenGL keeps an object plane as given, whereas an eye plane would be transformed by the
  // modelview matrix.
  EXPECT_EQ(Eval("gl.GetTexGen('S', 'TEXTURE_GEN_MODE') == gl.OBJECT_LINEAR, "
                 "unpack(gl.GetTexGen('S', 'OBJECT_PLANE'))"),
            "true 1 2 3 4");
}

TEST_F(GlTextureCalls, CopyFromTheFramebuffer) {
  EXPECT_EQ(
      Run("gl.ClearColor(1, 0, 0, 1) gl.Clear('COLOR_BUFFER_BIT') gl.CopyTexImage(0, 'RGB', 0, 0, 4, 2) "
          "gl.ClearColor(0, 1, 0, 1) gl.Clear('COLOR_BUFFER_BIT') gl.CopyTexSubImage(0, 1, 0, 0, 0, 1, 1)"),
      "");
  // The 4 by 2 RGB image has 24 values. The first texel is still red, and the second, at p[4],
  // took the green pixel copied to x offset 1.
  EXPECT_EQ(
      Eval("(function() local p = gl.GetTexImage('TEXTURE_2D', 0, 'RGB') return #p, p[1], p[2], p[4], p[5] "
           "end)()"),
      "24 1 0 0 1");
}

}  // namespace

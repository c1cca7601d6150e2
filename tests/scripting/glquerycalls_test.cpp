// Reading GL state back through the gl table: Get and its counts, names of values, errors, strings; the
// count of gl calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "scripting/gl/gltable.h"
#include "tests/scripting/gl_fixture.h"
#include "tests/scripting/lua_fixture.h"

namespace {

using gltest::GlScriptTest;

class GlQueryCalls : public GlScriptTest {};

struct CountCase {
  std::string name;
  int count;
};

// GlScriptTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class GlGetCounts : public GlScriptTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(GlGetCounts, GetReturnsAsManyNumbersAsTheValueHas) {
  const CountCase& c = GetParam();
  // select('#') counts the separate results of the call, while the next check takes the length of
  // the one table GetArray returns. GetConst must give the same count too, even where the values
  // have no names.
  EXPECT_EQ(Eval("select('#', gl.Get('" + c.name + "'))"), std::to_string(c.count));
  EXPECT_EQ(Eval("#gl.GetArray('" + c.name + "')"), std::to_string(c.count));
  EXPECT_EQ(Eval("select('#', gl.GetConst('" + c.name + "'))"), std::to_string(c.count));
}

INSTANTIATE_TEST_SUITE_P(Cases, GlGetCounts,
                         ::testing::Values(CountCase{"MODELVIEW_MATRIX", 16},
                                           CountCase{"PROJECTION_MATRIX", 16},
                                           CountCase{"TEXTURE_MATRIX", 16}, CountCase{"CURRENT_COLOR", 4},
                                           CountCase{"VIEWPORT", 4}, CountCase{"COLOR_WRITEMASK", 4},
                                           CountCase{"FOG_COLOR", 4}, CountCase{"MAP2_GRID_DOMAIN", 4},
                                           CountCase{"TEXTURE_ENV_COLOR", 4}, CountCase{"CURRENT_NORMAL", 3},
                                           CountCase{"POINT_SIZE_RANGE", 2}, CountCase{"POLYGON_MODE", 2},
                                           CountCase{"DEPTH_RANGE", 2}, CountCase{"MAX_VIEWPORT_DIMS", 2},
                                           CountCase{"MAP2_GRID_SEGMENTS", 2}, CountCase{"DEPTH_FUNC", 1},
                                           CountCase{"MATRIX_MODE", 1}),
                         luatest::CaseName());

TEST_F(GlQueryCalls, GetReturnsTheValues) {
  EXPECT_EQ(Run("gl.Viewport(1, 2, 30, 40) gl.DepthRange(0.25, 0.75)"), "");
  EXPECT_EQ(Eval("gl.Get('VIEWPORT')"), "1 2 30 40");
  // Both bounds are exact binary fractions, so they print back without rounding.
  EXPECT_EQ(Eval("unpack(gl.GetArray('DEPTH_RANGE'))"), "0.25 0.75");
  // The pattern reads as sixteen binary digits, all ones as in GL's initial state. The query is
  // given as a number here, not as a name.
  EXPECT_EQ(Eval("gl.Get(gl.LINE_STIPPLE_PATTERN)"), "1111111111111111");
}

TEST_F(GlQueryCalls, GetConstNamesTheValues) {
  EXPECT_EQ(Run("gl.MatrixMode('MODELVIEW')"), "");
  EXPECT_EQ(Eval("gl.GetConst('MATRIX_MODE')"), "MODELVIEW");
  EXPECT_EQ(Run("gl.DepthFunc('LEQUAL') gl.ShadeModel('FLAT') gl.PolygonMode('FRONT_AND_BACK', 'LINE')"), "");
  // POLYGON_MODE has a front and a back value, so three calls give four words. It must stay last:
  // Lua cuts a call in the middle of a list to one result.
  EXPECT_EQ(Eval("gl.GetConst('DEPTH_FUNC'), gl.GetConst('SHADE_MODEL'), gl.GetConst('POLYGON_MODE')"),
            "LEQUAL FLAT LINE LINE");
  // 1 is always VERSION_1_1 and 0 the first zero after it.
  EXPECT_EQ(Run("gl.BlendFunc('ONE', 'ZERO')"), "");
  EXPECT_EQ(Eval("gl.GetConst('BLEND_SRC'), gl.GetConst('BLEND_DST')"), "VERSION_1_1 POINTS");
  EXPECT_EQ(Run("gl.CullFace('FRONT_AND_BACK')"), "");
  EXPECT_EQ(Eval("gl.GetConst('CULL_FACE_MODE')"), "FRONT_AND_BACK");
}

TEST_F(GlQueryCalls, GetErrorNamesTheError) {
  EXPECT_EQ(Eval("gl.GetError()"), "NO_ERROR");
  // A GL error does not stop the script, so Run still returns an empty string; the error waits
  // until GetError reads it.
  EXPECT_EQ(Run("gl.Enable(1)"), "");
  EXPECT_EQ(Eval("gl.GetError()"), "INVALID_ENUM");
  // Two pops are enough to underflow a stack up to two deep: the pop that finds a single matrix
  // left records the error.
  EXPECT_EQ(Run("gl.PopMatrix() gl.PopMatrix()"), "");
  EXPECT_EQ(Eval("gl.GetError()"), "STACK_UNDERFLOW");
  EXPECT_EQ(Run("gl.LineWidth(-1)"), "");
  // Reading an error clears it, so the second call in the same list finds none.
  EXPECT_EQ(Eval("gl.GetError(), gl.GetError()"), "INVALID_VALUE NO_ERROR");
  // Puts one level back after the pops above. The mode is set first because a push acts on the
  // current matrix stack.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

TEST_F(GlQueryCalls, StringsAndFlags) {
  // The version string depends on the driver, so it is compared with what GL itself returns rather
  // than with fixed text.
  EXPECT_EQ(Eval("gl.GetString('VERSION')"), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  EXPECT_EQ(Eval("gl.IsEnabled('CULL_FACE'), gl.IsList(12345), gl.IsTexture(12345)"), "false false false");
  // GL gives a null pointer for a name it does not know; the script's result reads as an empty
  // string.
  EXPECT_EQ(Eval("gl.GetString(1)"), "");
}

TEST_F(GlQueryCalls, TableCarriesConstantsAndVersion) {
  // The type is checked as well, since a number 1.3 would print the same.
  EXPECT_EQ(Eval("gl.version, type(gl.version)"), "1.3 string");
  // Names that start with a digit cannot follow a dot in Lua, so they are indexed as strings.
  EXPECT_EQ(Eval("gl.VERSION_1_1, gl.ACCUM, gl['2D'], gl['3D'], gl['2_BYTES'], gl.CLIENT_ALL_ATTRIB_BITS"),
            "1 256 1536 1537 5127 4294967295");
  EXPECT_EQ(Eval("gl.ALL_ATTRIB_BITS, gl.BGRA_EXT, gl.PHONG_WIN"), "1048575 32993 33002");
  EXPECT_EQ(Eval("type(gl.Vertex), type(gl.Uniform), type(gl.GetUniformLocation)"),
            "function function function");
  // The OpenGL calls and NewBuffer, the raw calls' buffers.
  EXPECT_EQ(
      Eval("(function() local n = 0 for _, v in pairs(gl) do if type(v) == 'function' then n = n + 1 end end "
           "return n end)()"),
      "150");
  // One number field for each row of the constant table, whose size the GlConstants test also
  // pins, so a new constant changes both tests. gl.version is a string and stays out of this
  // count.
  EXPECT_EQ(
      Eval("(function() local n = 0 for _, v in pairs(gl) do if type(v) == 'number' then n = n + 1 end end "
           "return n end)()"),
      "575");
}

// Every call of a gl function counts, a failing one too; other functions and the constants do not.
TEST_F(GlQueryCalls, EveryCallOfAGlFunctionIsCounted) {
  struct Case {
    const char* script;
    uint64_t calls;
  };
  // Reading gl.QUADS calls nothing and math.floor is not a gl function, so the first script counts
  // 0. In the last one pcall catches the error of gl.Vertex, and the call still counts as 1.
  const Case cases[] = {
      {"local x = gl.QUADS + math.floor(1.5)", 0},
      {"gl.GetString('VERSION')", 1},
      {"gl.Color(1, 0, 0) gl.Rect(0, 0, 1, 1)", 2},
      {"pcall(gl.Vertex, 'x')", 1},
  };
  for (const Case& c : cases) {
    // The counter is a running total, so each script is measured by the difference.
    const uint64_t before = ScriptGlCalls();
    Run(c.script);
    EXPECT_EQ(ScriptGlCalls() - before, c.calls) << c.script;
  }
}

TEST_F(GlQueryCalls, ParameterQueriesReturnWhatWasSet) {
  // A parameter with several components is passed as a table, a single one as a plain number.
  EXPECT_EQ(Run("gl.Light('LIGHT1', 'DIFFUSE', {0.5, 0.25, 1, 1}) gl.Light('LIGHT1', 'SPOT_EXPONENT', 3)"),
            "");
  EXPECT_EQ(Eval("unpack(gl.GetLight('LIGHT1', 'DIFFUSE'))"), "0.5 0.25 1 1");
  EXPECT_EQ(Eval("gl.GetLight('LIGHT1', 'SPOT_EXPONENT')"), "3");
  EXPECT_EQ(
      Run("gl.Material('FRONT', 'SHININESS', 20) gl.Fog('FOG_MODE', 'EXP2') gl.Fog('FOG_DENSITY', 0.5)"), "");
  // FOG_MODE is read with GetConst to get its name back, FOG_DENSITY with Get because it is a
  // plain quantity.
  EXPECT_EQ(Eval("gl.GetMaterial('FRONT', 'SHININESS'), gl.GetConst('FOG_MODE'), gl.Get('FOG_DENSITY')"),
            "20 EXP2 0.5");
  // GL transforms a clip plane by the inverse of the modelview matrix when it is set, so the same
  // four numbers come back only while that matrix is the identity.
  EXPECT_EQ(Run("gl.ClipPlane('CLIP_PLANE0', 1, 0, 0, 2) gl.TexEnv('TEXTURE_ENV_MODE', 'DECAL')"), "");
  EXPECT_EQ(Eval("unpack(gl.GetClipPlane('CLIP_PLANE0'))"), "1 0 0 2");
  GLint mode = 0;
  // Read straight from GL, so this check does not depend on a getter of the gl table.
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  EXPECT_EQ(mode, GL_DECAL);
  EXPECT_EQ(Run("gl.PixelStore('UNPACK_ALIGNMENT', 2) gl.PixelTransfer('MAP_COLOR', true)"), "");
  // A boolean parameter set with true comes back as the number 1.
  EXPECT_EQ(Eval("gl.Get('UNPACK_ALIGNMENT'), gl.Get('MAP_COLOR')"), "2 1");
  // Three entries are allowed for a map indexed by a color component; GL requires a power of two
  // for maps indexed by color or stencil index.
  EXPECT_EQ(Run("gl.PixelMap('PIXEL_MAP_R_TO_R', {0, 0.5, 1})"), "");
  EXPECT_EQ(Eval("unpack(gl.GetPixelMap('PIXEL_MAP_R_TO_R'))"), "0 0.5 1");
}

}  // namespace

// The argument kinds shared by the gl calls, their error texts, and recovery after an error.
#include "scripting/gl/glargs.h"

#include <gtest/gtest.h>

#include <string>

#include "scripting/gl/glscratch.h"
#include "scripting/limits/timeandmemory.h"
#include "tests/scripting/gl_fixture.h"
#include "tests/scripting/lua_fixture.h"

namespace glargs_test {

using gltest::GlScriptTest;

class GlArgs : public GlScriptTest {};

// A window made with the harness's hints (hidden, OpenGL 2.0), its context current while it lives;
// the one current before is current again after.
class OwnContext {
 public:
  OwnContext()
      : before_(glfwGetCurrentContext()),
        window_(glfwCreateWindow(testsupport::DisplayTest::kWidth, testsupport::DisplayTest::kHeight, "own",
                                 nullptr, nullptr)) {
    if (window_) glfwMakeContextCurrent(window_);
  }
  ~OwnContext() {
    glfwMakeContextCurrent(before_);
    if (window_) glfwDestroyWindow(window_);
  }
  OwnContext(const OwnContext&) = delete;
  OwnContext& operator=(const OwnContext&) = delete;
  bool Made() const { return window_ != nullptr; }

 private:
  GLFWwindow* before_;
  GLFWwindow* window_;
};

TEST_F(GlArgs, EnumStringsAreOredAtCommas) {
  EXPECT_EQ(Run("gl.Enable('DEPTH_TEST')"), "");
  EXPECT_EQ(Eval("gl.IsEnabled('DEPTH_TEST'), gl.IsEnabled(gl.DEPTH_TEST), gl.IsEnabled('BLEND')"),
            "true true false");
  EXPECT_EQ(Run("gl.PushAttrib('ENABLE_BIT,COLOR_BUFFER_BIT') gl.Disable('DEPTH_TEST') gl.PopAttrib()"), "");
  EXPECT_EQ(Eval("gl.IsEnabled('DEPTH_TEST')"), "true");
  // A string Lua reads as a number is that number.
  EXPECT_EQ(Run("gl.Disable('DEPTH_TEST') gl.Enable('2929')"), "");
  EXPECT_EQ(Eval("gl.IsEnabled('DEPTH_TEST')"), "true");
  EXPECT_EQ(Run("gl.MatrixMode(5889)"), "");
  EXPECT_EQ(Eval("gl.GetConst('MATRIX_MODE')"), "PROJECTION");
}

struct ErrorCase {
  std::string name;
  std::string code;
  std::string message;
};

class GlArgErrors : public GlScriptTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(GlArgErrors, RaiseTheirTextAndLeaveNothingHeld) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(Run(c.code), "script:1: " + c.message);
  EXPECT_FALSE(GlScratchInUse());
  EXPECT_EQ(HeldGlTemporaries(), 0u);
  EXPECT_EQ(lua_gettop(L), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlArgErrors,
    ::testing::Values(
        ErrorCase{"MissingNumber", "gl.LineWidth()", "incorrect argument to function 'gl.LineWidth'"},
        ErrorCase{"WrongKind", "gl.Enable({})", "incorrect argument to function 'gl.Enable'"},
        ErrorCase{"UnknownName", "gl.Clear('COLOR_BUFFER')",
                  "incorrect string argument to function 'gl.Clear'"},
        ErrorCase{"RawUnknownName", "gl.DrawPixelsRaw(1, 1, 'RGB', 'NOPE', nil)",
                  "incorrect enum argument to function 'gl.DrawPixelsRaw'"},
        ErrorCase{"RawNoPointer", "gl.DrawPixelsRaw(1, 1, 'RGB', 'FLOAT', 5)",
                  "incorrect argument to function 'gl.DrawPixelsRaw'"},
        ErrorCase{"TextureImageName", "gl.TexImage(0, 3, 'RGBX', {1, 2, 3})",
                  "incorrect enum argument to function 'gl.TexImage'"},
        ErrorCase{"VertexCount", "gl.Vertex(1)", "incorrect argument to function 'gl.Vertex'"},
        ErrorCase{"VertexEntry", "gl.Vertex({1, 'x'})", "incorrect argument to function 'gl.Vertex'"},
        ErrorCase{"ColorCount", "gl.Color(1, 2)", "incorrect argument to function 'gl.Color'"},
        ErrorCase{"MaskCharacter", "gl.StencilMask('012')",
                  "incorrect argument to function 'gl.StencilMask'"},
        ErrorCase{"ArrayEntry", "gl.DrawElements('POINTS', {0, 1, {}})",
                  "incorrect argument to function 'gl.DrawElements'"},
        ErrorCase{"RaggedRows", "gl.PolygonStipple({{1, 2, 3, 4}, {1, 2}})",
                  "incorrect argument to function 'gl.PolygonStipple'"},
        ErrorCase{"StippleSize", "gl.PolygonStipple({1, 2, 3})",
                  "incorrect argument to function 'gl.PolygonStipple'"},
        ErrorCase{"ReadPixelsFormat", "gl.ReadPixels(0, 0, 1, 1, 'DEPTH_TEST')",
                  "incorrect format argument to function 'gl.ReadPixels'"},
        ErrorCase{"GetTexImageFormat", "gl.GetTexImage('TEXTURE_2D', 0, 'DEPTH_TEST')",
                  "incorrect format argument to function 'gl.GetTexImage'"},
        ErrorCase{"ShortPixels", "gl.DrawPixels(2, 2, 'RGB', {1, 2, 3})",
                  "incorrect argument to function 'gl.DrawPixels'"},
        ErrorCase{"ImageNarrowerThanFormat", "gl.TexImage(0, 1, 'RGBA', {{1, 2, 3, 4}, {5, 6, 7, 8}})",
                  "incorrect argument to function 'gl.TexImage'"},
        ErrorCase{"PriorityCount", "gl.PrioritizeTextures({1, 2}, {1})",
                  "incorrect argument to function 'gl.PrioritizeTextures'"},
        ErrorCase{"ParameterKind", "gl.Light('LIGHT0', 'AMBIENT', 'ONE')",
                  "incorrect argument to function 'gl.Light'"},
        ErrorCase{"UniformNothing", "gl.Uniform(0)", "no parameters to function 'gl.Uniform'"},
        ErrorCase{"UniformNonNumber", "gl.Uniform(0, 1, 'x')", "nonnumber argument to function 'gl.Uniform'"},
        ErrorCase{
            "UniformFive", "gl.Uniform(0, 1, 2, 3, 4, 5)",
            "incorrect argument to function 'gl.Uniform' (if you pass matrix in table, it must be either "
            "3x3 or 4x4)"},
        ErrorCase{
            "UniformTableOfFive", "gl.Uniform(0, {1, 2, 3, 4, 5})",
            "incorrect argument to function 'gl.Uniform' (if you pass matrix in table, it must be either "
            "3x3 or 4x4)"},
        // OpenGL walks each name and each grid point inside one call the time limit cannot end.
        ErrorCase{"ListRange", "gl.GenLists(65537)", "incorrect argument to function 'gl.GenLists'"},
        ErrorCase{"NegativeListRange", "gl.GenLists(-1)", "incorrect argument to function 'gl.GenLists'"},
        ErrorCase{"DeletedRange", "gl.DeleteLists(1, 1e300)",
                  "incorrect argument to function 'gl.DeleteLists'"},
        ErrorCase{"TextureNames", "gl.GenTextures(65537)", "incorrect argument to function 'gl.GenTextures'"},
        ErrorCase{"MeshLine", "gl.EvalMesh('POINT', -2147483648, 2147483647)",
                  "incorrect argument to function 'gl.EvalMesh'"},
        ErrorCase{"MeshGrid", "gl.EvalMesh('FILL', 0, 1024, 0, 1023)",
                  "incorrect argument to function 'gl.EvalMesh'"},
        ErrorCase{"MeshGridOfFullRanges",
                  "gl.EvalMesh('FILL', -2147483648, 2147483647, -2147483648, 2147483647)",
                  "incorrect argument to function 'gl.EvalMesh'"}),
    luatest::CaseName());

// Meshes at their bound are recorded: drawn, each would pass a frame's drawing bound.
TEST_F(GlArgs, NameRangesAndMeshesUpToTheirBoundsAreTaken) {
  EXPECT_EQ(
      Run("local base = gl.GenLists(65536) assert(base > 0) gl.DeleteLists(base, 65536) "
          "local textures = gl.GenTextures(65536) assert(#textures == 65536) gl.DeleteTextures(textures) "
          "local list = gl.GenLists(1) gl.NewList(list, 'COMPILE') "
          "gl.MapGrid(1024, 0, 1, 1024, 0, 1) gl.EvalMesh('FILL', 0, 1023, 0, 1023) "
          "gl.EvalMesh('LINE', 5, 4, -2147483648, 2147483647) gl.EvalMesh('POINT', 1, 1048576) gl.EndList()"),
      "");
  EXPECT_EQ(Eval("gl.GetError()"), "NO_ERROR");
}

TEST_F(GlArgs, ClearTakesBothBitsOnlyWithoutSpaces) {
  auto depth_after = [&](const std::string& mask) {
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(1, 0, 0, 1);
    glClearDepth(0.25);
    EXPECT_EQ(Run("gl.Clear('" + mask + "')"), "");
    float depth = 0;
    glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(ReadPixels(3, 3, 1, 1)[0], 255) << mask;
    return depth;
  };
  EXPECT_NEAR(depth_after("COLOR_BUFFER_BIT,DEPTH_BUFFER_BIT"), 0.25f, 1e-3);
  EXPECT_NEAR(depth_after("COLOR_BUFFER_BIT, DEPTH_BUFFER_BIT"), 1.0f, 1e-3);
}

TEST_F(GlArgs, MaskStringsAreReadMostSignificantBitFirst) {
  EXPECT_EQ(Run("gl.LineStipple(2, '1010000000001111')"), "");
  EXPECT_EQ(Eval("gl.Get('LINE_STIPPLE_PATTERN'), gl.Get('LINE_STIPPLE_REPEAT')"), "1010000000001111 2");
  EXPECT_EQ(Run("gl.StencilMask('101')"), "");
  GLint mask = 0;
  glGetIntegerv(GL_STENCIL_WRITEMASK, &mask);
  EXPECT_EQ(mask, 5);
  EXPECT_EQ(Run("gl.StencilMask(6)"), "");
  EXPECT_EQ(Eval("gl.Get('STENCIL_WRITEMASK')"), "0000000000000110");
}

TEST_F(GlArgs, NumberListsComeAsArgumentsOrOneTable) {
  EXPECT_EQ(Run("gl.Color(0.5, 0.25, 1)"), "");
  EXPECT_EQ(Eval("gl.Get('CURRENT_COLOR')"), "0.5 0.25 1 1");
  EXPECT_EQ(Run("gl.Color({1, 0, 0.5, 0.75})"), "");
  EXPECT_EQ(Eval("gl.Get('CURRENT_COLOR')"), "1 0 0.5 0.75");
  EXPECT_EQ(Run("gl.TexCoord(0.5)"), "");
  EXPECT_EQ(Eval("gl.Get('CURRENT_TEXTURE_COORDS')"), "0.5 0 0 1");
  EXPECT_EQ(Run("gl.Normal({0, 1, 0})"), "");
  EXPECT_EQ(Eval("gl.Get('CURRENT_NORMAL')"), "0 1 0");
  EXPECT_EQ(Run("gl.LoadMatrix({2,0,0,0, 0,3,0,0, 0,0,4,0, 5,6,7,1})"), "");
  EXPECT_EQ(Eval("gl.Get('MODELVIEW_MATRIX')"), "2 0 0 0 0 3 0 0 0 0 4 0 5 6 7 1");
  EXPECT_EQ(Run("gl.Translate(1, 2, 3) gl.Scale(2, 2, 2)"), "");
  EXPECT_EQ(Eval("gl.Get('MODELVIEW_MATRIX')"), "4 0 0 0 0 6 0 0 0 0 8 0 7 12 19 1");
}

TEST_F(GlArgs, IntegersAreTruncatedTowardZeroAndHeldToTheirRange) {
  GLint dims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  EXPECT_EQ(Run("gl.Viewport(1.9, -2.9, 10.5, 1e12)"), "");
  EXPECT_EQ(Eval("gl.Get('VIEWPORT')"), "1 -2 10 " + std::to_string(dims[1]));
}

TEST_F(GlArgs, TwoDimensionalTablesAreReadRowByRow) {
  std::string rows = "{";
  for (int r = 0; r < 32; ++r) rows += "{" + std::to_string(r) + ", 255, 0, 170},";
  rows += "}";
  EXPECT_EQ(Run("gl.PolygonStipple(" + rows + ")"), "");
  EXPECT_EQ(Eval("#gl.GetPolygonStipple()"), "128");
  EXPECT_EQ(Eval("unpack(gl.GetPolygonStipple(), 1, 8)"), "0 255 0 170 1 255 0 170");
  // A flat table of the 128 bytes is the same pattern.
  EXPECT_EQ(Run("local t = {} for i = 1, 128 do t[i] = i - 1 end gl.PolygonStipple(t)"), "");
  EXPECT_EQ(Eval("unpack(gl.GetPolygonStipple(), 125, 128)"), "124 125 126 127");
}

// The raw calls move bytes between OpenGL and buffers of the binding's own type, which know their size.
TEST_F(GlArgs, RawCallsTakeOnlyTheBindingsBuffers) {
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(Run("b = gl.NewBuffer(16) gl.ReadPixelsRaw(0, 0, 1, 1, 'RGBA', 'FLOAT', b) "
                "gl.ClearColor(0, 0, 0, 1) gl.Clear('COLOR_BUFFER_BIT') gl.RasterPos(0, 0) "
                "gl.DrawPixelsRaw(1, 1, 'RGBA', 'FLOAT', b)"),
            "");
  EXPECT_EQ(ReadPixels(0, 0, 1, 1)[1], 0);
  EXPECT_EQ(ReadPixels(kWidth / 2, kHeight / 2, 1, 1)[1], 255);
  float pixel[4] = {-1, -1, -1, -1};
  lua_pushlightuserdata(L, pixel);
  lua_setglobal(L, "light");
  for (const char* other : {"light", "newproxy()", "{}", "'0123456789abcdef'"}) {
    EXPECT_EQ(Run(std::string("gl.ReadPixelsRaw(0, 0, 1, 1, 'RGBA', 'FLOAT', ") + other + ")"),
              "script:1: incorrect argument to function 'gl.ReadPixelsRaw'")
        << other;
  }
  EXPECT_FLOAT_EQ(pixel[0], -1);
  EXPECT_EQ(Run("gl.NewBuffer(-1)"), "script:1: incorrect argument to function 'gl.NewBuffer'");
  // Without a known size a transfer is refused: RG is not among the formats.
  EXPECT_EQ(Run("gl.ReadPixelsRaw(0, 0, 1, 1, 33319, 'FLOAT', gl.NewBuffer(64))"),
            "script:1: incorrect enum argument to function 'gl.ReadPixelsRaw'");
  EXPECT_EQ(Run("gl.ReadPixelsRaw(0, 0, 1, 1, 'RGBA', 'DEPTH_TEST', gl.NewBuffer(64))"),
            "script:1: incorrect enum argument to function 'gl.ReadPixelsRaw'");
}

struct RawCase {
  std::string name;
  std::string setup;
  std::string call;  // reads or writes the buffer b
  int bytes;         // what the call reaches from the buffer's start
};

class GlRawSizes : public GlScriptTest, public ::testing::WithParamInterface<RawCase> {};

// One byte short of the reach is refused with nothing moved; the reach itself is taken.
TEST_P(GlRawSizes, ReachComesFromSizeFormatTypeAndPixelStore) {
  const RawCase& c = GetParam();
  ASSERT_EQ(Run("textures = gl.GenTextures(2) gl.BindTexture('TEXTURE_2D', textures[1]) "
                "gl.TexImage(0, 3, 'RGB', {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}) " +
                c.setup),
            "");
  std::string fn = c.call.substr(3, c.call.find('(') - 3);
  EXPECT_EQ(Run("b = gl.NewBuffer(" + std::to_string(c.bytes - 1) + ") " + c.call),
            "script:1: incorrect argument to function 'gl." + fn + "'");
  EXPECT_EQ(Run("b = gl.NewBuffer(" + std::to_string(c.bytes) + ") " + c.call), "");
  EXPECT_EQ(Eval("gl.GetError()"), "NO_ERROR");
  Run("gl.DeleteTextures(textures)");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlRawSizes,
    ::testing::Values(
        // Rows of 6 bytes padded to the default alignment of 4.
        RawCase{"ReadAligned", "", "gl.ReadPixelsRaw(0, 0, 2, 2, 'RGB', 'UNSIGNED_BYTE', b)", 14},
        RawCase{"ReadSkipped",
                "gl.PixelStore('PACK_ALIGNMENT', 1) gl.PixelStore('PACK_ROW_LENGTH', 5) "
                "gl.PixelStore('PACK_SKIP_ROWS', 3) gl.PixelStore('PACK_SKIP_PIXELS', 2)",
                "gl.ReadPixelsRaw(0, 0, 2, 2, 'RGB', 'UNSIGNED_BYTE', b)", 72},
        RawCase{"ReadFloats", "", "gl.ReadPixelsRaw(0, 0, 512, 512, 'RGBA', 'FLOAT', b)", 512 * 512 * 16},
        RawCase{"DrawPacked", "", "gl.DrawPixelsRaw(3, 1, 'RGB', 33635, b)", 6},
        RawCase{"BitmapBits", "gl.PixelStore('UNPACK_ALIGNMENT', 1) gl.PixelStore('UNPACK_SKIP_PIXELS', 7)",
                "gl.BitmapRaw(10, 2, 0, 0, 0, 0, b)", 5},
        RawCase{"TexImage2DAligned", "gl.PixelStore('UNPACK_ALIGNMENT', 8)",
                "gl.TexImage2D('TEXTURE_2D', 0, 'RGB', 3, 2, 0, 'RGB', 'FLOAT', b)", 76},
        RawCase{"TexImage1D", "",
                "gl.TexImage1D('TEXTURE_1D', 0, 'LUMINANCE', 4, 0, 'LUMINANCE', 'UNSIGNED_BYTE', b)", 4},
        RawCase{"TexSubImage2DRowLength", "gl.PixelStore('UNPACK_ROW_LENGTH', 4)",
                "gl.TexSubImage2D('TEXTURE_2D', 0, 1, 0, 2, 2, 'RGB', 'UNSIGNED_BYTE', b)", 18},
        RawCase{"TexSubImage1D",
                "gl.BindTexture('TEXTURE_1D', textures[2]) gl.TexImage(0, 1, 'LUMINANCE', {1, 2, 3})",
                "gl.TexSubImage1D('TEXTURE_1D', 0, 1, 2, 'LUMINANCE', 'SHORT', b)", 4},
        // The level is 3 x 2: rows of 9 bytes padded to 12; skipped images count for any texture.
        RawCase{"GetTexImage", "", "gl.GetTexImageRaw('TEXTURE_2D', 0, 'RGB', 'UNSIGNED_BYTE', b)", 21},
        RawCase{"GetTexImageSkipped", "gl.PixelStore(32875, 1)",
                "gl.GetTexImageRaw('TEXTURE_2D', 0, 'RGB', 'UNSIGNED_BYTE', b)", 45}),
    luatest::CaseName());

// Every gl function called with random arguments of every kind: each call works or raises a Lua error,
// none reaches memory it should not (the sanitizers watch) and none keeps OpenGL busy for long. The seed
// is GoogleTest's, so a run with --gtest_shuffle --gtest_repeat=N tries N other sequences.
TEST_F(GlArgs, RandomCallsCrashNothing) {
  // Any state may change, the level the harness pushed to restore each test's start from popped with
  // it: the calls draw in a context of their own, gone with its window at the end.
  OwnContext own;
  ASSERT_TRUE(own.Made());
  // The game's states refuse memory beyond their limit: a table of two billion pixels is an error.
  lua_close(L);
  L = NewBudgetedState(256 << 20, 600);
  luaL_openlibs(L);
  OpenGlTable(L);
  lua_settop(L, 0);
  lua_pushinteger(L, ::testing::UnitTest::GetInstance()->random_seed());
  lua_setglobal(L, "seed");
  EXPECT_EQ(Run(R"(
    local names = {}
    for name, f in pairs(gl) do if type(f) == 'function' then names[#names + 1] = name end end
    table.sort(names)
    math.randomseed(seed)
    local words = {'POINTS', 'QUADS', 'TEXTURE_1D', 'TEXTURE_2D', 'RGB', 'RGBA', 'LUMINANCE', 'COLOR_INDEX',
                   'FLOAT', 'UNSIGNED_BYTE', 'BITMAP', 'PACK_ROW_LENGTH', 'PACK_SKIP_ROWS', 'UNPACK_ALIGNMENT',
                   'UNPACK_SKIP_PIXELS', 'VERTEX_ARRAY', 'COLOR_ARRAY', 'NORMAL_ARRAY', 'INDEX_ARRAY',
                   'TEXTURE_COORD_ARRAY', 'EDGE_FLAG_ARRAY', 'CLIENT_VERTEX_ARRAY_BIT', 'SELECT', 'FEEDBACK',
                   'RENDER', 'COMPILE', 'MAP1_VERTEX_3', 'MAP2_COLOR_4', 'COEFF', 'ORDER', 'MODELVIEW',
                   'LIGHT0', 'DIFFUSE', 'VIEWPORT', 'COLOR_BUFFER_BIT', '3D_COLOR', 'NOPE', 'POINT', 'LINE',
                   'FILL', 'COMPILE_AND_EXECUTE', 'MAP1_VERTEX_4', 'MAP2_VERTEX_3', 'AUTO_NORMAL',
                   'SECONDARY_COLOR_ARRAY', 'FOG_COORD_ARRAY', 'PACK_SKIP_IMAGES', 'UNPACK_ROW_LENGTH'}
    local function value()
      local r = math.random(12)
      if r == 1 then return math.random(-3, 8)
      elseif r == 2 then return math.random(0, 300)
      elseif r == 3 then return ({-2147483649, 2147483648, 1e300, -1e300, 0.5})[math.random(5)]
      elseif r == 4 then return words[math.random(#words)]
      elseif r == 5 then return gl[words[math.random(#words)]]
      elseif r == 6 then
        local t = {} for i = 1, math.random(0, 40) do t[i] = math.random(-3, 300) end return t
      elseif r == 7 then
        local t, n = {}, math.random(1, 4)
        for i = 1, math.random(0, 8) do t[i] = {} for j = 1, n do t[i][j] = math.random() end end
        return t
      elseif r == 8 then return gl.NewBuffer(math.random(0, 4096))
      elseif r == 9 then return nil
      elseif r == 10 then return 0 / 0
      elseif r == 11 then return math.random(2) == 1
      else return newproxy() end
    end
    for i = 1, 4000 do
      local args = {}
      for j = 1, 9 do args[j] = value() end
      pcall(gl[names[math.random(#names)]], unpack(args, 1, math.random(0, 9)))
    end
    pcall(gl.End)
    pcall(gl.EndList)
    pcall(gl.RenderMode, 'RENDER')
  )"),
            "");
  EXPECT_FALSE(GlScratchInUse());
  EXPECT_EQ(HeldGlTemporaries(), 0u);
  CloseBudgetedState(L);
  L = nullptr;
}

TEST_F(GlArgs, AnErrorWhileAnArrayIsHeldLeavesTheNextCallWorking) {
  // The first array takes the static buffer and the second the heap when the second fails.
  EXPECT_EQ(Run("gl.PrioritizeTextures({1, 2}, {0.5, 'x'})"),
            "script:1: incorrect argument to function 'gl.PrioritizeTextures'");
  EXPECT_FALSE(GlScratchInUse());
  EXPECT_EQ(HeldGlTemporaries(), 0u);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(Eval("gl.GetError()"), "NO_ERROR");
  EXPECT_EQ(Run("gl.Color(1, 1, 1) gl.Begin('POINTS') gl.Vertex(0, 0) gl.End()"), "");
  EXPECT_EQ(Eval("gl.GetError()"), "NO_ERROR");
  EXPECT_EQ(Run("local t = gl.GenTextures(2) gl.PrioritizeTextures(t, {0.5, 1}) gl.DeleteTextures(t)"), "");
  EXPECT_FALSE(GlScratchInUse());
}

}  // namespace glargs_test

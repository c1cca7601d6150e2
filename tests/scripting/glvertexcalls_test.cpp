// Drawing from Lua with immediate mode, display lists and evaluators, checked in the pixels.
#include <gtest/gtest.h>

#include <string>

#include "scripting/limits/timeandmemory.h"
#include "tests/scripting/gl_fixture.h"

namespace {

using gltest::GlScriptTest;

class GlVertexCalls : public GlScriptTest {
 protected:
  // RGB of one pixel as "r g b".
  std::string Pixel(int x, int y) {
    std::vector<uint8_t> p = ReadPixels(x, y, 1, 1);
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
  }

  // The left half of the window red, the right half untouched.
  static constexpr const char* kLeftHalf =
      "gl.ClearColor(0, 0, 0, 1) gl.Clear('COLOR_BUFFER_BIT,DEPTH_BUFFER_BIT') "
      "gl.MatrixMode('PROJECTION') gl.LoadIdentity() gl.Ortho(0, 2, 0, 2, -1, 1) "
      "gl.MatrixMode('MODELVIEW') gl.LoadIdentity() ";
};

TEST_F(GlVertexCalls, BeginVertexEndFillsTheQuad) {
  // Vertices are given as two or three numbers or as a table of two or four. The quad spans x from
  // 0 to 1 of a projection 2 units wide, hence the left half.
  EXPECT_EQ(Run(std::string(kLeftHalf) +
                "gl.Color(1, 0, 0) gl.Begin('QUADS') gl.Vertex(0, 0) gl.Vertex({1, 0}) gl.Vertex(1, 2, 0) "
                "gl.Vertex({0, 2, 0, 1}) gl.End()"),
            "");
  EXPECT_EQ(Pixel(10, 10), "255 0 0");
  EXPECT_EQ(Pixel(50, 10), "0 0 0");
}

TEST_F(GlVertexCalls, RectTakesNumbersOrTwoCorners) {
  // The corner tables cover the lower right quarter and the four numbers the upper left one, so
  // the lower left keeps the clear colour.
  EXPECT_EQ(Run(std::string(kLeftHalf) +
                "gl.Color(0, 1, 0) gl.Rect({1, 0}, {2, 1}) gl.Color(0, 0, 1) gl.Rect(0, 1, 1, 2)"),
            "");
  EXPECT_EQ(Pixel(50, 10), "0 255 0");
  EXPECT_EQ(Pixel(10, 50), "0 0 255");
  EXPECT_EQ(Pixel(10, 10), "0 0 0");
}

TEST_F(GlVertexCalls, DepthTestKeepsTheNearerQuad) {
  EXPECT_EQ(Run(std::string(kLeftHalf) +
                "gl.Enable('DEPTH_TEST') gl.DepthFunc('LESS') "
                "gl.Color(1, 0, 0) gl.Begin('QUADS') gl.Vertex(0, 0, 0.5) gl.Vertex(2, 0, 0.5) gl.Vertex(2, "
                "2, 0.5) "
                "gl.Vertex(0, 2, 0.5) gl.End() "
                "gl.Color(0, 0, 1) gl.Begin('QUADS') gl.Vertex(0, 0, -0.5) gl.Vertex(1, 0, -0.5) "
                "gl.Vertex(1, 2, -0.5) gl.Vertex(0, 2, -0.5) gl.End()"),
            "");
  // glOrtho maps z = 0.5 (in front, -near) to depth 0.25 and z = -0.5 to 0.75.
  EXPECT_EQ(Pixel(10, 10), "255 0 0");
  // Only the first quad covers the right half. On the left the second quad, drawn later, fails
  // LESS because 0.75 is not below 0.25.
  EXPECT_EQ(Pixel(50, 10), "255 0 0");
  // Rounding to hundredths hides the limited precision of the depth buffer.
  EXPECT_EQ(Eval("math.floor(gl.ReadPixels(50, 10, 1, 1, 'DEPTH_COMPONENT')[1] * 100 + 0.5)"), "25");
}

TEST_F(GlVertexCalls, DisplayListsReplayTheirCalls) {
  // COMPILE records without drawing. The translation made afterwards moves the replayed square
  // from 0..1 to 1..2 on both axes, so a black pixel at (10, 10) shows that recording drew
  // nothing.
  EXPECT_EQ(
      Run(std::string(kLeftHalf) +
          "local list = gl.GenLists(1) gl.NewList(list, 'COMPILE') gl.Color(1, 1, 0) gl.Rect(0, 0, 1, 1) "
          "gl.EndList() gl.Translate(1, 1, 0) gl.CallList(list) gl.CallLists({list}) "
          "assert(gl.IsList(list)) gl.DeleteLists(list, 1)"),
      "");
  EXPECT_EQ(Pixel(50, 50), "255 255 0");
  EXPECT_EQ(Pixel(10, 10), "0 0 0");
}

TEST_F(GlVertexCalls, EvaluatorsDrawTheirCurve) {
  // Two control points give a curve of order 2, a straight line from x = 0.5 to 1.5 at y = 0.125.
  // With 64 pixels for 2 units, its middle (1, 0.125) falls on pixel (32, 4), and the width of 3
  // covers that row.
  EXPECT_EQ(
      Run(std::string(kLeftHalf) +
          "gl.Map('MAP1_VERTEX_3', 0, 1, {{0.5, 0.125, 0}, {1.5, 0.125, 0}}) gl.Enable('MAP1_VERTEX_3') "
          "gl.LineWidth(3) gl.Color(1, 1, 1) gl.MapGrid(8, 0, 1) gl.EvalMesh('LINE', 0, 8)"),
      "");
  EXPECT_EQ(Pixel(32, 4), "255 255 255");
  EXPECT_EQ(Eval("unpack(gl.GetMap('MAP1_VERTEX_3', 'COEFF'))"), "0.5 0.125 0 1.5 0.125 0");
  EXPECT_EQ(Eval("gl.GetMap('MAP1_VERTEX_3', 'ORDER')[1]"), "2");
  // MAP1_VERTEX_3 needs three coordinates a point; points of two must raise a Lua error, whose
  // text Run returns.
  EXPECT_EQ(Run("gl.Map('MAP1_VERTEX_3', 0, 1, {{0, 0}, {1, 1}})"),
            "script:1: incorrect argument to function 'gl.Map'");
}

TEST_F(GlVertexCalls, ReadPixelsReturnsComponentsPerFormat) {
  EXPECT_EQ(Run("gl.ClearColor(0.5, 0.25, 1, 0.75) gl.Clear('COLOR_BUFFER_BIT')"), "");
  // Six pixels times 4, 3, 2, 1 and 4 components give the expected lengths.
  EXPECT_EQ(Eval("#gl.ReadPixels(0, 0, 2, 3, 'RGBA'), #gl.ReadPixels(0, 0, 2, 3, 'RGB'), "
                 "#gl.ReadPixels(0, 0, 2, 3, 'LUMINANCE_ALPHA'), #gl.ReadPixels(0, 0, 2, 3, 'BLUE'), "
                 "#gl.ReadPixels(0, 0, 2, 3, 'BGRA_EXT')"),
            "24 18 12 6 24");
  // In BGR order the first value is blue, 1 * 4 = 4, and the third is red, 0.5 * 4 = 2; rounding
  // absorbs the 8-bit error of 0.5.
  EXPECT_EQ(Eval("(function() local p = gl.ReadPixels(0, 0, 1, 1, 'BGR_EXT') "
                 "return math.floor(p[1] * 4 + 0.5), math.floor(p[3] * 4 + 0.5) end)()"),
            "4 2");
  // Script pack settings do not stretch the rows beyond the table.
  EXPECT_EQ(Run("gl.PixelStore('PACK_ROW_LENGTH', 64) gl.PixelStore('PACK_SKIP_ROWS', 10)"), "");
  // Three by three pixels of three components are 27 values, with no room for the 64-pixel rows or
  // the skipped ones. The script's own setting must still read 64 afterwards.
  EXPECT_EQ(Eval("#gl.ReadPixels(0, 0, 3, 3, 'RGB')"), "27");
  EXPECT_EQ(Eval("gl.Get('PACK_ROW_LENGTH')"), "64");
}

TEST_F(GlVertexCalls, DrawPixelsAndBitmapReachTheWindow) {
  // OpenGL stores the current colour with the raster position, so RasterPos is called again after
  // Color to make the bitmap green. Its two rows of eight set bits start at pixel (32, 32), which
  // makes (39, 33) their far corner.
  EXPECT_EQ(
      Run(std::string(kLeftHalf) +
          "gl.RasterPos(0, 0) gl.DrawPixels(2, 1, 'RGB', {1, 0, 1, 1, 0, 1}) "
          "gl.RasterPos(1, 1) gl.Color(0, 1, 0) gl.RasterPos(1, 1) gl.Bitmap(0, 0, 0, 0, {{255}, {255}})"),
      "");
  EXPECT_EQ(Pixel(1, 0), "255 0 255");
  EXPECT_EQ(Pixel(2, 0), "0 0 0");
  EXPECT_EQ(Pixel(39, 33), "0 255 0");
}

// In a state whose memory is full, a NewList of a name that is no list yet is refused before OpenGL
// starts recording: no list is left recording (nor made at the end of the call).
TEST_F(GlVertexCalls, ANewListRefusedForMemoryRecordsNothing) {
  // The fixture's state is replaced by one with a memory budget, so the libraries and the gl table
  // have to be set up again before scripts can run.
  lua_close(L);
  L = NewBudgetedState(4 << 20, 600);
  luaL_openlibs(L);
  OpenGlTable(L);
  lua_settop(L, 0);
  // With the collector stopped, GenLists is repeated until it raises an error, leaving the state
  // full for NewList. The result goes into a global because the Eval below runs as a separate
  // chunk.
  EXPECT_EQ(Run("collectgarbage('stop') while pcall(gl.GenLists, 1) do end "
                "refused = not pcall(gl.NewList, 4000000, 'COMPILE')"),
            "");
  // GL_LIST_INDEX is 0 while no list is being recorded; starting from -1 shows that the query
  // really wrote the value.
  GLint recording = -1;
  glGetIntegerv(GL_LIST_INDEX, &recording);
  EXPECT_EQ(recording, 0);
  EXPECT_EQ(Eval("refused"), "true");
  CloseBudgetedState(L);
  // The state is already closed, so L must not keep pointing to it during tear-down.
  L = nullptr;
}

}  // namespace

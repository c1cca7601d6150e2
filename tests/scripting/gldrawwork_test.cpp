// The price of each kind of draw in the 64 x 64 window, the frame's account of it, and what a refused
// call leaves undrawn.
#include "scripting/gl/gldrawwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scripting/limits/timeandmemory.h"
#include "tests/scripting/gl_fixture.h"
#include "tests/scripting/lua_fixture.h"

namespace {

using gltest::GlScriptTest;

// The whole window widened by the reach of a filled primitive (2 pixels on each side), priced.
constexpr double kWholeView = 68 * 68 * kCoveredPixelPrice;

struct PriceCase {
  const char* name;
  const char* code;
  double pixels;  // priced: a vertex is kPixelsPerUnit, a pixel covered kCoveredPixelPrice
};

class GlDrawWorkPrice : public GlScriptTest, public testing::WithParamInterface<PriceCase> {};

TEST_P(GlDrawWorkPrice, ChargesWhatTheCallMayDraw) {
  const PriceCase& c = GetParam();
  const double left = GlDrawWorkLeft();
  ASSERT_EQ(Run(c.code), "");
  EXPECT_EQ(left - GlDrawWorkLeft(), std::ceil(c.pixels / kPixelsPerUnit));
}

constexpr double kVertexPixels = kPixelsPerUnit;
constexpr double kCover = kCoveredPixelPrice;

INSTANTIATE_TEST_SUITE_P(
    Draws, GlDrawWorkPrice,
    testing::Values(
        PriceCase{"FullViewRect", "gl.Rect(-1, -1, 1, 1)", 4 * kVertexPixels + kWholeView},
        // The quarter's box [0, 32] widened by 2.
        PriceCase{"QuarterRect", "gl.Rect(-1, -1, 0, 0)", 4 * kVertexPixels + kCover * 36 * 36},
        PriceCase{"RectOutsideTheView", "gl.Rect(5, 5, 6, 6)", 4 * kVertexPixels},
        PriceCase{"RectMovedByTheMatrices",
                  "gl.Translate(-1, -1, 0) gl.Scale(0.5, 0.5, 1) gl.Rect(0, 0, 2, 2)",
                  4 * kVertexPixels + kCover * 36 * 36},
        PriceCase{"RectInAViewport", "gl.Viewport(8, 8, 16, 16) gl.Rect(-4, -4, 4, 4)",
                  4 * kVertexPixels + kCover * 20 * 20},
        PriceCase{"Triangle",
                  "gl.Begin('TRIANGLES') gl.Vertex(-1, -1) gl.Vertex(1, -1) gl.Vertex(-1, 1) gl.End()",
                  3 * kVertexPixels + kWholeView},
        // Each point its reach of 2: a box of 4 x 4.
        PriceCase{"Points", "gl.Begin('POINTS') for i = 1, 10 do gl.Vertex(0, 0) end gl.End()",
                  10 * (kVertexPixels + kCover * 16)},
        PriceCase{"LargePoint", "gl.PointSize(10) gl.Begin('POINTS') gl.Vertex(0, 0) gl.End()",
                  kVertexPixels + kCover * 12 * 12},
        PriceCase{"LineAcross", "gl.Begin('LINES') gl.Vertex(-1, -1) gl.Vertex(1, 1) gl.End()",
                  2 * kVertexPixels + kWholeView},
        PriceCase{"ShortLine", "gl.Begin('LINES') gl.Vertex(0, 0) gl.Vertex(0.25, 0) gl.End()",
                  2 * kVertexPixels + kCover * 12 * 4},
        // Its two segments and the closing line as it stands at End, from the corner back to the start.
        PriceCase{"LineLoop",
                  "gl.Begin('LINE_LOOP') gl.Vertex(0, 0) gl.Vertex(1, 0) gl.Vertex(1, 1) gl.End()",
                  3 * kVertexPixels + (2 * (36 * 4) + 36 * 36) * kCover},
        PriceCase{
            "PolygonGrowing",
            "gl.Begin('POLYGON') gl.Vertex(0, 0) gl.Vertex(1, 0) gl.Vertex(1, 1) gl.Vertex(0, 1) gl.End()",
            4 * kVertexPixels + kCover * 36 * 36},
        PriceCase{"QuadStrip",
                  "gl.Begin('QUAD_STRIP') gl.Vertex(0, 0) gl.Vertex(0, 1) gl.Vertex(1, 0) gl.Vertex(1, 1) "
                  "gl.Vertex(-1, 0) gl.Vertex(-1, 1) gl.End()",
                  6 * kVertexPixels + (36 * 36 + 68 * 36) * kCover},
        // Behind the eye a vertex may take its primitive anywhere in the view.
        PriceCase{
            "BehindTheEye",
            "gl.MatrixMode('PROJECTION') gl.Frustum(-1, 1, -1, 1, 1, 10) gl.MatrixMode('MODELVIEW') "
            "gl.Begin('TRIANGLES') gl.Vertex(0, 0, -2) gl.Vertex(0.1, 0, -2) gl.Vertex(0, 0.1, 2) gl.End()",
            3 * kVertexPixels + kWholeView},
        // And the evaluation at the most a point of a curve takes: every curve map of order 30.
        PriceCase{"EvaluatedVertex", "gl.Begin('LINES') gl.Vertex(0, 0) gl.EvalCoord(0.5) gl.End()",
                  2 * kVertexPixels + kWholeView + (16 + 9 * 30) / kEvalTermsPerPixel},
        PriceCase{"ArrayTriangles",
                  "gl.VertexPointer({-1, -1, 0, -1, -1, 0, 2, 2, 3, 2, 2, 3}, 2) "
                  "gl.EnableClientState('VERTEX_ARRAY') "
                  "gl.DrawArrays('TRIANGLES', 0, 6)",
                  6 * kVertexPixels + kCover * 36 * 36},
        PriceCase{"ArrayStrip",
                  "gl.VertexPointer({-1, -1, 0, -1, -1, 0, 0, 0}, 2) gl.EnableClientState('VERTEX_ARRAY') "
                  "gl.DrawElements('TRIANGLE_STRIP', {0, 1, 2, 3})",
                  4 * kVertexPixels + kCover * 2 * 36 * 36},
        PriceCase{"Clear", "gl.Clear('COLOR_BUFFER_BIT')", kCover * 64 * 64},
        PriceCase{"ScissoredClear",
                  "gl.Enable('SCISSOR_TEST') gl.Scissor(0, 0, 8, 4) gl.Clear('COLOR_BUFFER_BIT')",
                  kCover * 8 * 4},
        PriceCase{"ZoomedPixels",
                  "local p = {} for i = 1, 8 * 8 * 3 do p[i] = 1 end gl.PixelZoom(2, 3) gl.RasterPos(0, 0) "
                  "gl.DrawPixels(8, 8, 'RGB', p)",
                  8 * 8 * (kTransferPixelPrice + kCover * 2 * 3)},
        PriceCase{"Bitmap", "gl.RasterPos(0, 0) gl.Bitmap(0, 0, 0, 0, {{255, 255}, {255, 255}})",
                  16 * 2 * (kTransferPixelPrice + kCover)},
        // Texture images: each texel converted, and each of the level when the texture generates its
        // mipmaps (33169); a proxy does no work.
        PriceCase{"TexImage",
                  "gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', 64, 32, 0, 'RGBA', 'FLOAT', "
                  "gl.NewBuffer(64 * 32 * 16))",
                  64 * 32 * kTexelPrice},
        PriceCase{"MipmappedTexImage",
                  "gl.TexParameter('TEXTURE_2D', 33169, 1) gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', 64, 32, 0, "
                  "'RGBA', 'FLOAT', gl.NewBuffer(64 * 32 * 16)) gl.TexParameter('TEXTURE_2D', 33169, 0)",
                  64 * 32 * (kTexelPrice + kMipmapTexelPrice)},
        // Bytes kept as they are given cost little; a pixel transfer operation converts them.
        PriceCase{"CopiedTexImage",
                  "gl.TexImage2D('TEXTURE_2D', 0, 'LUMINANCE8_ALPHA8', 64, 32, 0, 'LUMINANCE_ALPHA', "
                  "'UNSIGNED_BYTE', gl.NewBuffer(64 * 32 * 2))",
                  64 * 32 * 2 * kCopiedTexelBytePrice},
        PriceCase{"ScaledTexImage",
                  "gl.PixelTransfer('RED_SCALE', 2) gl.TexImage2D('TEXTURE_2D', 0, 4, 64, 32, 0, 'RGBA', "
                  "'UNSIGNED_BYTE', gl.NewBuffer(64 * 32 * 4)) gl.PixelTransfer('RED_SCALE', 1)",
                  64 * 32 * kTexelPrice},
        PriceCase{"ProxyTexImage",
                  "gl.TexImage2D('PROXY_TEXTURE_2D', 0, 'RGBA', 64, 32, 0, 'RGBA', 'FLOAT', gl.NewBuffer(64 "
                  "* 32 * 16))",
                  0},
        PriceCase{"PartOfAMipmappedLevel",
                  "local b = gl.NewBuffer(64 * 32 * 16) gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', 64, 32, 0, "
                  "'RGBA', 'FLOAT', b) gl.TexParameter('TEXTURE_2D', 33169, 1) "
                  "gl.TexSubImage2D('TEXTURE_2D', 0, 0, 0, 8, 4, 'RGBA', 'FLOAT', b) "
                  "gl.TexParameter('TEXTURE_2D', 33169, 0)",
                  64 * 32 * kTexelPrice + 8 * 4 * kTexelPrice + 64 * 32 * kMipmapTexelPrice},
        PriceCase{"CopyTexImage", "gl.CopyTexImage(0, 'RGBA', 0, 0, 16, 8)", 16 * 8 * kTexelPrice},
        // Pixels read back.
        PriceCase{"ReadPixels", "gl.ReadPixels(0, 0, 16, 8, 'RGBA')", 16 * 8 * kReadPixelPrice},
        PriceCase{"ReadPixelsRaw",
                  "gl.ReadPixelsRaw(0, 0, 16, 8, 'RGBA', 'FLOAT', gl.NewBuffer(16 * 8 * 16))",
                  16 * 8 * kReadPixelPrice},
        PriceCase{
            "GetTexImage",
            "gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', 16, 8, 0, 'RGBA', 'FLOAT', gl.NewBuffer(16 * 8 * 16)) "
            "gl.GetTexImage('TEXTURE_2D', 0, 'RGBA')",
            16 * 8 * kTexelPrice + 16 * 8 * kReadPixelPrice},
        // The list's calls (its EndList too), the Rects' vertices, and each Rect where it lands: the box
        // [32, 36] widened by 2.
        PriceCase{"ListReplay",
                  "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') for i = 1, 10 do "
                  "gl.Rect(0, 0, 0.125, 0.125) end gl.EndList() gl.CallList(l)",
                  (10 * 5 + 1) * kVertexPixels + kCover * 10 * 8 * 8},
        // Replayed under the matrices and viewport of the call, and those the list sets in order.
        PriceCase{
            "ListMovedOutOfTheView",
            "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Rect(0, 0, 0.125, 0.125) gl.EndList() "
            "gl.Translate(2, 2, 0) gl.CallList(l)",
            6 * kVertexPixels},
        PriceCase{
            "ListScaledBeforeTheCall",
            "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Rect(0, 0, 0.125, 0.125) gl.EndList() "
            "gl.Scale(8, 8, 1) gl.CallList(l)",
            6 * kVertexPixels + kCover * 36 * 36},
        PriceCase{"ListInAPixelProjection",
                  "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Rect(0, 0, 4, 4) gl.EndList() "
                  "gl.MatrixMode('PROJECTION') gl.Ortho(0, 64, 0, 64, -1, 1) gl.MatrixMode('MODELVIEW') "
                  "gl.CallList(l)",
                  6 * kVertexPixels + kCover * 8 * 8},
        PriceCase{
            "ListCalledUnderTwoMatrices",
            "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Rect(0, 0, 0.125, 0.125) gl.EndList() "
            "gl.CallList(l) gl.Translate(-0.5, -0.5, 0) gl.CallList(l)",
            2 * 6 * kVertexPixels + kCover * 2 * 8 * 8},
        PriceCase{"ListTranslating",
                  "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Translate(0.5, 0.5, 0) "
                  "gl.Rect(0, 0, 0.125, 0.125) gl.EndList() gl.CallList(l)",
                  7 * kVertexPixels + kCover * 8 * 8},
        PriceCase{"ListPushingAndPoppingAMatrix",
                  "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.PushMatrix() gl.Scale(8, 8, 1) "
                  "gl.Rect(0, 0, 0.125, 0.125) gl.PopMatrix() gl.Rect(0, 0, 0.125, 0.125) gl.EndList() "
                  "gl.CallList(l)",
                  14 * kVertexPixels + (36 * 36 + 8 * 8) * kCover},
        PriceCase{
            "ListSettingItsProjection",
            "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.MatrixMode('PROJECTION') "
            "gl.LoadIdentity() gl.Ortho(0, 64, 0, 64, -1, 1) gl.MatrixMode('MODELVIEW') "
            "gl.Rect(0, 0, 4, 4) gl.EndList() "
            "gl.MatrixMode('PROJECTION') gl.Scale(100, 100, 1) gl.MatrixMode('MODELVIEW') gl.CallList(l)",
            10 * kVertexPixels + kCover * 8 * 8},
        PriceCase{"NestedListUnderTheCallersMatrix",
                  "local inner, outer = gl.GenLists(1), gl.GenLists(1) gl.NewList(inner, 'COMPILE') "
                  "gl.Rect(0, 0, 0.125, 0.125) gl.EndList() gl.NewList(outer, 'COMPILE') "
                  "gl.Translate(-0.5, -0.5, 0) gl.CallList(inner) gl.EndList() gl.CallList(outer)",
                  (6 + 3) * kVertexPixels + kCover * 8 * 8},
        // The triangle the caller's Begin makes with the vertex of the list it calls.
        PriceCase{"BeginAcrossLists",
                  "local inner, outer = gl.GenLists(1), gl.GenLists(1) gl.NewList(inner, 'COMPILE') "
                  "gl.Vertex(0, 0.125) gl.EndList() gl.NewList(outer, 'COMPILE') gl.Begin('TRIANGLES') "
                  "gl.Vertex(0, 0) gl.Vertex(0.125, 0) gl.CallList(inner) gl.End() gl.EndList() "
                  "gl.CallList(outer)",
                  (2 + 6) * kVertexPixels + kCover * 8 * 8},
        PriceCase{"ListOfALargePoint",
                  "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.PointSize(10) gl.Begin('POINTS') "
                  "gl.Vertex(0, 0) gl.End() gl.EndList() gl.CallList(l)",
                  5 * kVertexPixels + kCover * 12 * 12},
        PriceCase{"ListWithAViewport",
                  "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Viewport(0, 0, 100, 200) "
                  "gl.Rect(0, 0, 0.125, 0.125) gl.EndList() gl.CallList(l)",
                  7 * kVertexPixels + ((50 + 6.25 + 2 - 48) * (100 + 12.5 + 2 - 98)) * kCover},
        PriceCase{"ListPushingAndPoppingAViewport",
                  "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.PushAttrib('VIEWPORT_BIT') "
                  "gl.Viewport(0, 0, 16, 16) gl.Rect(-1, -1, 1, 1) gl.PopAttrib() gl.Rect(-1, -1, 1, 1) "
                  "gl.EndList() gl.CallList(l)",
                  14 * kVertexPixels + 20 * 20 * kCover + kWholeView},
        // Where their places are not known, each primitive may cover the whole view: behind the eye, a
        // vertex outside any Begin.
        PriceCase{
            "ListBehindTheEye",
            "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Begin('TRIANGLES') gl.Vertex(0, 0, -2) "
            "gl.Vertex(0.1, 0, -2) gl.Vertex(0, 0.1, 2) gl.End() gl.EndList() "
            "gl.MatrixMode('PROJECTION') gl.Frustum(-1, 1, -1, 1, 1, 10) gl.MatrixMode('MODELVIEW') "
            "gl.CallList(l)",
            6 * kVertexPixels + kWholeView},
        PriceCase{"ListOfVerticesOutsideABegin",
                  "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Vertex(0, 0) gl.Vertex(0.5, 0.5) "
                  "gl.EndList() gl.CallList(l)",
                  3 * kVertexPixels + 2 * kWholeView},
        PriceCase{
            "ListOfAClear",
            "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Clear('COLOR_BUFFER_BIT') gl.EndList() "
            "gl.CallList(l)",
            2 * kVertexPixels + kCover * 64 * 64},
        // Compiled and executed: drawn now, and priced again when replayed.
        PriceCase{"ListCompiledAndExecuted",
                  "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE_AND_EXECUTE') gl.Rect(-1, -1, 0, 0) "
                  "gl.EndList() "
                  "gl.CallList(l)",
                  4 * kVertexPixels + kCover * 36 * 36 + 6 * kVertexPixels + kCover * 36 * 36},
        PriceCase{"Recorded",
                  "local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Rect(-1, -1, 1, 1) gl.EndList()", 0}),
    luatest::CaseName());

// A drawing replayed from a list, from a starting state, and the same drawing made in immediate mode
// from it (which leaves that state as it found it).
struct ReplayCase {
  const char* name;
  const char* setup;
  const char* drawing;
  int64_t calls;  // the drawing's calls other than Vertex, which the list charges a unit each, with EndList
};

class GlListReplayPrice : public GlScriptTest, public testing::WithParamInterface<ReplayCase> {
 protected:
  // Units the code's drawing takes from a new frame.
  double Units(const std::string& code) {
    BeginScriptFrame();
    EXPECT_EQ(Run(code), "");
    return kMaxFrameDrawWork - GlDrawWorkLeft();
  }
};

// Primitives replayed from a list are priced where OpenGL draws them, as immediate mode prices them from
// OpenGL's own matrices: no more, and never less, with a unit for each call the list replays.
TEST_P(GlListReplayPrice, ChargesWhatImmediateModeCharges) {
  const ReplayCase& c = GetParam();
  ASSERT_EQ(Run(c.setup), "");
  ASSERT_EQ(Run(std::string("l = gl.GenLists(1) gl.NewList(l, 'COMPILE') ") + c.drawing + " gl.EndList()"),
            "");
  const double immediate = Units(c.drawing);
  EXPECT_EQ(Units("gl.CallList(l)"), immediate + c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Replays, GlListReplayPrice,
    testing::Values(
        ReplayCase{"Rects", "",
                   "for i = 1, 20 do gl.Rect(i / 20 - 1, i / 40, i / 20 - 0.9, i / 40 + 0.3) end", 21},
        ReplayCase{"TrianglesInPerspective",
                   "gl.MatrixMode('PROJECTION') gl.Frustum(-1, 1, -1, 1, 1, 10) gl.MatrixMode('MODELVIEW') "
                   "gl.Translate(0.2, 0, -3)",
                   "gl.Begin('TRIANGLES') for i = 0, 9 do gl.Vertex(i / 5 - 1, 0, i / 4) gl.Vertex(i / 5 - "
                   "0.7, 0.3, "
                   "-i) gl.Vertex(i / 5 - 1, 0.6, 1) end gl.End()",
                   3},
        ReplayCase{"WideLines", "gl.LineWidth(5) gl.Rotate(30, 0, 0, 1)",
                   "gl.Begin('LINES') for i = 0, 9 do gl.Vertex(i / 10, 0) gl.Vertex(i / 10 + 0.05, 0.5) end "
                   "gl.End()",
                   3},
        ReplayCase{"PointsScaled", "gl.Scale(0.5, 0.25, 1) gl.PointSize(3)",
                   "gl.Begin('POINTS') for i = 0, 9 do gl.Vertex(i / 3 - 1.5, i / 4) end gl.End()", 3},
        ReplayCase{"QuadsInAPixelProjection",
                   "gl.MatrixMode('PROJECTION') gl.Ortho(0, 64, 0, 64, -1, 1) gl.MatrixMode('MODELVIEW')",
                   "gl.Begin('QUADS') for i = 0, 9 do gl.Vertex(i * 7, 2) gl.Vertex(i * 7 + 3, 2) "
                   "gl.Vertex(i * 7 + 3, 9) gl.Vertex(i * 7, 9) end gl.End()",
                   3},
        ReplayCase{"LoopAndPolygon", "gl.Translate(-0.5, 0.25, 0)",
                   "gl.Begin('LINE_LOOP') gl.Vertex(0, 0) gl.Vertex(0.5, 0) gl.Vertex(0.25, 0.5) gl.End() "
                   "gl.Begin('POLYGON') gl.Vertex(0, 0) gl.Vertex(0.5, -0.25) gl.Vertex(1, 0) gl.Vertex(0.5, "
                   "0.75) gl.End()",
                   5},
        ReplayCase{"ArrayDraw",
                   "gl.VertexPointer({-1, -1, 0, -1, -1, 0, 0.5, 0.5, 0.75, 0.5, 0.5, 0.75}, 2) "
                   "gl.EnableClientState('VERTEX_ARRAY')",
                   "gl.DrawArrays('TRIANGLES', 0, 6)", 2},
        ReplayCase{"PushedMatrices", "gl.Scale(0.5, 0.5, 1)",
                   "for i = 0, 3 do gl.PushMatrix() gl.Translate(i / 4, 0.5, 0) gl.Scale(2, 0.5, 1) "
                   "gl.Rect(0, 0, 0.25, 0.25) gl.PopMatrix() end",
                   5 * 4 + 1},
        ReplayCase{"PushedViewport", "gl.Translate(0.25, 0, 0)",
                   "gl.PushAttrib('VIEWPORT_BIT') gl.Viewport(8, 8, 32, 16) gl.Rect(-1, -1, 0.5, 0.5) "
                   "gl.PopAttrib() gl.Rect(0, 0, 0.5, 0.5)",
                   6},
        // Where floats and the calls' doubles part: OpenGL draws the Rect over the view (its matrix
        // cancels to none in floats), and the walk does not know where.
        ReplayCase{
            "MatrixCancellingInFloats", "",
            "gl.PushMatrix() gl.LoadMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e20 + 4e12, 0, 0, 1}) "
            "gl.Translate(-1e20, 0, 0) gl.Rect(-1, -1, 1, 1) gl.PopMatrix()",
            6},
        ReplayCase{"OrthoFloatsRefuse", "",
                   "gl.PushMatrix() gl.Ortho(1e8, 1e8 + 1, 1e8, 1e8 + 1, -1, 1) gl.Rect(-1, -1, 1, 1) "
                   "gl.PopMatrix()",
                   5},
        ReplayCase{"MatrixModeRefused", "",
                   "gl.MatrixMode(4660) gl.PushMatrix() gl.Scale(4, 4, 1) gl.Rect(-0.25, -0.25, 0.25, 0.25) "
                   "gl.PopMatrix() gl.MatrixMode('MODELVIEW')",
                   7}),
    luatest::CaseName());

class GlDrawWork : public GlScriptTest {};

// An honest level: a list of a hundred small quads (7.5 x 4.2 pixels) over a view of 1920 x 1080, replayed
// ten times a frame, is priced by their area: each its box widened by 2, besides the list's 403 calls.
TEST_F(GlDrawWork, SmallQuadsFromAListArePricedByTheirArea) {
  ASSERT_EQ(Run("gl.Viewport(0, 0, 1920, 1080) l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Begin('QUADS') "
                "for i = 0, 99 do local x, y = (i % 10) / 5 - 1, math.floor(i / 10) / 5 - 1 "
                "gl.Vertex(x, y) gl.Vertex(x + 1 / 128, y) gl.Vertex(x + 1 / 128, y + 1 / 128) "
                "gl.Vertex(x, y + 1 / 128) end gl.End() gl.EndList()"),
            "");
  BeginScriptFrame();
  EXPECT_EQ(Run("for i = 1, 10 do gl.CallList(l) end"), "");
  const double replay = 403 * kVertexPixels + kCover * 100 * (960.0 / 128 + 4) * (540.0 / 128 + 4);
  EXPECT_EQ(kMaxFrameDrawWork - GlDrawWorkLeft(), std::ceil(10 * replay / kPixelsPerUnit));
}

// What a program places a vertex at is not known: each primitive may cover the whole view.
TEST_F(GlDrawWork, UnderAProgramAPrimitiveMayCoverTheView) {
  const GLuint program = glCreateProgram();
  const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
  const char* source = "void main() { gl_Position = ftransform(); }";
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  glAttachShader(program, shader);
  glLinkProgram(program);
  const double left = GlDrawWorkLeft();
  EXPECT_EQ(Run("gl.UseProgram(" + std::to_string(program) + ") gl.Rect(0, 0, 0.01, 0.01) gl.UseProgram(0)"),
            "");
  EXPECT_EQ(left - GlDrawWorkLeft(), std::ceil((4 * kVertexPixels + kWholeView) / kPixelsPerUnit));
  glDeleteShader(shader);
  glDeleteProgram(program);
}

// A refused call draws nothing, the rest of the frame's drawing that does not fit is refused too, and
// the next frame draws again.
TEST_F(GlDrawWork, ARefusedCallDrawsNothingUntilTheNextFrame) {
  const std::string rect = "gl.Color(1, 0, 0) gl.Rect(-1, -1, 1, 1)";
  ASSERT_EQ(Run("gl.ClearColor(0, 0, 0, 1) gl.Clear('COLOR_BUFFER_BIT') for i = 1, 300000 do if not "
                "pcall(gl.Rect, 2, 2, 3, 3) then break end end"),
            "");
  EXPECT_EQ(GlDrawWorkLeft(), kMaxFrameDrawWork % 4);
  EXPECT_EQ(Run(rect), "script:1: gl.Rect : a frame draws at most " + std::to_string(kMaxFrameDrawWork) +
                           " units of work, and this call needs more than the 0 left");
  EXPECT_EQ(LitPixels(), 0);
  BeginScriptFrame();
  EXPECT_EQ(Run(rect), "");
  EXPECT_EQ(LitPixels(), kWidth * kHeight);
}

// Recording records; a replay is charged as a whole before it starts.
TEST_F(GlDrawWork, AReplayPastTheBoundIsRefusedWhole) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_EQ(Run("l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Color(1, 0, 0) for i = 1, 4000 do "
                "gl.Rect(-1, -1, 1, 1) end gl.EndList()"),
            "");
  EXPECT_EQ(GlDrawWorkLeft(), kMaxFrameDrawWork);
  EXPECT_NE(Run("gl.CallList(l)"), "");
  EXPECT_EQ(GlDrawWorkLeft(), kMaxFrameDrawWork);
  EXPECT_EQ(LitPixels(), 0);
}

// An evaluator mesh pays for each point's evaluation by the maps enabled at the call: their orders, and the
// vertex map's derivatives with automatic normals (an eighth of its terms times its two orders, rounded up);
// lines and polygons evaluate each point twice.
TEST_F(GlDrawWork, AnEvaluatorMeshPaysForItsMaps) {
  ASSERT_EQ(Run("local p = {} for i = 1, 12 do p[i] = {i / 12, 0.5, 0, 1} end "
                "gl.Map('MAP2_VERTEX_4', 0, 1, 0, 1, 4, p) gl.Map('MAP2_COLOR_4', 0, 1, 0, 1, 3, p) "
                "gl.MapGrid(9, 0, 1, 9, 0, 1)"),
            "");
  // Units a 10 x 10 mesh takes with the maps enabled.
  const auto units = [&](const std::string& state, const std::string& mode) {
    EXPECT_EQ(Run("gl.PushAttrib('EVAL_BIT') " + state), "");
    BeginScriptFrame();
    EXPECT_EQ(Run("gl.EvalMesh('" + mode + "', 0, 9, 0, 9) gl.PopAttrib()"), "");
    return kMaxFrameDrawWork - GlDrawWorkLeft();
  };
  struct Case {
    const char* state;
    const char* mode;
    double terms;  // of each evaluation besides the fixed part
  };
  const Case cases[] = {
      {"gl.Enable('MAP2_VERTEX_4')", "POINT", 4 * 3},
      {"gl.Enable('MAP2_VERTEX_4') gl.Enable('MAP2_COLOR_4')", "POINT", 2 * 4 * 3},
      {"gl.Enable('MAP2_VERTEX_4') gl.Enable('AUTO_NORMAL')", "POINT", 4 * 3 + 11},
      {"gl.Enable('MAP2_COLOR_4') gl.Enable('AUTO_NORMAL')", "POINT", 4 * 3},
      {"gl.Enable('MAP2_VERTEX_4') gl.Enable('MAP2_COLOR_4')", "FILL", 2 * 4 * 3},
      {"gl.Enable('MAP2_VERTEX_4') gl.Enable('MAP2_COLOR_4')", "LINE", 2 * 4 * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + c.mode);
    const double evaluations = std::string(c.mode) == "POINT" ? 100 : 200;
    const double plain = units("", c.mode);
    EXPECT_NEAR(units(c.state, c.mode) - plain, evaluations * c.terms / kEvalTermsPerPixel / kPixelsPerUnit,
                1);
  }
}

// A recorded evaluation is replayed with the maps of the replay, not known when it was recorded: it pays
// for the most a point takes.
TEST_F(GlDrawWork, AReplayedEvaluationPaysTheMost) {
  ASSERT_EQ(Run("l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Begin('POINTS') gl.EvalCoord(0.5, 0.5) "
                "gl.End() gl.EndList()"),
            "");
  BeginScriptFrame();
  ASSERT_EQ(Run("gl.CallList(l)"), "");
  const double worst = 16 + 9 * 30 * 30 + 2 * 30 * 30 * 60 / 8;
  EXPECT_GE((kMaxFrameDrawWork - GlDrawWorkLeft()) * kPixelsPerUnit, worst / kEvalTermsPerPixel);
}

TEST_F(GlDrawWork, LargeTexturesFilterWithoutAnisotropy) {
  EXPECT_EQ(Run("gl.TexParameter('TEXTURE_2D', 34046, 2)"),
            "script:1: gl.TexParameter : a texture's anisotropy is at most 1, not 2");
  EXPECT_EQ(Run("gl.TexParameter('TEXTURE_2D', 34046, 1)"), "");
}

}  // namespace

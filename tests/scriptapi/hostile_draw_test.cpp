// Hostile level scripts that queue drawing OpenGL does after their calls return, where no time limit
// ends it: through the program's own Lua state each is refused at the frame's drawing bound with an error
// a pcall catches, before OpenGL gets the call, and the state goes on.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scripting/gl/gldrawwork.h"
#include "scripting/limits/timeandmemory.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scriptapi/hostile_host.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"

namespace {

const char kWhere[] = "[string \"hostile\"]:1: ";

// The refusal of fn with that many units left, raised where the chunk called it.
std::string Refused(const std::string& fn, int64_t left, const std::string& where = kWhere) {
  return where + "gl." + fn + " : a frame draws at most " + std::to_string(kMaxFrameDrawWork) +
         " units of work, and this call needs more than the " + std::to_string(left) + " left";
}

// The 64 x 64 window's pixels widened by a pixel's reach of 2 on each side, as priced; a Rect over it:
// four vertices and that.
constexpr int64_t kCover = static_cast<int64_t>(kCoveredPixelPrice);
constexpr int64_t kWholeView = 68 * 68 * kCover;
constexpr int64_t kRectPixels = 4 * kPixelsPerUnit + kWholeView;
constexpr int64_t kBoundPixels = kMaxFrameDrawWork * kPixelsPerUnit;
constexpr int64_t kRectsInAFrame = kBoundPixels / kRectPixels;
constexpr int64_t kPointPixels = kPixelsPerUnit + 4 * 4 * kCover;
constexpr int64_t kClearPixels = 64 * 64 * kCover;

// The rest of a list of 4,000 Rects, each 0.002 wide at the center of the view, or over all of it.
#define LIST_OF_SMALL_RECTS "for i = 1, 4000 do gl.Rect(-1e-3, -1e-3, 1e-3, 1e-3) end gl.EndList()"
#define LIST_OF_FULL_VIEW_RECTS "for i = 1, 4000 do gl.Rect(-1, -1, 1, 1) end gl.EndList()"
// Five surface maps of order 30 with automatic normals, and a grid of 400 x 400: a mesh of it took 10 s of
// CPU in one call for 250 x 250 points, linear in the points.
#define FIVE_MAPS_OF_ORDER_30                                                              \
  "local p = {} for i = 1, 900 do p[i] = {i % 7 / 7, i % 5 / 5, i % 3 / 3, 1} end "        \
  "for _, m in ipairs({gl.MAP2_VERTEX_4, gl.MAP2_COLOR_4, gl.MAP2_NORMAL, gl.MAP2_INDEX, " \
  "gl.MAP2_TEXTURE_COORD_4}) do gl.Map(m, 0, 1, 0, 1, 30, p) gl.Enable(m) end "            \
  "gl.Enable(gl.AUTO_NORMAL) gl.MapGrid(400, 0, 1, 400, 0, 1)"
// A texture that generates its mipmaps, and the pixels of an 8192 x 4096 image: uploaded into a compressed
// format (0x84EE), 7.59 s of CPU in one call.
#define MIPMAPPED_TEXTURE                                                                                \
  "t = gl.GenTextures(1)[1] gl.BindTexture(gl.TEXTURE_2D, t) gl.TexParameter(gl.TEXTURE_2D, 0x8191, 1) " \
  "buf = gl.NewBuffer(8192 * 4096 * 4)"
#define COMPRESSED_UPLOAD \
  "gl.TexImage2D(gl.TEXTURE_2D, 0, 0x84EE, 8192, 4096, 0, gl.RGBA, gl.UNSIGNED_BYTE, buf)"

class HostileDrawTest : public scripttest::ScriptGlTest {
 protected:
  // The log of running code as the program runs a level's code: "" when it ran.
  std::string Logged(const std::string& code) { return hostile::HostLog(*lua, code, "hostile"); }
};

struct DrawAttack {
  const char* name;
  const char* setup;   // run first, outside any frame's drawing
  const char* attack;  // with a frame's whole bound left
  const char* refused_call;
  int64_t left;       // units left when it is refused
  const char* where;  // where the error says it was raised: nowhere when a pcall made the call
};

class HostileDrawAttackTest : public HostileDrawTest, public testing::WithParamInterface<DrawAttack> {};

TEST_P(HostileDrawAttackTest, IsRefusedAtTheFramesBoundAndTheStateGoesOn) {
  const DrawAttack& a = GetParam();
  {
    testsupport::CaptureStreams quiet;
    ASSERT_TRUE(lua->DoString(a.setup, "setup")) << quiet.Out();
  }
  BeginScriptFrame();
  EXPECT_EQ(Logged(a.attack), hostile::ErrorLine("hostile", Refused(a.refused_call, a.left, a.where)));
  hostile::ExpectHostGoesOn(*lua);
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, HostileDrawAttackTest,
    testing::Values(
        DrawAttack{"ListOfFullViewRects",
                   "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) "
                   "for i = 1, 400000 do gl.Rect(-1, -1, 1, 1) end gl.EndList()",
                   "gl.CallList(list)", "CallList", kMaxFrameDrawWork, kWhere},
        DrawAttack{"ImmediateFullViewRects", "", "for i = 1, 150000 do gl.Rect(-1, -1, 1, 1) end", "Rect",
                   (kBoundPixels - kRectsInAFrame * kRectPixels) / kPixelsPerUnit, kWhere},
        DrawAttack{"ListsByName",
                   "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.Rect(-1, -1, 1, 1) gl.EndList()",
                   "local names = {} for i = 1, 5000 do names[i] = list end gl.CallLists(names)", "CallLists",
                   kMaxFrameDrawWork, kWhere},
        // A viewport pushed before the replay comes back in it: the replay is priced by the largest.
        DrawAttack{"ListPoppingAPushedViewport",
                   "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.PopAttrib() "
                   "for i = 1, 100 do gl.Rect(-1, -1, 1, 1) end gl.EndList()",
                   "gl.Viewport(0, 0, 16384, 16384) gl.PushAttrib(gl.VIEWPORT_BIT) gl.Viewport(0, 0, 1, 1) "
                   "gl.CallList(list)",
                   "CallList", kMaxFrameDrawWork, kWhere},
        // Lists whose recorded calls would leave 4,000 small Rects small, where OpenGL draws them over the
        // whole view.
        DrawAttack{
            "ListScalingSmallRectsOverTheView",
            "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.Scale(1e4, 1e4, 1) " LIST_OF_SMALL_RECTS,
            "gl.CallList(list)", "CallList", kMaxFrameDrawWork, kWhere},
        DrawAttack{"ListSettingAHugeViewport",
                   "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.Viewport(0, 0, 16384, 16384) "
                   "for i = 1, 100 do gl.Rect(-1, -1, 1, 1) end gl.EndList()",
                   "gl.CallList(list)", "CallList", kMaxFrameDrawWork, kWhere},
        DrawAttack{"ListPoppingAScaledMatrix",
                   "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.PopMatrix() " LIST_OF_SMALL_RECTS,
                   "gl.Scale(1e4, 1e4, 1) gl.PushMatrix() gl.LoadIdentity() gl.CallList(list)", "CallList",
                   kMaxFrameDrawWork, kWhere},
        // The stack is full: the list's push is ignored, and its pop brings back the scaled matrix.
        DrawAttack{
            "ListPushingPastTheStack",
            "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.PushMatrix() "
            "gl.PopMatrix() " LIST_OF_SMALL_RECTS,
            "gl.Scale(1e4, 1e4, 1) for i = 1, 64 do gl.PushMatrix() end gl.LoadIdentity() gl.CallList(list)",
            "CallList", kMaxFrameDrawWork, kWhere},
        DrawAttack{"ListInAMatrixModeOpenGLRefuses",
                   "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.MatrixMode(4660) gl.Scale(1e4, "
                   "1e4, 1) " LIST_OF_SMALL_RECTS,
                   "gl.CallList(list)", "CallList", kMaxFrameDrawWork, kWhere},
        // In floats the matrix cancels to none, so that OpenGL draws the Rects over the view; in doubles it
        // moves them far out of it.
        DrawAttack{"ListCancellingInFloats",
                   "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) "
                   "gl.LoadMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e20 + 4e12, 0, 0, 1}) "
                   "gl.Translate(-1e20, 0, 0) " LIST_OF_FULL_VIEW_RECTS,
                   "gl.CallList(list)", "CallList", kMaxFrameDrawWork, kWhere},
        // OpenGL refuses an Ortho whose sides are one float, and draws the Rects over the view.
        DrawAttack{"ListOfAnOrthoFloatsRefuse",
                   "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.Ortho(1e8, 1e8 + 1, 1e8, 1e8 + 1, "
                   "-1, 1) " LIST_OF_FULL_VIEW_RECTS,
                   "gl.CallList(list)", "CallList", kMaxFrameDrawWork, kWhere},
        DrawAttack{"ListMultiplyingByNaN",
                   "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) "
                   "gl.MultMatrix({0 / 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}) " LIST_OF_SMALL_RECTS,
                   "gl.CallList(list)", "CallList", kMaxFrameDrawWork, kWhere},
        DrawAttack{
            "ListMultiplyingByInfinity",
            "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) "
            "gl.MultMatrix({math.huge, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}) " LIST_OF_SMALL_RECTS,
            "gl.CallList(list)", "CallList", kMaxFrameDrawWork, kWhere},
        DrawAttack{
            "ListBehindTheEye",
            "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.Begin(gl.TRIANGLES) for i = 1, 4000 do "
            "gl.Vertex(0, 0, 1) gl.Vertex(1e-3, 0, 1) gl.Vertex(0, 1e-3, 1) end gl.End() gl.EndList()",
            "gl.MatrixMode(gl.PROJECTION) gl.Frustum(-1, 1, -1, 1, 1, 10) gl.MatrixMode(gl.MODELVIEW) "
            "gl.CallList(list)",
            "CallList", kMaxFrameDrawWork, kWhere},
        // Were OpenGL to refuse the Begin, the Scale between it and End would be made.
        DrawAttack{
            "ListScalingInsideBegin",
            "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.Begin(gl.QUADS) gl.Scale(1e4, 1e4, 1) "
            "gl.End() gl.Rect(-1e-3, -1e-3, 1e-3, 1e-3) gl.EndList()",
            "gl.CallList(list)", "CallList", kMaxFrameDrawWork, kWhere},
        DrawAttack{
            "ArrayOfFullViewTriangles",
            "local v = {} for i = 1, 50000 do v[#v + 1] = -1 v[#v + 1] = -1 v[#v + 1] = 3 v[#v + 1] = -1 "
            "v[#v + 1] = -1 v[#v + 1] = 3 end gl.VertexPointer(v, 2)",
            "gl.EnableClientState(gl.VERTEX_ARRAY) gl.DrawArrays(gl.TRIANGLES, 0, 150000)", "DrawArrays",
            kMaxFrameDrawWork, kWhere},
        DrawAttack{"EvaluatorMesh", FIVE_MAPS_OF_ORDER_30, "gl.EvalMesh(gl.POINT, 0, 399, 0, 399)",
                   "EvalMesh", kMaxFrameDrawWork, kWhere},
        DrawAttack{"CompressedMipmappedUpload", MIPMAPPED_TEXTURE, COMPRESSED_UPLOAD, "TexImage2D",
                   kMaxFrameDrawWork, kWhere},
        DrawAttack{"ZoomedPixels", "pixels = {} for i = 1, 64 * 64 * 3 do pixels[i] = 1 end",
                   "gl.PixelZoom(1000, 1000) gl.DrawPixels(64, 64, gl.RGB, pixels)", "DrawPixels",
                   kMaxFrameDrawWork, kWhere},
        // A clear of the 64 x 64 window after a point (a vertex and its 4 x 4 box): the clears run out
        // first.
        DrawAttack{
            "ClearsBetweenDraws", "",
            "for i = 1, 150000 do gl.Begin(gl.POINTS) gl.Vertex(0, 0) gl.End() gl.Clear(gl.COLOR_BUFFER_BIT) "
            "end",
            "Clear", (kBoundPixels % (kClearPixels + kPointPixels) - kPointPixels) / kPixelsPerUnit, kWhere},
        DrawAttack{
            "HugePoints", "",
            "gl.PointSize(1e6) gl.Begin(gl.POINTS) local ok, message = pcall(gl.Vertex, 0, 0) gl.End() "
            "error(message, 0)",
            "Vertex", kMaxFrameDrawWork, ""},
        DrawAttack{
            "ListInsideBegin", "list = gl.GenLists(1) gl.NewList(list, gl.COMPILE) gl.EndList()",
            "gl.Begin(gl.TRIANGLES) local ok, message = pcall(gl.CallList, list) gl.End() error(message, 0)",
            "CallList", kMaxFrameDrawWork, ""}),
    luatest::CaseName());

// A script that catches every refusal draws as much as the frame takes and no more, and the next
// frame draws again.
TEST_F(HostileDrawTest, RefusalsCaughtCutTheFramesDrawingAtItsBound) {
  const char kDrawMany[] =
      "drawn = 0 for i = 1, 150000 do if pcall(gl.Rect, -1, -1, 1, 1) then drawn = drawn + 1 end end";
  EXPECT_EQ(Logged(kDrawMany), "");
  EXPECT_EQ(Eval("drawn"), std::to_string(kRectsInAFrame));
  EXPECT_EQ(Eval("(pcall(gl.Rect, -1, -1, 1, 1))"), "false");
  BeginScriptFrame();
  EXPECT_EQ(Logged(kDrawMany), "");
  EXPECT_EQ(Eval("drawn"), std::to_string(kRectsInAFrame));
}

// A Begin the script's failed call left open takes the vertices of its next call into the primitives
// it was drawing: they are priced so.
TEST_F(HostileDrawTest, VerticesIntoABeginLeftOpenArePriced) {
  EXPECT_NE(Logged("gl.Begin(gl.TRIANGLES) error('left open')"), "");
  EXPECT_EQ(Logged("for i = 1, 150000 do gl.Vertex(-1, -1) gl.Vertex(3, -1) gl.Vertex(-1, 3) end"),
            hostile::ErrorLine(
                "hostile",
                Refused("Vertex", (kBoundPixels % (3 * kPixelsPerUnit + kWholeView) - 2 * kPixelsPerUnit) /
                                      kPixelsPerUnit)));
  EXPECT_EQ(Logged("gl.End()"), "");
  // The frame's work is used up: the host goes on in the next.
  BeginScriptFrame();
  hostile::ExpectHostGoesOn(*lua);
}

// Refused before OpenGL gets it, the upload makes nothing: the level has no image.
TEST_F(HostileDrawTest, ARefusedUploadMakesNothing) {
  ASSERT_EQ(Logged(MIPMAPPED_TEXTURE), "");
  BeginScriptFrame();
  EXPECT_NE(Logged(COMPRESSED_UPLOAD), "");
  EXPECT_EQ(Eval("gl.GetTexLevelParameter(gl.TEXTURE_2D, 0, gl.TEXTURE_WIDTH)"), "0");
  EXPECT_EQ(Logged("gl.DeleteTextures({t}) buf = nil"), "");
}

TEST_F(HostileDrawTest, AnisotropicFilteringIsRefused) {
  EXPECT_EQ(Logged("gl.TexParameter(gl.TEXTURE_2D, 34046, 16)"),
            hostile::ErrorLine("hostile",
                               "[string \"hostile\"]:1: gl.TexParameter : a texture's anisotropy is at "
                               "most 1, not 16"));
  EXPECT_EQ(Logged("gl.TexParameter(gl.TEXTURE_2D, 34046, 1)"), "");
}

}  // namespace

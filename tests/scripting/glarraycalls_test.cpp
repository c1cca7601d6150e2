// Arrays OpenGL keeps after the call: client vertex arrays, selection and feedback buffers.
#include <gtest/gtest.h>

#include <string>

#include "scripting/limits/timeandmemory.h"
#include "tests/scripting/gl_fixture.h"
#include "tests/scripting/lua_fixture.h"

namespace {

using gltest::GlScriptTest;

class GlArrayCalls : public GlScriptTest {
 protected:
  static constexpr const char* kOrtho =
      "gl.ClearColor(0, 0, 0, 1) gl.Clear('COLOR_BUFFER_BIT') gl.MatrixMode('PROJECTION') gl.LoadIdentity() "
      "gl.Ortho(0, 2, 0, 2, -1, 1) gl.MatrixMode('MODELVIEW') gl.LoadIdentity() ";
  void TearDown() override {
    Run("gl.End() gl.DisableClientState('VERTEX_ARRAY') gl.DisableClientState('COLOR_ARRAY') "
        "gl.VertexPointer(nil) gl.ColorPointer(nil)");
    GlScriptTest::TearDown();
  }
};

TEST_F(GlArrayCalls, VertexAndColorPointersDraw) {
  EXPECT_EQ(Run(std::string(kOrtho) +
                "gl.VertexPointer({{0, 0}, {1, 0}, {1, 1}, {0, 1}}) "
                "gl.ColorPointer({0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}, 3) "
                "gl.EnableClientState('VERTEX_ARRAY') gl.EnableClientState('COLOR_ARRAY') "
                "gl.DrawArrays('QUADS', 0, 4) gl.Translate(1, 1, 0) gl.DrawElements('QUADS', {0, 1, 2, 3})"),
            "");
  std::vector<uint8_t> low = ReadPixels(10, 10, 1, 1);
  std::vector<uint8_t> high = ReadPixels(50, 50, 1, 1);
  std::vector<uint8_t> other = ReadPixels(50, 10, 1, 1);
  EXPECT_EQ(low[1], 255);
  EXPECT_EQ(low[0], 0);
  EXPECT_EQ(high[2], 255);
  EXPECT_EQ(other[1], 0);
  EXPECT_EQ(Eval("gl.Get('VERTEX_ARRAY_SIZE'), gl.Get('COLOR_ARRAY_SIZE'), gl.GetConst('VERTEX_ARRAY_TYPE')"),
            "2 3 DOUBLE");
}

TEST_F(GlArrayCalls, GetPointerReadsOnlyTheKeptArray) {
  EXPECT_EQ(Eval("gl.GetPointer('VERTEX_ARRAY_POINTER', 4)"), "");
  EXPECT_EQ(Run("gl.VertexPointer({1, 2, 3, 4, 5, 6}, 3)"), "");
  EXPECT_EQ(Eval("unpack(gl.GetPointer('VERTEX_ARRAY_POINTER', 4))"), "1 2 3 4");
  EXPECT_EQ(Eval("#gl.GetPointer('VERTEX_ARRAY_POINTER', 100)"), "6");
  // The next call replaces the array; a failed read keeps the last one.
  EXPECT_EQ(Run("gl.VertexPointer({{7, 8}})"), "");
  EXPECT_EQ(Eval("unpack(gl.GetPointer('VERTEX_ARRAY_POINTER', 9))"), "7 8");
  EXPECT_EQ(Run("gl.VertexPointer({{1, 2}, {3}})"),
            "script:1: incorrect argument to function 'gl.VertexPointer'");
  EXPECT_EQ(Eval("unpack(gl.GetPointer('VERTEX_ARRAY_POINTER', 9))"), "7 8");
  EXPECT_EQ(Run("gl.VertexPointer(nil)"), "");
  EXPECT_EQ(Eval("gl.GetPointer('VERTEX_ARRAY_POINTER', 4)"), "");
  EXPECT_EQ(Run("gl.EdgeFlagPointer({true, false, 1})"), "");
  EXPECT_EQ(Eval("unpack(gl.GetPointer('EDGE_FLAG_ARRAY_POINTER', 3))"), "1 0 1");
  EXPECT_EQ(Run("gl.EdgeFlagPointer(nil)"), "");
}

// GL writes selection hits into the buffer after SelectBuffer returned, until RenderMode ends it.
TEST_F(GlArrayCalls, SelectionBufferOutlivesTheCall) {
  EXPECT_EQ(Run(std::string(kOrtho) +
                "local t = gl.SelectBuffer(16) assert(#t == 16) "
                "gl.RenderMode('SELECT') gl.InitNames() gl.PushName(7) gl.Rect(0, 0, 1, 1) gl.LoadName(9) "
                "gl.Rect(3, 3, 4, 4) gl.PopName() hits = gl.RenderMode('RENDER')"),
            "");
  EXPECT_EQ(Eval("hits"), "1");
  EXPECT_EQ(
      Eval("(function() local b = gl.GetPointer('SELECTION_BUFFER_POINTER', 16) return b[1], b[4] end)()"),
      "1 7");
  // Another buffer during selection is refused by GL and the one GL holds stays.
  EXPECT_EQ(Run("gl.SelectBuffer(4) gl.RenderMode('SELECT') gl.SelectBuffer(8) gl.RenderMode('RENDER')"), "");
  EXPECT_EQ(Eval("#gl.GetPointer('SELECTION_BUFFER_POINTER', 100)"), "4");
}

TEST_F(GlArrayCalls, FeedbackBufferReceivesTheVertices) {
  EXPECT_EQ(Run(std::string(kOrtho) +
                "gl.FeedbackBuffer(32, '2D') gl.RenderMode('FEEDBACK') gl.Begin('POINTS') gl.Vertex(1, 1) "
                "gl.End() gl.PassThrough(5) count = gl.RenderMode('RENDER')"),
            "");
  EXPECT_EQ(Eval("count"), "5");
  EXPECT_EQ(Eval("(function() local b = gl.GetPointer('FEEDBACK_BUFFER_POINTER', 5) "
                 "return b[1] == gl.POINT_TOKEN, b[2], b[3], b[4] == gl.PASS_THROUGH_TOKEN, b[5] end)()"),
            "true 32 32 true 5");
}

struct DrawCase {
  std::string name;
  std::string code;   // after four vertices and two colours are set and enabled
  std::string error;  // "" when the call draws
};

class GlArrayDraws : public GlArrayCalls, public ::testing::WithParamInterface<DrawCase> {};

// Draws read no vertex beyond the arrays the script set, and none of an array it did not set.
TEST_P(GlArrayDraws, ReachOnlyTheArraysSet) {
  const DrawCase& c = GetParam();
  ASSERT_EQ(Run(std::string(kOrtho) +
                "gl.VertexPointer({{0, 0}, {1, 0}, {1, 1}, {0, 1}}) gl.ColorPointer({{1, 1, 1}, {1, 1, 1}}) "
                "gl.EnableClientState('VERTEX_ARRAY')"),
            "");
  EXPECT_EQ(Run(c.code),
            c.error.empty() ? "" : "script:1: incorrect argument to function 'gl." + c.error + "'");
  EXPECT_EQ(Run("gl.End()"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlArrayDraws,
    ::testing::Values(
        DrawCase{"AllVertices", "gl.DrawArrays('QUADS', 0, 4)", ""},
        DrawCase{"OneTooMany", "gl.DrawArrays('POINTS', 1, 4)", "DrawArrays"},
        DrawCase{"FiftyMillion", "gl.DrawArrays('POINTS', 0, 50000000)", "DrawArrays"},
        DrawCase{"NegativeFirst", "gl.DrawArrays('POINTS', -1, 2)", "DrawArrays"},
        DrawCase{"NothingDrawn", "gl.DrawArrays('POINTS', 9, 0)", ""},
        DrawCase{"ShorterColours", "gl.EnableClientState('COLOR_ARRAY') gl.DrawArrays('POINTS', 0, 3)",
                 "DrawArrays"},
        DrawCase{"ColoursEnough", "gl.EnableClientState('COLOR_ARRAY') gl.DrawArrays('POINTS', 0, 2)", ""},
        DrawCase{"ElementBeyond", "gl.DrawElements('POINTS', {0, 1, 4})", "DrawElements"},
        DrawCase{"ElementLast", "gl.DrawElements('POINTS', {3, 0})", ""},
        DrawCase{"ArrayElementBeyond", "gl.ArrayElement(4)", "ArrayElement"},
        DrawCase{"InsideBegin", "gl.Begin('POINTS') gl.ArrayElement(3) gl.End()", ""},
        DrawCase{"BeyondInsideBegin", "gl.Begin('POINTS') gl.ArrayElement(4)", "ArrayElement"},
        // Between Begin and End nothing may change what the arrays hold.
        DrawCase{"PointerInsideBegin", "gl.Begin('POINTS') gl.VertexPointer({1, 2, 3}, 3)", "VertexPointer"},
        DrawCase{"EnableInsideBegin", "gl.Begin('POINTS') gl.EnableClientState('COLOR_ARRAY')",
                 "EnableClientState"},
        DrawCase{"PopInsideBegin",
                 "gl.PushClientAttrib('CLIENT_VERTEX_ARRAY_BIT') gl.Begin('POINTS') "
                 "gl.PopClientAttrib()",
                 "PopClientAttrib"},
        // A pop brings back the freed array of before: not the one kept.
        DrawCase{"PoppedPointer",
                 "gl.PushClientAttrib('CLIENT_VERTEX_ARRAY_BIT') "
                 "gl.VertexPointer({{0, 0}}) gl.PopClientAttrib() gl.DrawArrays('POINTS', 0, 1)",
                 "DrawArrays"},
        DrawCase{"NormalsNeverSet", "gl.EnableClientState('NORMAL_ARRAY') gl.DrawArrays('POINTS', 0, 1)",
                 "DrawArrays"},
        // With no array enabled OpenGL reads nothing, yet walks the whole count in one call.
        DrawCase{"NoArrayEnabled",
                 "gl.DisableClientState('VERTEX_ARRAY') gl.DrawArrays('POINTS', 0, 2147483647)",
                 "DrawArrays"},
        // Enable also switches client arrays on; a Begin OpenGL refused still holds them until End.
        DrawCase{"EnableArrayInsideBegin", "gl.Begin('POINTS') gl.Enable('COLOR_ARRAY')", "Enable"},
        DrawCase{"DisableArrayAfterRefusedBegin", "gl.Begin('PACK_ROW_LENGTH') gl.Disable('VERTEX_ARRAY')",
                 "Disable"},
        DrawCase{"OtherCapsInsideBegin", "gl.Begin('POINTS') gl.Enable('TEXTURE_2D')", ""}),
    luatest::CaseName());

// The program's own End closes a Begin a failed script left open: the next script may set and draw
// arrays again, checked against what they hold then.
TEST_F(GlArrayCalls, ABeginLeftOpenEndsWithTheScriptsCall) {
  lua_State* failing = NewBudgetedState();
  luaL_openlibs(failing);
  OpenGlTable(failing);
  ASSERT_EQ(luaL_loadstring(failing,
                            "gl.VertexPointer({{0, 0}, {1, 0}, {1, 1}}) "
                            "gl.EnableClientState('VERTEX_ARRAY') gl.Begin('POINTS') error('x')"),
            0);
  EXPECT_NE(BudgetedPcall(failing, 0, 0, 0), 0);
  CloseBudgetedState(failing);
  glEnd();
  EXPECT_EQ(Run("gl.VertexPointer({{0, 0}, {1, 1}}) gl.DrawArrays('POINTS', 0, 2)"), "");
  EXPECT_EQ(Run("gl.DrawArrays('POINTS', 0, 3)"), "script:1: incorrect argument to function 'gl.DrawArrays'");
  EXPECT_EQ(Eval("gl.GetError()"), "NO_ERROR");
}

// Arrays the program enabled with its own pointers are not the script's to draw.
TEST_F(GlArrayCalls, ArraysOfTheProgramRefuseTheDraw) {
  ASSERT_EQ(Run("gl.VertexPointer({{0, 0}}) gl.EnableClientState('VERTEX_ARRAY')"), "");
  const float program_array[2] = {0, 0};
  glSecondaryColorPointer(3, GL_FLOAT, 0, program_array);
  glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
  EXPECT_EQ(Run("gl.DrawArrays('POINTS', 0, 1)"), "script:1: incorrect argument to function 'gl.DrawArrays'");
  glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, program_array);
  glEnableVertexAttribArray(3);
  EXPECT_EQ(Run("gl.DrawArrays('POINTS', 0, 1)"), "script:1: incorrect argument to function 'gl.DrawArrays'");
  glDisableVertexAttribArray(3);
  glVertexPointer(2, GL_FLOAT, 0, program_array);
  EXPECT_EQ(Run("gl.DrawArrays('POINTS', 0, 1)"), "script:1: incorrect argument to function 'gl.DrawArrays'");
  // A pointer set while the program left an array buffer bound is still the script's array.
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  EXPECT_EQ(Run("gl.VertexPointer({{0, 0}}) gl.DrawArrays('POINTS', 0, 1)"), "");
  EXPECT_EQ(Eval("gl.GetError()"), "NO_ERROR");
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &buffer);
}

}  // namespace

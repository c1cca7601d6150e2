// The pose, quaternion and solid functions of the script API.
#include <gtest/gtest.h>

#include <string>

#include "tests/scriptapi/api_environment.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"

namespace {

using scripttest::ErrorCase;
using scripttest::ScriptTest;

// Each test hands one-line Lua snippets to the fixture's Run, which gives back the error text or
// an empty string, and then reads the globals they left with Eval, which gives values as text.
// Globals therefore carry state from one Run to the next Eval within a test. Quaternions are
// written w first, then x, y, z. The tests build on each other: MulQuatVec is checked against a
// known turn, PosOriToMatrix against a known matrix, and MatrixToPosOri and the solids' frames by
// way of those two functions.
class ScriptApiMathTest : public ScriptTest {};

TEST_F(ScriptApiMathTest, ArgumentErrors) {
  const ErrorCase cases[] = {
      {"mulquat_count", "MulQuatVec({1, 0, 0, 0})", "wrong number of arguments to MulQuatVector"},
      {"mulquat_first", "MulQuatVec(1, {1, 2, 3})", "MulQuatVector : first argument must be a table"},
      {"mulquat_second", "MulQuatVec({1, 0, 0, 0}, 'x')", "MulQuatVector : second argument must be a table"},
      {"posori_count", "PosOriToMatrix({1, 2, 3})", "wrong number of arguments to QuaternionToMatrix"},
      {"posori_first", "PosOriToMatrix(1, {1, 0, 0, 0})", "PosOriToMatrix : first argument must be a table"},
      {"posori_second", "PosOriToMatrix({1, 2, 3}, 1)", "PosOriToMatrix : second argument must be a table"},
      {"matrix_count", "MatrixToPosOri({}, {})", "wrong number of arguments to MatrixToPosOri"},
      {"matrix_table", "MatrixToPosOri(5)", "MatrixToPosOri : argument must be a table"},
      {"polyhedra_none", "PolyhedraTransforms()", "wrong number of arguments to PolyhedraTransforms"},
      {"polyhedra_three", "PolyhedraTransforms(4, 1, 1)", "wrong number of arguments to PolyhedraTransforms"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The prefix is the chunk name and line that Lua puts before an error; the snippets are single
    // lines, so it is the same for each case.
    EXPECT_EQ(Run(c.code), std::string("script:1: ") + c.message);
  }
}

TEST_F(ScriptApiMathTest, MulQuatVecRotatesByTheQuaternion) {
  // A quarter turn about z takes x to y.
  EXPECT_EQ(Run("r = MulQuatVec({math.sqrt(0.5), 0, 0, math.sqrt(0.5)}, {1, 0, 0})"), "");
  EXPECT_EQ(Eval("string.format('%.6f %.6f %.6f', r[1], r[2], r[3])"), "0.000000 1.000000 0.000000");
}

TEST_F(ScriptApiMathTest, PosOriToMatrixIsColumnMajorWithTheTranslationLast) {
  EXPECT_EQ(Run("m = PosOriToMatrix({1, 2, 3}, {math.sqrt(0.5), 0, 0, math.sqrt(0.5)})"), "");
  EXPECT_EQ(Eval("#m"), "16");
  // Each group of four numbers is a column: x goes to (0, 1, 0), y to (-1, 0, 0), z stays, and the
  // last holds 1 2 3 1. Rounding to whole numbers hides the tiny remainders of the square roots.
  EXPECT_EQ(Eval("string.format(string.rep('%.0f ', 16), unpack(m))"), "0 1 0 0 -1 0 0 0 0 0 1 0 1 2 3 1 ");
}

// Both branches of the conversion: a trace above -0.9 and half turns about each axis.
TEST_F(ScriptApiMathTest, MatrixToPosOriInvertsPosOriToMatrix) {
  // The trace of a rotation is 4w^2 - 1, so w = 0.1 gives -0.96, below the limit, while w is still
  // not zero and has to be recovered with its sign.
  const char* quaternions[] = {"{1, 0, 0, 0}",         "{0.5, 0.5, 0.5, 0.5}",   "{0, 1, 0, 0}",
                               "{0, 0, 1, 0}",         "{0, 0, 0, 1}",           "{0.1, 0.7, 0.1, 0.7}",
                               "{0.1, 0.1, 0.7, 0.7}", "{0.1, 0.1, -0.1, -0.98}"};
  for (const char* q : quaternions) {
    SCOPED_TRACE(q);
    // The snippet scales q to unit length first, as {0.1, 0.1, -0.1, -0.98} is not quite a unit. q
    // and -q are the same rotation, so the sign of their dot product decides which of the two r is
    // compared with.
    ASSERT_EQ(
        Run(std::string("q = ") + q +
            " local n = math.sqrt(q[1]^2 + q[2]^2 + q[3]^2 + q[4]^2) for i = 1, 4 do q[i] = q[i] / n end "
            "v, r = MatrixToPosOri(PosOriToMatrix({1, 2, 3}, q)) "
            "local s = r[1] * q[1] + r[2] * q[2] + r[3] * q[3] + r[4] * q[4] "
            "sign = s < 0 and -1 or 1 "
            "err = 0 for i = 1, 4 do err = math.max(err, math.abs(r[i] - sign * q[i])) end"),
        "");
    EXPECT_EQ(Eval("v[1], v[2], v[3]"), "1 2 3");
    EXPECT_EQ(Eval("err < 1e-12"), "true") << Eval("err");
  }
}

TEST_F(ScriptApiMathTest, PolyhedraTransformsGivesOneUnitQuaternionPerFaceCorner) {
  struct Case {
    const char* name;
    const char* call;
    // The count is faces times corners per face, as 6 * 4 = 24 for the cube. Each split makes four
    // triangles of one, so the icosahedron split twice has 20 * 16 * 3 = 960. An unknown kind
    // gives an empty table, not an error.
    int count;
  } cases[] = {
      {"tetrahedron", "PolyhedraTransforms(0)", 12},
      {"cube", "PolyhedraTransforms(1)", 24},
      {"octahedron", "PolyhedraTransforms(2)", 24},
      {"dodecahedron", "PolyhedraTransforms(3)", 60},
      {"icosahedron", "PolyhedraTransforms(4)", 60},
      {"tetrahedron split", "PolyhedraTransforms(0, 1)", 48},
      {"icosahedron split twice", "PolyhedraTransforms(4, 2)", 960},
      {"no solid", "PolyhedraTransforms(7)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // worst is the largest distance of a squared length from 1; it starts at 0, so the empty table
    // passes too.
    ASSERT_EQ(Run(std::string("t = ") + c.call +
                  " worst = 0 for _, q in ipairs(t) do "
                  "worst = math.max(worst, math.abs(q[1]^2 + q[2]^2 + q[3]^2 + q[4]^2 - 1)) end"),
              "");
    EXPECT_EQ(Eval("#t"), std::to_string(c.count));
    EXPECT_EQ(Eval("worst < 1e-5"), "true") << Eval("worst");
  }
}

// The frame of a corner maps the x axis onto the corner's direction from the centre.
TEST_F(ScriptApiMathTest, PolyhedraTransformsFramesPointAtTheCorners) {
  // The octahedron's corners lie on the axes, so one component of x must be 1 or -1. Taking the
  // largest magnitude keeps the test free of which corner comes first.
  ASSERT_EQ(Run("t = PolyhedraTransforms(2) x = MulQuatVec(t[1], {1, 0, 0})"), "");
  EXPECT_EQ(Eval("string.format('%.4f', math.max(math.abs(x[1]), math.abs(x[2]), math.abs(x[3])))"),
            "1.0000");
}

// The meshes throw for a face that is not a triangle; the script sees a Lua error.
TEST_F(ScriptApiMathTest, SubdividingASolidWithoutTriangleFacesIsALuaError) {
  for (const char* kind : {"1", "3"}) {
    SCOPED_TRACE(kind);
    testsupport::CaptureStreams cap;
    EXPECT_EQ(Run(std::string("PolyhedraTransforms(") + kind + ", 1)"), "script:1: Custom my_assert failed");
  }
  // The same state still answers after the errors.
  EXPECT_EQ(Run("ok = #PolyhedraTransforms(0)"), "");
}

TEST_F(ScriptApiMathTest, CrossProdTestLogsItsInputs) {
  testsupport::CaptureStreams cap;
  ASSERT_EQ(Run("c = CrossProdTest({1, 0, 0}, {0, 1, 0.5})"), "");
  EXPECT_EQ(luatest::WithoutLineNumbers(cap.Out()),
            "(N:CrossProd_) vector:\n(N:CrossProd_) [1,\t0,\t0]\n"
            "(N:CrossProd_) vector:\n(N:CrossProd_) [0,\t1,\t0.5]\n");
  // (1, 0, 0) x (0, 1, 0.5) = (0, 0 - 1 * 0.5, 1 * 1), so swapped arguments would flip the signs.
  EXPECT_EQ(Eval("c[1], c[2], c[3]"), "0 -0.5 1");
}

}  // namespace

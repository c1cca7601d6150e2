// Shapes built from a map: centring, scaling, orientation, colour mapping, upload and drawing.
#include "arena/shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "glhelper/gl/glstate.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

using math3::Vec3f;

// Each test builds a shape from the default map while CaptureStreams holds back what BuildShape
// prints, then judges it by what GL reports: the buffer read back through Contents, or the
// primitives a draw generates. The two parameterised suites derive from this fixture to share its
// helpers.
class ShapeTest : public testsupport::DisplayTest {
 protected:
  static GeneratorParams Map() {
    GeneratorParams p;
    p.SetDefaults();
    return p;
  }

  // The size check ties the buffer to its layout: 6000 points of 16 bytes (three floats and a
  // 32-bit colour) make 96000. The array buffer binding is back at 0 on return.
  static std::vector<ArenaPoint> Contents(Shape& shape) {
    std::vector<ArenaPoint> out(Shape::kPoints);
    glBindBuffer(GL_ARRAY_BUFFER, shape.Id());
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 96000);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, out.size() * sizeof(ArenaPoint), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
  }

  // The point farthest from the origin.
  static Vec3f Farthest(const std::vector<ArenaPoint>& points) {
    // Starting at the origin with a strict comparison means the first of equally far points wins,
    // and no points at all give the origin.
    Vec3f far(0, 0, 0);
    for (const ArenaPoint& q : points) {
      if (q.x * q.x + q.y * q.y + q.z * q.z > math3::Dot(far, far)) far = Vec3f(q.x, q.y, q.z);
    }
    return far;
  }
};

struct OrientationCase {
  const char* name;
  ShapeOrientation orientation;
  bool swap;
  Vec3f farthest;  // where the farthest point must land
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const OrientationCase& c, std::ostream* os) {
  *os << c.name;
}

class ShapeOrientationTest : public ShapeTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(ShapeOrientationTest, TheFarthestPointLandsOnTheUnitSphereInItsDirection) {
  const OrientationCase& c = GetParam();
  testsupport::CaptureStreams cap;
  GeneratorParams p = Map();
  StrongPtr<Shape> shape = BuildShape(p, c.orientation, c.swap);
  // std::stod parses the number at the start of the text and throws if there is none, so nothing
  // but white space may be printed before the determinant.
  const std::string out = cap.Out();
  // The turn's determinant, a bare number on its own line.
  EXPECT_NEAR(std::stod(out), 1.0, 1e-5) << out;
  const std::vector<ArenaPoint> points = Contents(*shape);
  const Vec3f far = Farthest(points);
  EXPECT_NEAR(far.Length(), 1.0f, 1e-5f);
  if (c.orientation == ShapeOrientation::kAboutX) {
    // Only the y-z direction is turned: y goes to 0 and z to the negative side.
    EXPECT_NEAR(far.y, 0, 1e-5f);
    EXPECT_LT(far.z, 0);
  } else {
    // Both vectors have length 1, so their dot product is the cosine of the angle between them;
    // this tolerance allows about a quarter of a degree.
    EXPECT_NEAR(math3::Dot(far, c.farthest), 1.0f, 1e-5f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, ShapeOrientationTest,
    ::testing::Values(OrientationCase{"PrincipalAxes", ShapeOrientation::kPrincipalAxes, false, {0, 0, 1}},
                      OrientationCase{"Swapped", ShapeOrientation::kPrincipalAxes, true, {1, 0, 0}},
                      OrientationCase{"AboutX", ShapeOrientation::kAboutX, false, {0, 0, -1}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ShapeTest, AboutXKeepsEachPointsXUpToCentringAndScale) {
  testsupport::CaptureStreams cap;
  GeneratorParams p = Map();
  StrongPtr<Shape> about_x = BuildShape(p, ShapeOrientation::kAboutX, false);
  // The same orbit unturned: x of the about-x shape is k (x - mean), an affine image of the orbit's x.
  const std::vector<ArenaPoint> points = Contents(*about_x);
  GeneratorParams q = Map();
  q.Restart();
  // The replay must match the build step for step: 1000 points are dropped, and each kept point is
  // read before the next step.
  for (int i = 0; i < 1000; ++i) q.Step();
  double sum = 0;
  std::vector<float> xs;
  for (int i = 0; i < Shape::kPoints; ++i) {
    xs.push_back(static_cast<float>(q.point.x));
    sum += xs.back();
    q.Step();
  }
  const float mean = static_cast<float>(sum * (1.0 / 6000));
  float lo = 1e30f, hi = -1e30f, shape_lo = 1e30f, shape_hi = -1e30f;
  for (float x : xs) lo = std::min(lo, x - mean), hi = std::max(hi, x - mean);
  for (const ArenaPoint& a : points) shape_lo = std::min(shape_lo, a.x), shape_hi = std::max(shape_hi, a.x);
  // The scale comes from the upper ends alone, so the lower ends are an independent check. If hi
  // is 2 and shape_hi 0.5, k is 0.25, and a lo of -3 must appear as -0.75. A positive k also shows
  // that x is not mirrored.
  const float k = shape_hi / hi;
  EXPECT_GT(k, 0);
  EXPECT_NEAR(shape_lo, lo * k, 1e-4f);
  cap.Out();
}

TEST_F(ShapeTest, ColourMatrixMapsTheGeneratorBoxToTheUnitCube) {
  testsupport::CaptureStreams cap;
  GeneratorParams p = Map();
  StrongPtr<Shape> shape = BuildShape(p, ShapeOrientation::kPrincipalAxes, false);
  const float* m = shape->colour_matrix;
  for (int i = 0; i < 3; ++i) {
    // lo maps to 0 and hi to 1: the diagonal is 1 / (hi - lo), the translation -lo / (hi - lo).
    const float lo = -m[12 + i] / m[i * 5];
    // With a diagonal of 0.25 and a translation of 0.5, lo is -2 and hi is 2.
    const float hi = lo + 1 / m[i * 5];
    EXPECT_GT(hi, lo);
    EXPECT_LT(lo, 0);
    EXPECT_GT(hi, 0);
  }
  EXPECT_EQ(m[1], 0);
  EXPECT_EQ(m[3], 0);
  EXPECT_EQ(m[15], 1);
  EXPECT_EQ(shape->colour_drift, Vec3f(0, 0, -1));
  cap.Out();
}

// Draw must clamp the count it is asked for to 0 through 6000: -3 draws nothing and 10000 draws
// 6000.
struct DrawCase {
  int asked;
  int drawn;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
  *os << c.asked;
}

class ShapeDrawTest : public ShapeTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(ShapeDrawTest, DrawsAtMost6000PointsCountsThemAndUnbinds) {
  testsupport::CaptureStreams cap;
  GeneratorParams p = Map();
  StrongPtr<Shape> shape = BuildShape(p, ShapeOrientation::kPrincipalAxes, false);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The counter outlives a single draw, so it has to start at 0 for the comparison below.
  DrawnPointsCounter() = 0;
  GLuint query;
  glGenQueries(1, &query);
  // This query counts primitives before clipping, so points outside the view count too.
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  shape->Draw(GetParam().asked);
  glEndQuery(GL_PRIMITIVES_GENERATED);
  GLuint primitives = 0;
  // Asking for the result waits until GL has finished the query, so no polling is needed.
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
  glDeleteQueries(1, &query);
  EXPECT_EQ(static_cast<int>(primitives), GetParam().drawn);
  EXPECT_EQ(DrawnPointsCounter(), GetParam().drawn);
  // Starting at -1 keeps a query that writes nothing from passing as 0.
  GLint bound = -1, colours = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  glGetIntegerv(GL_COLOR_ARRAY, &colours);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(colours, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
  EXPECT_EQ(cap.Out().find("GLException"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Counts, ShapeDrawTest,
                         ::testing::Values(DrawCase{0, 0}, DrawCase{-3, 0}, DrawCase{100, 100},
                                           DrawCase{6000, 6000}, DrawCase{10000, 6000}));

}  // namespace

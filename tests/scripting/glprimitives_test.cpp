// The primitives a walk assembles in each mode, and what an array draw of them covers, in a view of a
// 64 x 64 viewport made here (no GL context).
#include "scripting/gl/glprimitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Identity matrices over a 64 x 64 viewport at the origin, a reach of 2.
GlDrawView View() {
  GlDrawView view;
  view.answered = true;
  view.placed = true;
  for (int i = 0; i < 4; ++i) view.mvp[i * 5] = 1;
  view.viewport[2] = view.viewport[3] = 64;
  view.center[0] = view.center[1] = 32;
  view.half[0] = view.half[1] = 32;
  view.reach = 2;
  view.affine = true;
  const double x[4] = {32, 0, 0, 32}, y[4] = {0, 32, 0, 32};
  for (int i = 0; i < 4; ++i) {
    view.affine_x[i] = x[i];
    view.affine_y[i] = y[i];
  }
  return view;
}

const GLenum kModes[] = {GL_POINTS,         GL_LINES,        GL_LINE_LOOP, GL_LINE_STRIP, GL_TRIANGLES,
                         GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,     GL_QUAD_STRIP, GL_POLYGON};

// The points and other primitives n vertices of the mode make.
void Assembled(GLenum mode, int64_t n, int64_t* points, int64_t* primitives) {
  *points = mode == GL_POINTS ? n : 0;
  switch (mode) {
    case GL_POINTS:
      *primitives = 0;
      return;
    case GL_LINES:
      *primitives = n / 2;
      return;
    case GL_LINE_STRIP:
      *primitives = std::max<int64_t>(n - 1, 0);
      return;
    case GL_LINE_LOOP:
      *primitives = n >= 2 ? n : 0;
      return;
    case GL_TRIANGLES:
      *primitives = n / 3;
      return;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
      *primitives = std::max<int64_t>(n - 2, 0);
      return;
    case GL_QUADS:
      *primitives = n / 4;
      return;
    case GL_QUAD_STRIP:
      *primitives = n >= 4 ? (n - 2) / 2 : 0;
      return;
    default:
      *primitives = n >= 3 ? 1 : 0;
      return;
  }
}

// Vertex by vertex, a walk prices each primitive its mode assembles: of vertices of unknown place, a
// point the box of its reach and any other the whole widened view.
TEST(GlPrimitivesWalkTest, PricesWhatEachModeAssembles) {
  const GlDrawView view = View();
  for (GLenum mode : kModes) {
    for (int64_t n = 0; n < 10; ++n) {
      GlPrimitiveWalk walk(mode, &view);
      double pixels = 0;
      for (int64_t i = 0; i < n; ++i) pixels += walk.Add(GlWindowVertex()).pixels;
      int64_t points = 0, primitives = 0;
      Assembled(mode, n, &points, &primitives);
      EXPECT_EQ(pixels, points * 4 * 4 + primitives * 68 * 68) << mode << " " << n;
    }
  }
}

// Peeked, a vertex changes nothing; taken, the next one is priced after it.
TEST(GlPrimitivesWalkTest, PeekingAVertexLeavesTheWalk) {
  const GlDrawView view = View();
  GlPrimitiveWalk walk(GL_TRIANGLES, &view);
  const double a[2] = {-1, -1}, b[2] = {1, -1}, c[2] = {-1, 1};
  walk.Add(GlPlaceVertex(view, a, 2));
  walk.Add(GlPlaceVertex(view, b, 2));
  const GlWindowVertex last = GlPlaceVertex(view, c, 2);
  EXPECT_EQ(walk.Peek(last).pixels, 68 * 68);
  EXPECT_EQ(walk.Peek(last).pixels, 68 * 68);
  walk.Take(last, walk.Peek(last));
  EXPECT_EQ(walk.Peek(last).pixels, 0);
}

// Once a vertex of its primitive has no known place, the primitive may cover the whole widened view; a
// point the box of its reach.
TEST(GlPrimitivesWalkTest, AVertexOfUnknownPlaceTakesTheView) {
  const GlDrawView view = View();
  GlPrimitiveWalk lines(GL_LINES, &view);
  const double a[2] = {0, 0};
  lines.Add(GlPlaceVertex(view, a, 2));
  EXPECT_EQ(lines.Add(GlWindowVertex()).pixels, 68 * 68);
  GlPrimitiveWalk points(GL_POINTS, &view);
  EXPECT_EQ(points.Add(GlWindowVertex()).pixels, 4 * 4);
  const double behind[4] = {0, 0, 0, -1};
  EXPECT_FALSE(GlPlaceVertex(view, behind, 4).placed);
  const double far[2] = {1e308, 1e308};
  EXPECT_FALSE(GlPlaceVertex(view, far, 2).placed);
}

// An array draw of separate primitives in an affine view is priced a primitive at a time: as the same
// vertices added one by one, coordinates that are not numbers or are infinite included.
TEST(GlPrimitivesWalkTest, ArraysArePricedAsTheirVerticesOneByOne) {
  const GlDrawView view = View();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> place(-3, 3);
  for (int components = 2; components <= 3; ++components) {
    std::vector<double> data(240 * components);
    for (double& coordinate : data) coordinate = place(random);
    data[7] = NAN;
    data[31] = INFINITY;
    std::vector<GLuint> indices;
    for (GLuint i = 0; i < 240; ++i) indices.push_back((i * 37) % 240);
    const GLuint* const orders[] = {nullptr, indices.data()};
    for (GLenum mode : kModes) {
      for (const GLuint* order : orders) {
        GlPrimitiveWalk one_by_one(mode, &view);
        double expected = 0;
        for (size_t i = 0; i < 240; ++i) {
          const size_t index = order ? order[i] : i;
          expected += one_by_one.Add(GlPlaceVertex(view, &data[index * components], components)).pixels;
        }
        GlPrimitiveWalk walk(mode, &view);
        EXPECT_EQ(walk.AddArray(view, data.data(), components, 0, order, 240, HUGE_VAL), expected)
            << mode << " " << components;
      }
    }
  }
}

}  // namespace

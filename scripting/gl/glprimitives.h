// Where the primitives a script draws land, and how many pixels each may cover at most.
// A primitive covers no more than the box around its vertices in window coordinates, widened by the
// reach of a point or a line, and clipped to the viewport widened the same way. A vertex whose place
// is not known (a program may move it, it lies behind the eye, an evaluator makes it) gives its
// primitive the whole widened viewport.
#pragma once

#include <GL/glew.h>

#include <cmath>
#include <cstdint>

// A mode no primitive walk knows: each vertex may draw the whole viewport, with points' and lines' reach.
constexpr GLenum kGlAnyMode = 0xFFFF;

// The state a draw is priced in, read from OpenGL before it.
struct GlDrawView {
  bool answered = false;    // false inside a Begin a failed script left open, where OpenGL answers nothing
  bool placed = false;      // vertex places follow the matrices (no program is bound)
  double mvp[16] = {};      // projection times modelview, column by column
  double viewport[4] = {};  // x, y, width and height
  double center[2] = {};    // the viewport's center and half its size
  double half[2] = {};
  double reach = 0;  // pixels a point or a line may draw past its vertices, rounding included
  // OpenGL's w of a vertex may lie this far from the one computed (a display list's replay, whose matrices
  // are worked out here): a vertex of no larger w is not placed.
  double error_w = 0;
  // With a w the same positive number for every vertex of w 1, window places are a linear map of the
  // coordinates (x, y, z, 1): these rows.
  bool affine = false;
  double affine_x[4] = {};
  double affine_y[4] = {};
};
// For primitives of the mode: the reach of its points, lines, or polygons as the polygon mode draws them
// (each of them for a mode no walk knows).
GlDrawView GlCurrentDrawView(GLenum mode);
// The view through the viewport (x, y, width, height) of primitives of that reach, placed by mvp
// (projection times modelview); none: places not known.
GlDrawView GlMakeDrawView(const double* viewport, const double* mvp, double reach);
// out = a times b, 4 x 4 column by column.
void GlMultiply(const double* a, const double* b, double* out);
// The point size or line width primitives of the mode draw with, given the polygon modes (front, back),
// the point size and line width set and whether a program is bound (it sets a point's size).
double GlPrimitiveSize(GLenum mode, const GLint* polygon, double point, double line, bool program);

// Pixels past its vertices a point or line of this size may draw.
double GlReach(double size);
// The largest point size or line width OpenGL draws (what a program may set for a point).
double GlLargestSize();
// The largest viewport side OpenGL takes.
double GlLargestViewportSide();
// Pixels of a viewport of that size widened by reach on every side.
double GlWidenedArea(double width, double height, double reach);
// Pixels of that many points and other primitives whose places are not known, in the view.
double GlUnplacedPixels(const GlDrawView& view, int64_t points, int64_t primitives);
// Pixels of the framebuffer drawn into; without the scissor box when ignoring_scissor. Infinity when
// OpenGL does not tell.
double GlTargetArea(bool ignoring_scissor);

// A vertex in window coordinates; not placed when its place is not known.
struct GlWindowVertex {
  double x = 0;
  double y = 0;
  bool placed = false;
};
// The vertex (2 to 4 coordinates) as the view places it.
inline GlWindowVertex GlPlaceVertex(const GlDrawView& view, const double* v, int n) {
  GlWindowVertex placed;
  if (!view.placed) return placed;
  const double z = n > 2 ? v[2] : 0;
  const double h = n > 3 ? v[3] : 1;
  if (view.affine && h == 1) {
    const double* kx = view.affine_x;
    const double* ky = view.affine_y;
    placed.x = kx[0] * v[0] + kx[1] * v[1] + kx[2] * z + kx[3];
    placed.y = ky[0] * v[0] + ky[1] * v[1] + ky[2] * z + ky[3];
    placed.placed = std::isfinite(placed.x) && std::isfinite(placed.y);
    return placed;
  }
  const double* m = view.mvp;
  const double w = m[3] * v[0] + m[7] * v[1] + m[11] * z + m[15] * h;
  // Behind the eye the clipped primitive may reach anywhere in the viewport.
  if (!(w > view.error_w)) return placed;
  const double scale = 1 / w;
  placed.x = view.center[0] + (m[0] * v[0] + m[4] * v[1] + m[8] * z + m[12] * h) * scale * view.half[0];
  placed.y = view.center[1] + (m[1] * v[0] + m[5] * v[1] + m[9] * z + m[13] * h) * scale * view.half[1];
  placed.placed = std::isfinite(placed.x) && std::isfinite(placed.y);
  return placed;
}

// The primitives OpenGL assembles from the vertices of one Begin and End or array draw, in its mode.
// A value: a caller that may refuse a vertex adds it to a copy and keeps the copy once it is charged.
class GlPrimitiveWalk {
 public:
  struct Step {
    double pixels = 0;   // what the primitives the vertex completes may cover (less when a line loop's
                         // closing line shrinks)
    double charged = 0;  // what a line loop's closing line or a polygon is charged with it
  };
  // Without a view the walk prices nothing. The view is read here.
  GlPrimitiveWalk(GLenum mode, const GlDrawView* view);
  // What the vertex would add, and adding it (with what Peek gave for it).
  Step Peek(const GlWindowVertex& v) const;
  void Take(const GlWindowVertex& v, const Step& step);
  Step Add(const GlWindowVertex& v) {
    const Step step = Peek(v);
    Take(v, step);
    return step;
  }
  // Every primitive completed from now on is widened by that many pixels more (the places of a display
  // list's replay may lie that far from OpenGL's).
  void Widen(double pixels);
  // The pixels of count vertices of a client array (components doubles each, from first or at the
  // indices; none: places not known) as the view places them, added one by one; stops once past stop.
  double AddArray(const GlDrawView& view, const double* data, int components, GLint first,
                  const GLuint* indices, size_t count, double stop);

 private:
  double Box(double x0, double y0, double x1, double y1) const;
  double Cover(const GlWindowVertex& a, const GlWindowVertex& b) const;
  double Cover(const GlWindowVertex& a, const GlWindowVertex& b, const GlWindowVertex& c) const;
  double Cover(const GlWindowVertex& a, const GlWindowVertex& b, const GlWindowVertex& c,
               const GlWindowVertex& d) const;

  GLenum mode_;
  bool pricing_;
  // The viewport widened by the reach, and what a primitive and a point of unknown place cover; a box is
  // widened by grow_ (the reach, and what Widen added).
  double left_ = 0, right_ = 0, bottom_ = 0, top_ = 0, reach_ = 0, grow_ = 0, whole_ = 0, point_ = 0;
  int64_t count_ = 0;
  int phase_ = 0;  // the vertex's place in a primitive of LINES, TRIANGLES or QUADS
  GlWindowVertex first_;
  GlWindowVertex last_[3];  // the vertex before the newest first
  // A polygon's box so far, and what a line loop's closing line or a polygon is charged already.
  double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;
  bool all_placed_ = true;
  double charged_ = 0;
};

// Rect's four corners (x1, y1, x2, y2) as the polygon OpenGL draws: 4 vertices of 2 numbers.
void GlRectVertices(const double* corners, double* vertices);

// Where the primitives a script draws land, and how many pixels each may cover at most.
// A primitive covers no more than the box around its vertices in window coordinates, widened by the
// reach of a point or a line, and clipped to the viewport widened the same way. A vertex whose place
// is not known (a program may move it, it lies behind the eye, an evaluator makes it) gives its
// primitive the whole widened viewport.
#pragma once

#include <GL/glew.h>

#include <cstdint>

// The state a draw is priced in, read from OpenGL before it.
struct GlDrawView {
  bool answered = false;   // false inside a Begin a failed script left open, where OpenGL answers nothing
  bool placed = false;     // vertex places follow the matrices (no program is bound)
  double mvp[16] = {};     // projection times modelview, column by column
  double viewport[4] = {};  // x, y, width and height
  double reach = 0;        // pixels a point or a line may draw past its vertices, rounding included
};
GlDrawView GlCurrentDrawView();

// Pixels past its vertices a point or line of this size may draw.
double GlReach(double size);
// The largest point size or line width OpenGL draws (what a program may set for a point).
double GlLargestSize();
// The largest viewport side OpenGL takes.
double GlLargestViewportSide();
// Pixels of a viewport of that size widened by reach on every side.
double GlWidenedArea(double width, double height, double reach);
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
GlWindowVertex GlPlaceVertex(const GlDrawView& view, const double* v, int n);

// The primitives OpenGL assembles from the vertices of one Begin and End or array draw, in its mode.
// A value: a caller that may refuse a vertex adds it to a copy and keeps the copy once it is charged.
class GlPrimitiveWalk {
 public:
  struct Step {
    double pixels = 0;       // what the primitives the vertex completes may cover (less when a line loop's
                             // closing line shrinks)
    int64_t points = 0;      // points completed
    int64_t primitives = 0;  // lines and polygons completed (a line loop's closing line with its 2nd vertex)
  };
  // Without a view the walk counts primitives only.
  GlPrimitiveWalk(GLenum mode, const GlDrawView* view);
  Step Add(const GlWindowVertex& v);

 private:
  double Cover(const GlWindowVertex* v, int n) const;
  double Box(double x0, double y0, double x1, double y1) const;

  GLenum mode_;
  const GlDrawView* view_;
  int64_t count_ = 0;
  GlWindowVertex first_;
  GlWindowVertex last_[3];  // the vertex before the newest first
  // A polygon's box so far, and what a line loop's closing line or a polygon is charged already.
  double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;
  bool all_placed_ = true;
  double charged_ = 0;
};

// The points and other primitives count vertices of the mode make.
void GlCountPrimitives(GLenum mode, int64_t count, int64_t* points, int64_t* primitives);

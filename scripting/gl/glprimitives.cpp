// The window-space bounds of what scripts draw.
#include "scripting/gl/glprimitives.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

namespace {

// Bounds from above how many pixels a draw may touch, working in doubles so that an unknown answer
// can be infinity. GlCurrentDrawView reads the viewport, sizes and matrices from OpenGL and passes
// them to GlMakeDrawView, whose view every later step works from. GlPrimitiveWalk then takes
// vertices in drawing order: Peek prices the primitives a vertex completes, and Take records that
// vertex, so the two must run as a pair on the same state. GlUnplacedPixels prices counts alone,
// and GlTargetArea gives the size of the surface drawn into.
constexpr double kUnknown = HUGE_VAL;

// An OpenGL query that fails leaves its output untouched, so the fallback comes back whenever
// OpenGL does not answer. Callers pick a fallback that leads to the cautious result.
GLint Integer(GLenum name, GLint fallback) {
  GLint value = fallback;
  glGetIntegerv(name, &value);
  return value;
}

// These ranges come back as smallest, then largest. An unanswered query leaves 0, which the floor
// of 1 in GlLargestSize absorbs.
double LargestOf(GLenum range) {
  GLfloat values[2] = {0, 0};
  glGetFloatv(range, values);
  return values[1];
}

// The least size of the color, depth and stencil attachments of a framebuffer object: rendering
// stays within every one. Unknown without direct state access.
double AttachedArea() {
  // GLEW leaves an entry point null when the driver lacks it, so both are tested before either is
  // called.
  if (!glGetTextureLevelParameteriv || !glGetNamedRenderbufferParameteriv) return kUnknown;
  double area = kUnknown;
  for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}) {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // An empty attachment point reports GL_NONE and does not limit the area. With nothing attached
    // the result stays infinite.
    if (type != GL_TEXTURE && type != GL_RENDERBUFFER) continue;
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    // The -1 marks a size OpenGL did not give, and such an attachment is passed over instead of
    // counting as zero pixels.
    GLint width = -1, height = -1;
    if (type == GL_TEXTURE) {
      GLint level = 0;
      glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                            GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
      // The level attached matters: level 1 of a 1024 x 1024 texture is 512 x 512 and holds a
      // quarter of the pixels.
      glGetTextureLevelParameteriv(static_cast<GLuint>(name), level, GL_TEXTURE_WIDTH, &width);
      glGetTextureLevelParameteriv(static_cast<GLuint>(name), level, GL_TEXTURE_HEIGHT, &height);
    } else {
      glGetNamedRenderbufferParameteriv(static_cast<GLuint>(name), GL_RENDERBUFFER_WIDTH, &width);
      glGetNamedRenderbufferParameteriv(static_cast<GLuint>(name), GL_RENDERBUFFER_HEIGHT, &height);
    }
    // The cast comes before the product so that large sides cannot overflow an int. A 1024 x 1024
    // color and a 512 x 512 depth attachment give 262144.
    if (width >= 0 && height >= 0) area = std::min(area, static_cast<double>(width) * height);
  }
  return area;
}

// The point size or line width the primitives of the mode draw with, read from OpenGL: only the sizes
// they draw with.
double Size(GLenum mode, bool program) {
  // Index 0 is the front face and 1 the back. Filled is the start value, so a mode without faces
  // asks for neither points nor lines on their account.
  GLint polygon[2] = {GL_FILL, GL_FILL};
  if (mode >= GL_TRIANGLES && mode <= GL_POLYGON) glGetIntegerv(GL_POLYGON_MODE, polygon);
  // The sizes it does not draw with are left at 1, which changes no result.
  const bool filled = mode >= GL_TRIANGLES && mode <= GL_POLYGON;
  // Either face is enough, since which way a polygon faces is not known here. A mode above
  // GL_POLYGON, such as kGlAnyMode, asks for both sizes.
  const bool points = mode == GL_POINTS || (filled && (polygon[0] == GL_POINT || polygon[1] == GL_POINT)) ||
                      mode > GL_POLYGON;
  const bool lines = (mode >= GL_LINES && mode <= GL_LINE_STRIP) ||
                     (filled && (polygon[0] == GL_LINE || polygon[1] == GL_LINE)) || mode > GL_POLYGON;
  GLfloat point = 1, line = 1;
  if (points) glGetFloatv(GL_POINT_SIZE, &point);
  if (lines) glGetFloatv(GL_LINE_WIDTH, &line);
  return GlPrimitiveSize(mode, polygon, point, line, program);
}

}  // namespace

GlDrawView GlCurrentDrawView(GLenum mode) {
  // The width of -1 can only survive when OpenGL does not answer, because a viewport's width is
  // never negative. The view then keeps answered false and gets an infinite reach.
  GLint viewport[4] = {0, 0, -1, -1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] < 0) {
    GlDrawView view;
    view.reach = kUnknown;
    return view;
  }
  const double box[4] = {static_cast<double>(viewport[0]), static_cast<double>(viewport[1]),
                         static_cast<double>(viewport[2]), static_cast<double>(viewport[3])};
  // With no answer the fallback of 1 counts as a bound program, so places are treated as unknown
  // and not computed from matrices that may not apply.
  const bool program = Integer(GL_CURRENT_PROGRAM, 1) != 0;
  const double reach = GlReach(Size(mode, program));
  if (program) return GlMakeDrawView(box, nullptr, reach);
  GLdouble modelview[16], projection[16], mvp[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  // The order matters: a vertex goes through the modelview matrix first, so that one stands on the
  // right.
  GlMultiply(projection, modelview, mvp);
  return GlMakeDrawView(box, mvp, reach);
}

// Fills a view from plain numbers without asking OpenGL anything. The viewport and matrix are
// copied, so the caller's arrays may go away afterwards.
GlDrawView GlMakeDrawView(const double* viewport, const double* mvp, double reach) {
  GlDrawView view;
  view.answered = true;
  for (int i = 0; i < 4; ++i) view.viewport[i] = viewport[i];
  for (int i = 0; i < 2; ++i) {
    view.half[i] = view.viewport[2 + i] / 2;
    view.center[i] = view.viewport[i] + view.half[i];
  }
  view.reach = reach;
  view.placed = mvp != nullptr;
  if (!view.placed) return view;
  for (int i = 0; i < 16; ++i) view.mvp[i] = mvp[i];
  const double* m = view.mvp;
  // For a vertex of w 1 these tests leave m[15] as the computed w, the same for all. A usual
  // perspective projection fails them because its w depends on z, and its vertices take the
  // dividing path in GlPlaceVertex.
  view.affine = m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] > 0;
  if (view.affine) {
    for (int j = 0; j < 4; ++j) {
      // Division by w and scaling to the viewport are folded into the row once. With m[0] 0.02,
      // m[15] 1 and a viewport 200 wide, one unit of x becomes 0.02 * 100 = 2 pixels.
      view.affine_x[j] = m[j * 4] / m[15] * view.half[0];
      view.affine_y[j] = m[j * 4 + 1] / m[15] * view.half[1];
    }
    // The center is added after the scaling because it is already in pixels.
    view.affine_x[3] += view.center[0];
    view.affine_y[3] += view.center[1];
  }
  return view;
}

// Row r of column c sits at c * 4 + r. The result is written while a and b are still being read,
// so out must not overlap either.
void GlMultiply(const double* a, const double* b, double* out) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = sum;
    }
  }
}

// Returns the larger of the sizes in use, with 1 standing for one not in use. Triangles with a
// front face of GL_LINE, point size 9 and line width 5 give 5, as no point is drawn.
double GlPrimitiveSize(GLenum mode, const GLint* polygon, double point, double line, bool program) {
  bool points = mode == GL_POINTS;
  bool lines = mode == GL_LINES || mode == GL_LINE_LOOP || mode == GL_LINE_STRIP;
  if (mode >= GL_TRIANGLES && mode <= GL_POLYGON) {
    for (int face = 0; face < 2; ++face) {
      points = points || polygon[face] == GL_POINT;
      lines = lines || polygon[face] == GL_LINE;
    }
  } else if (!points && !lines) {
    // A mode outside the known ones may draw either kind, so both sizes count.
    points = lines = true;
  }
  const double drawn[2] = {points ? point : 1.0, lines ? line : 1.0};
  // A size that is not a number has no known reach (std::max would pass over it).
  const double size = std::isnan(drawn[0]) || std::isnan(drawn[1]) ? NAN : std::max(drawn[0], drawn[1]);
  // A program may set its own point size, so the set one is no upper bound and the largest OpenGL
  // draws takes its place. NaN stays NaN here because std::max returns its first argument when the
  // comparison fails.
  return points && program ? std::max(size, GlLargestSize()) : size;
}

double GlReach(double size) {
  // Not a number, or past any size OpenGL draws: the reach of no known size.
  if (!(size <= 1e9)) return kUnknown;
  // Half the size lies on each side of the vertex, and one more pixel covers rounding. Size 1
  // gives 1 + 1 = 2, and size 5 gives 3 + 1 = 4.
  return std::ceil(std::max(size, 1.0) / 2) + 1;
}

double GlLargestSize() {
  return std::max({LargestOf(GL_ALIASED_POINT_SIZE_RANGE), LargestOf(GL_SMOOTH_POINT_SIZE_RANGE),
                   LargestOf(GL_ALIASED_LINE_WIDTH_RANGE), LargestOf(GL_SMOOTH_LINE_WIDTH_RANGE), 1.0});
}

double GlLargestViewportSide() {
  GLint dims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  return std::max(dims[0], dims[1]);
}

// Negative sides count as 0 before widening. A viewport of 100 x 50 with reach 2 gives 104 * 54 =
// 5616.
double GlWidenedArea(double width, double height, double reach) {
  return (std::max(width, 0.0) + 2 * reach) * (std::max(height, 0.0) + 2 * reach);
}

double GlTargetArea(bool ignoring_scissor) {
  GLint framebuffer = Integer(GL_DRAW_FRAMEBUFFER_BINDING, -1);
  if (framebuffer < 0) return kUnknown;
  if (!ignoring_scissor && glIsEnabled(GL_SCISSOR_TEST)) {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // The box bounds the draw by itself, so the framebuffer's own size is not asked for. A 100 x
    // 50 box gives 5000.
    return static_cast<double>(std::max(box[2], 0)) * std::max(box[3], 0);
  }
  // Framebuffer 0 belongs to the window and has no attachments to measure, so its size comes from
  // GLFW, in pixels and not in screen coordinates.
  if (framebuffer > 0) return AttachedArea();
  GLFWwindow* window = glfwGetCurrentContext();
  if (!window) return kUnknown;
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  return static_cast<double>(width) * height;
}

double GlUnplacedPixels(const GlDrawView& view, int64_t points, int64_t primitives) {
  const double whole = GlWidenedArea(view.viewport[2], view.viewport[3], view.reach);
  double pixels = 0;
  // A point covers at most a square of side 2 * reach, and never more than the widened viewport.
  // The test for a positive count also keeps 0 times an infinite area from giving NaN.
  if (points > 0) pixels += static_cast<double>(points) * std::min(whole, 4 * view.reach * view.reach);
  if (primitives > 0) pixels += static_cast<double>(primitives) * whole;
  return pixels;
}

// The limits are worked out once and the view is not kept. Without a view Peek returns zeros, but
// Take still counts and stores the vertices.
GlPrimitiveWalk::GlPrimitiveWalk(GLenum mode, const GlDrawView* view)
    : mode_(mode), pricing_(view != nullptr) {
  if (!view) return;
  reach_ = view->reach;
  grow_ = reach_;
  left_ = view->viewport[0] - reach_;
  right_ = view->viewport[0] + view->viewport[2] + reach_;
  bottom_ = view->viewport[1] - reach_;
  top_ = view->viewport[1] + view->viewport[3] + reach_;
  whole_ = GlWidenedArea(view->viewport[2], view->viewport[3], reach_);
  point_ = std::min(whole_, 4 * reach_ * reach_);
}

// Widens the box, then clips it to the widened viewport. With reach 2, a point well inside covers
// 4 * 4 = 16 pixels.
double GlPrimitiveWalk::Box(double x0, double y0, double x1, double y1) const {
  const double width = std::min(x1 + grow_, right_) - std::max(x0 - grow_, left_);
  const double height = std::min(y1 + grow_, top_) - std::max(y0 - grow_, bottom_);
  // A box wholly outside gives a negative side. Each is cut to 0 before the product, or two
  // negative sides would multiply to a positive area.
  return std::max(width, 0.0) * std::max(height, 0.0);
}

void GlPrimitiveWalk::Widen(double pixels) {
  // Not a number widens without bound.
  grow_ = std::max(grow_, pixels <= 0 ? reach_ : pixels >= 0 ? reach_ + pixels : HUGE_VAL);
}

double GlPrimitiveWalk::Cover(const GlWindowVertex& a, const GlWindowVertex& b) const {
  if (!(a.placed && b.placed)) return whole_;
  return Box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

double GlPrimitiveWalk::Cover(const GlWindowVertex& a, const GlWindowVertex& b,
                              const GlWindowVertex& c) const {
  if (!(a.placed && b.placed && c.placed)) return whole_;
  return Box(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
             std::max({a.y, b.y, c.y}));
}

double GlPrimitiveWalk::Cover(const GlWindowVertex& a, const GlWindowVertex& b, const GlWindowVertex& c,
                              const GlWindowVertex& d) const {
  if (!(a.placed && b.placed && c.placed && d.placed)) return whole_;
  return Box(std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}), std::max({a.x, b.x, c.x, d.x}),
             std::max({a.y, b.y, c.y, d.y}));
}

// Changes nothing in the walk, so a caller can refuse the vertex after seeing its price. Here n
// counts the vertices before v, so n >= 2 means v is at least the third.
GlPrimitiveWalk::Step GlPrimitiveWalk::Peek(const GlWindowVertex& v) const {
  Step step;
  if (!pricing_) return step;
  const int64_t n = count_;
  switch (mode_) {
    case GL_POINTS:
      step.pixels = v.placed ? Box(v.x, v.y, v.x, v.y) : point_;
      break;
    case GL_LINES:
    case GL_LINE_STRIP:
      if (mode_ == GL_LINES ? phase_ == 1 : n >= 1) step.pixels = Cover(last_[0], v);
      break;
    case GL_LINE_LOOP:
      if (n >= 1) {
        step.charged = Cover(first_, v);
        // The loop is priced as if it closed at v, so the earlier closing line is taken back. For
        // A, B, C the steps are AB + BA, then BC + CA - BA, which sum to the three sides.
        step.pixels = Cover(last_[0], v) + step.charged - charged_;
      }
      break;
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
      if (mode_ == GL_TRIANGLES ? phase_ == 2 : n >= 2) step.pixels = Cover(last_[1], last_[0], v);
      break;
    case GL_TRIANGLE_FAN:
      if (n >= 2) step.pixels = Cover(first_, last_[0], v);
      break;
    case GL_QUADS:
    case GL_QUAD_STRIP:
      // A strip gains a quad with every second vertex from the fourth on, when n is 3, 5, 7 and so
      // on.
      if (mode_ == GL_QUADS ? phase_ == 3 : n >= 3 && n % 2 == 1)
        step.pixels = Cover(last_[2], last_[1], last_[0], v);
      break;
    case GL_POLYGON:
      if (n >= 2) {
        step.charged = all_placed_ && v.placed ? Box(std::min(min_x_, v.x), std::min(min_y_, v.y),
                                                     std::max(max_x_, v.x), std::max(max_y_, v.y))
                                               : whole_;
        // The polygon is charged as one growing box, so each vertex adds only the growth and the
        // steps sum to the final box.
        step.pixels = step.charged - charged_;
      }
      break;
    default:
      // A mode this walk does not know: every vertex may draw the whole viewport.
      step.pixels = whole_;
      break;
  }
  return step;
}

void GlPrimitiveWalk::Take(const GlWindowVertex& v, const Step& step) {
  if (mode_ == GL_POLYGON) {
    min_x_ = count_ == 0 ? v.x : std::min(min_x_, v.x);
    min_y_ = count_ == 0 ? v.y : std::min(min_y_, v.y);
    max_x_ = count_ == 0 ? v.x : std::max(max_x_, v.x);
    max_y_ = count_ == 0 ? v.y : std::max(max_y_, v.y);
    all_placed_ = all_placed_ && v.placed;
  }
  // The conditions match those under which Peek sets charged for these modes. They read count_
  // before it is raised below, as Peek did.
  if ((mode_ == GL_LINE_LOOP && count_ >= 1) || (mode_ == GL_POLYGON && count_ >= 2)) charged_ = step.charged;
  const int per = mode_ == GL_LINES ? 2 : mode_ == GL_TRIANGLES ? 3 : mode_ == GL_QUADS ? 4 : 0;
  if (per) phase_ = phase_ + 1 == per ? 0 : phase_ + 1;
  if (count_ == 0) first_ = v;
  // The oldest entry is overwritten first; in the other order the newest vertex would fill all
  // three.
  last_[2] = last_[1];
  last_[1] = last_[0];
  last_[0] = v;
  ++count_;
}

double GlPrimitiveWalk::AddArray(const GlDrawView& view, const double* data, int components, GLint first,
                                 const GLuint* indices, size_t count, double stop) {
  auto index = [&](size_t i) { return indices ? indices[i] : static_cast<size_t>(first) + i; };
  // Modes whose primitives share no vertex go a primitive at a time.
  const int own = mode_ == GL_POINTS      ? 1
                  : mode_ == GL_LINES     ? 2
                  : mode_ == GL_TRIANGLES ? 3
                  : mode_ == GL_QUADS     ? 4
                                          : 0;
  // The quick path needs w 1 for each vertex, hence at most 3 components, and an empty walk, since
  // a primitive begun earlier would shift the grouping.
  if (!own || count_ != 0 || !pricing_ || !data || !view.affine || components > 3) {
    double pixels = 0;
    for (size_t i = 0; i < count && pixels <= stop; ++i) {
      pixels +=
          Add(data ? GlPlaceVertex(view, data + index(i) * components, components) : GlWindowVertex()).pixels;
    }
    return pixels;
  }
  const double* kx = view.affine_x;
  const double* ky = view.affine_y;
  double pixels = 0;
  size_t i = 0;
  // The sum is tested before each primitive, so the result may pass stop by the last one's pixels.
  // Eight vertices of GL_TRIANGLES make two rounds here and leave two over.
  for (; i + own <= count && pixels <= stop; i += own) {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    // Not finite once any coordinate is not a number or infinite, which min and max would pass over.
    double sum = 0;
    for (int k = 0; k < own; ++k) {
      const double* v = data + index(i + k) * components;
      const double z = components > 2 ? v[2] : 0;
      const double x = kx[0] * v[0] + kx[1] * v[1] + kx[2] * z + kx[3];
      const double y = ky[0] * v[0] + ky[1] * v[1] + ky[2] * z + ky[3];
      sum += x + y;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
    pixels += std::isfinite(sum) ? Box(x0, y0, x1, y1) : own == 1 ? point_ : whole_;
  }
  // The vertices of a primitive not complete yet stay in the walk, for the vertices added after them.
  if (pixels > stop) return pixels;
  // Fewer than own vertices remain, so none completes a primitive and the pixels Add returns are
  // zero.
  for (; i < count; ++i) Add(GlPlaceVertex(view, data + index(i) * components, components));
  return pixels;
}

// Walks round the rectangle so that neighbors share a side: corners 1, 2, 5, 6 give (1,2), (5,2),
// (5,6), (1,6). The local copy lets both arrays overlap.
void GlRectVertices(const double* corners, double* vertices) {
  const double v[8] = {corners[0], corners[1], corners[2], corners[1],
                       corners[2], corners[3], corners[0], corners[3]};
  for (int i = 0; i < 8; ++i) vertices[i] = v[i];
}

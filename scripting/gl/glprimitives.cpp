// The window-space bounds of what scripts draw.
#include "scripting/gl/glprimitives.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kUnknown = HUGE_VAL;

GLint Integer(GLenum name, GLint fallback) {
  GLint value = fallback;
  glGetIntegerv(name, &value);
  return value;
}

double LargestOf(GLenum range) {
  GLfloat values[2] = {0, 0};
  glGetFloatv(range, values);
  return values[1];
}

// The least size of the color, depth and stencil attachments of a framebuffer object: rendering
// stays within every one. Unknown without direct state access.
double AttachedArea() {
  if (!glGetTextureLevelParameteriv || !glGetNamedRenderbufferParameteriv) return kUnknown;
  double area = kUnknown;
  for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}) {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    if (type != GL_TEXTURE && type != GL_RENDERBUFFER) continue;
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &name);
    GLint width = -1, height = -1;
    if (type == GL_TEXTURE) {
      GLint level = 0;
      glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                            GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
      glGetTextureLevelParameteriv(static_cast<GLuint>(name), level, GL_TEXTURE_WIDTH, &width);
      glGetTextureLevelParameteriv(static_cast<GLuint>(name), level, GL_TEXTURE_HEIGHT, &height);
    } else {
      glGetNamedRenderbufferParameteriv(static_cast<GLuint>(name), GL_RENDERBUFFER_WIDTH, &width);
      glGetNamedRenderbufferParameteriv(static_cast<GLuint>(name), GL_RENDERBUFFER_HEIGHT, &height);
    }
    if (width >= 0 && height >= 0) area = std::min(area, static_cast<double>(width) * height);
  }
  return area;
}

}  // namespace

GlDrawView GlCurrentDrawView() {
  GlDrawView view;
  GLint viewport[4] = {0, 0, -1, -1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] < 0) {
    view.reach = kUnknown;
    return view;
  }
  view.answered = true;
  for (int i = 0; i < 4; ++i) view.viewport[i] = viewport[i];
  GLfloat point = 1, line = 1;
  glGetFloatv(GL_POINT_SIZE, &point);
  glGetFloatv(GL_LINE_WIDTH, &line);
  double size = std::max(point, line);
  view.placed = Integer(GL_CURRENT_PROGRAM, 1) == 0;
  if (!view.placed) {
    // A program sets a point's size as it likes.
    view.reach = GlReach(std::max(size, GlLargestSize()));
    return view;
  }
  view.reach = GlReach(size);
  GLdouble modelview[16], projection[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelview[c * 4 + k];
      view.mvp[c * 4 + r] = sum;
    }
  }
  return view;
}

double GlReach(double size) {
  // Not a number, or past any size OpenGL draws: the reach of no known size.
  if (!(size <= 1e9)) return kUnknown;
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

double GlWidenedArea(double width, double height, double reach) {
  return (std::max(width, 0.0) + 2 * reach) * (std::max(height, 0.0) + 2 * reach);
}

double GlTargetArea(bool ignoring_scissor) {
  GLint framebuffer = Integer(GL_DRAW_FRAMEBUFFER_BINDING, -1);
  if (framebuffer < 0) return kUnknown;
  if (!ignoring_scissor && glIsEnabled(GL_SCISSOR_TEST)) {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return static_cast<double>(std::max(box[2], 0)) * std::max(box[3], 0);
  }
  if (framebuffer > 0) return AttachedArea();
  GLFWwindow* window = glfwGetCurrentContext();
  if (!window) return kUnknown;
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  return static_cast<double>(width) * height;
}

GlWindowVertex GlPlaceVertex(const GlDrawView& view, const double* v, int n) {
  GlWindowVertex placed;
  if (!view.placed) return placed;
  const double in[4] = {v[0], v[1], n > 2 ? v[2] : 0, n > 3 ? v[3] : 1};
  const double* m = view.mvp;
  const double x = m[0] * in[0] + m[4] * in[1] + m[8] * in[2] + m[12] * in[3];
  const double y = m[1] * in[0] + m[5] * in[1] + m[9] * in[2] + m[13] * in[3];
  const double w = m[3] * in[0] + m[7] * in[1] + m[11] * in[2] + m[15] * in[3];
  // Behind the eye the clipped primitive may reach anywhere in the viewport.
  if (!(w > 0)) return placed;
  placed.x = view.viewport[0] + (x / w + 1) * view.viewport[2] / 2;
  placed.y = view.viewport[1] + (y / w + 1) * view.viewport[3] / 2;
  placed.placed = std::isfinite(placed.x) && std::isfinite(placed.y);
  return placed;
}

GlPrimitiveWalk::GlPrimitiveWalk(GLenum mode, const GlDrawView* view) : mode_(mode), view_(view) {}

double GlPrimitiveWalk::Box(double x0, double y0, double x1, double y1) const {
  const double r = view_->reach;
  const double* vp = view_->viewport;
  const double width = std::min(x1 + r, vp[0] + vp[2] + r) - std::max(x0 - r, vp[0] - r);
  const double height = std::min(y1 + r, vp[1] + vp[3] + r) - std::max(y0 - r, vp[1] - r);
  return std::max(width, 0.0) * std::max(height, 0.0);
}

double GlPrimitiveWalk::Cover(const GlWindowVertex* v, int n) const {
  const double whole = GlWidenedArea(view_->viewport[2], view_->viewport[3], view_->reach);
  double x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y;
  for (int i = 0; i < n; ++i) {
    if (!v[i].placed) return n == 1 ? std::min(whole, 4 * view_->reach * view_->reach) : whole;
    x0 = std::min(x0, v[i].x);
    y0 = std::min(y0, v[i].y);
    x1 = std::max(x1, v[i].x);
    y1 = std::max(y1, v[i].y);
  }
  return Box(x0, y0, x1, y1);
}

GlPrimitiveWalk::Step GlPrimitiveWalk::Add(const GlWindowVertex& v) {
  Step step;
  const int64_t n = count_;
  const bool pricing = view_ != nullptr;
  const GlWindowVertex line[2] = {last_[0], v};
  const GlWindowVertex triangle[3] = {last_[1], last_[0], v};
  const GlWindowVertex quad[4] = {last_[2], last_[1], last_[0], v};
  bool complete = false;
  switch (mode_) {
    case GL_POINTS:
      step.points = 1;
      if (pricing) step.pixels = Cover(&v, 1);
      break;
    case GL_LINES:
    case GL_LINE_STRIP:
      complete = mode_ == GL_LINES ? n % 2 == 1 : n >= 1;
      if (complete && pricing) step.pixels = Cover(line, 2);
      break;
    case GL_LINE_LOOP:
      if (n >= 1) {
        step.primitives = n == 1 ? 2 : 1;
        if (pricing) {
          const GlWindowVertex closing[2] = {first_, v};
          const double closed = Cover(closing, 2);
          step.pixels = Cover(line, 2) + closed - charged_;
          charged_ = closed;
        }
      }
      break;
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
      complete = mode_ == GL_TRIANGLES ? n % 3 == 2 : n >= 2;
      if (complete && pricing) step.pixels = Cover(triangle, 3);
      break;
    case GL_TRIANGLE_FAN:
      complete = n >= 2;
      if (complete && pricing) {
        const GlWindowVertex fan[3] = {first_, last_[0], v};
        step.pixels = Cover(fan, 3);
      }
      break;
    case GL_QUADS:
    case GL_QUAD_STRIP:
      complete = mode_ == GL_QUADS ? n % 4 == 3 : n >= 3 && n % 2 == 1;
      if (complete && pricing) step.pixels = Cover(quad, 4);
      break;
    case GL_POLYGON:
      min_x_ = n == 0 ? v.x : std::min(min_x_, v.x);
      min_y_ = n == 0 ? v.y : std::min(min_y_, v.y);
      max_x_ = n == 0 ? v.x : std::max(max_x_, v.x);
      max_y_ = n == 0 ? v.y : std::max(max_y_, v.y);
      all_placed_ = all_placed_ && v.placed;
      if (n >= 2) {
        step.primitives = n == 2 ? 1 : 0;
        if (pricing) {
          const double cover = all_placed_ ? Box(min_x_, min_y_, max_x_, max_y_)
                                           : GlWidenedArea(view_->viewport[2], view_->viewport[3], view_->reach);
          step.pixels = cover - charged_;
          charged_ = cover;
        }
      }
      break;
    default:
      // A mode this walk does not know: every vertex may draw the whole viewport.
      step.primitives = 1;
      if (pricing) step.pixels = GlWidenedArea(view_->viewport[2], view_->viewport[3], view_->reach);
      break;
  }
  if (complete) step.primitives = 1;
  if (n == 0) first_ = v;
  last_[2] = last_[1];
  last_[1] = last_[0];
  last_[0] = v;
  ++count_;
  return step;
}

void GlCountPrimitives(GLenum mode, int64_t count, int64_t* points, int64_t* primitives) {
  const int64_t n = std::max<int64_t>(count, 0);
  *points = 0;
  switch (mode) {
    case GL_POINTS:
      *points = n;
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
    case GL_POLYGON:
      *primitives = n >= 3 ? 1 : 0;
      return;
    default:
      *primitives = n;
      return;
  }
}

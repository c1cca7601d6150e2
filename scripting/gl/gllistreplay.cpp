// The walk of a display-list replay that prices it.
#include "scripting/gl/gllistreplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "scripting/gl/gldisplaylists.h"
#include "scripting/gl/gldrawwork.h"
#include "scripting/gl/gllistcontent.h"
#include "scripting/gl/glprimitives.h"
#include "scripting/gl/gltransform.h"

namespace {

// A place within this many pixels of OpenGL's is within the pixel of rounding a primitive's reach adds.
constexpr double kReplayPlaceSlack = 1.0 / 64;

enum class MatrixTarget { kUnread, kModelview, kProjection, kOther, kUncertain };

MatrixTarget TargetOf(GLenum mode, bool read) {
  switch (mode) {
    case GL_MODELVIEW:
      return MatrixTarget::kModelview;
    case GL_PROJECTION:
      return MatrixTarget::kProjection;
    case GL_TEXTURE:
      return MatrixTarget::kOther;
    default:
      // A mode OpenGL reports is its own stack; one a script sets OpenGL may refuse.
      return read ? MatrixTarget::kOther : MatrixTarget::kUncertain;
  }
}

struct MatrixStack {
  GlTransform top;
  std::vector<GlTransform> pushed;  // pushed in the replay
  int depth = 0;                    // OpenGL's, once read
  int most = 0;
  GLenum depth_name, most_name;
};

// What a PushAttrib in the replay saved of the state the walk follows.
struct SavedAttribs {
  GLbitfield mask;
  double viewport[4];
  MatrixTarget target;
  double point, line;
  GLint polygon[2];
};

class ReplayWalk {
 public:
  explicit ReplayWalk(double stop) : stop_(stop) {}

  // Reads OpenGL's state; false where it answers nothing.
  bool Start() {
    GLint viewport[4] = {0, 0, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] < 0) return false;
    for (int i = 0; i < 4; ++i) viewport_[i] = viewport[i];
    GLint program = 1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    program_ = program != 0;
    glGetIntegerv(GL_POLYGON_MODE, polygon_);
    GLfloat point = 1, line = 1;
    glGetFloatv(GL_POINT_SIZE, &point);
    glGetFloatv(GL_LINE_WIDTH, &line);
    point_ = point;
    line_ = line;
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    stacks_[0].top = GlExactTransform(m);
    stacks_[0].depth_name = GL_MODELVIEW_STACK_DEPTH;
    stacks_[0].most_name = GL_MAX_MODELVIEW_STACK_DEPTH;
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    stacks_[1].top = GlExactTransform(m);
    stacks_[1].depth_name = GL_PROJECTION_STACK_DEPTH;
    stacks_[1].most_name = GL_MAX_PROJECTION_STACK_DEPTH;
    return true;
  }

  bool Visit(GLuint list, int depth) {
    const GlListContent* content = GlListContentOf(list);
    // A list the script did not record: OpenGL has none of that name.
    if (!content) return Add(kPixelsPerUnit);
    // Each list visited counts, so that the walk of lists calling lists ends soon after the bound.
    if (!Add(static_cast<double>(std::max<int64_t>(content->units, 1)) * kPixelsPerUnit)) return false;
    if (content->targets > 0 &&
        !Add(static_cast<double>(content->targets) * TargetArea() * kCoveredPixelPrice))
      return false;
    for (const GlListOp& op : content->ops) {
      if (!Run(*content, op, depth)) return false;
    }
    return true;
  }

  double pixels() const { return pixels_; }

 private:
  bool Add(double pixels) {
    pixels_ += pixels;
    return pixels_ <= stop_;
  }

  bool Refuse() {
    pixels_ = HUGE_VAL;
    return false;
  }

  bool Run(const GlListContent& content, const GlListOp& op, int depth) {
    const double* numbers = content.numbers.data() + op.at;
    switch (op.kind) {
      case GlListOpKind::kBegin:
        if (open_ || op.value > GL_POLYGON) return Refuse();
        open_ = true;
        begin_view_ = View(op.value);
        walk_ = GlPrimitiveWalk(op.value, &begin_view_);
        return true;
      case GlListOpKind::kEnd:
        open_ = false;
        return true;
      case GlListOpKind::kVertices:
        // Outside a Begin OpenGL draws no vertex: each is priced as a primitive of unknown place.
        if (!open_) return Add(GlUnplacedPixels(View(kGlAnyMode), 0, op.count) * kCoveredPixelPrice);
        return AddRun(begin_view_, &walk_, numbers, op.components, op.count);
      case GlListOpKind::kDraw:
      case GlListOpKind::kRect:
        return !open_ && Draw(op, numbers);
      case GlListOpKind::kMesh:
        return Add(GlUnplacedPixels(View(kGlAnyMode), static_cast<int64_t>(numbers[0]),
                                    static_cast<int64_t>(numbers[1])) *
                   kCoveredPixelPrice);
      case GlListOpKind::kCallList:
        return depth >= kMaxNesting || Visit(op.value, depth + 1);
      default:
        // The state OpenGL keeps between Begin and End is the one the walk took at Begin.
        return !open_ && ChangeState(op, numbers);
    }
  }

  // An array draw or a Rect: primitives of their own.
  bool Draw(const GlListOp& op, const double* numbers) {
    double rect[kGlRunBoundNumbers + 8];
    GLenum mode = op.value;
    int components = op.components;
    uint32_t count = op.count;
    if (op.kind == GlListOpKind::kRect) {
      GlRectVertices(numbers, rect + kGlRunBoundNumbers);
      for (int i = 0; i < kGlRunBoundNumbers; ++i) rect[i] = i == 3 ? 1 : 0;
      for (int i = 0; i < 8; ++i)
        rect[i % 2] = std::max(rect[i % 2], std::fabs(rect[kGlRunBoundNumbers + i]));
      numbers = rect;
      mode = GL_POLYGON;
      components = 2;
      count = 4;
    }
    const GlDrawView view = View(mode);
    GlPrimitiveWalk walk(mode, &view);
    return AddRun(view, &walk, components ? numbers : nullptr, components, count);
  }

  // A run of vertices (after their bound; null: places not known) added to the walk, each placed in the
  // view with the error of the replay's matrices at them.
  bool AddRun(const GlDrawView& base, GlPrimitiveWalk* walk, const double* numbers, int components,
              uint32_t count) {
    GlDrawView view = base;
    const double* data = numbers ? numbers + kGlRunBoundNumbers : nullptr;
    if (data && view.placed) Bound(numbers, data, components, count, &view, walk);
    return Add(walk->AddArray(view, view.placed ? data : nullptr, components, 0, nullptr, count,
                              (stop_ - pixels_) / kCoveredPixelPrice) *
               kCoveredPixelPrice);
  }

  // OpenGL's place of each vertex lies within (ex + |ndc| ew) / (w - ew) of the one computed, where ex and
  // ew bound the error of x (y) and w at the largest coordinates of the run: the primitives are widened by
  // that, at the smallest w, within twice the viewport (a vertex past it stays past the viewport's edge).
  // Where that is more than half the viewport the run's places are not known.
  void Bound(const double* bound, const double* data, int components, uint32_t count, GlDrawView* view,
             GlPrimitiveWalk* walk) {
    const double* e = mvp_.error;
    double ex = 0, ey = 0, ew = 0;
    for (int j = 0; j < 4; ++j) {
      ex += e[j * 4] * bound[j];
      ey += e[j * 4 + 1] * bound[j];
      ew += e[j * 4 + 3] * bound[j];
    }
    view->error_w = ew;
    const double* m = view->mvp;
    double least = HUGE_VAL;
    if (view->affine && components < 4) {
      least = m[15];
    } else {
      for (uint32_t i = 0; i < count; ++i) {
        const double* v = data + size_t{i} * components;
        const double z = components > 2 ? v[2] : 0, h = components > 3 ? v[3] : 1;
        const double w = m[3] * v[0] + m[7] * v[1] + m[11] * z + m[15] * h;
        if (w > ew) least = std::min(least, w);
      }
    }
    if (!(m[15] > ew)) view->affine = false;
    const double room = least - ew;
    const double x = (ex + 2 * ew) / room, y = (ey + 2 * ew) / room;
    if (!(room > 0 && x <= 0.5 && y <= 0.5)) {
      view->placed = false;
      return;
    }
    const double pixels = std::max(x * view->half[0], y * view->half[1]);
    if (pixels > kReplayPlaceSlack) walk->Widen(pixels);
  }

  GlDrawView View(GLenum mode) {
    const double reach = GlReach(GlPrimitiveSize(mode, polygon_, point_, line_, program_));
    if (program_ || lost_) return GlMakeDrawView(viewport_, nullptr, reach);
    if (mvp_stale_) {
      mvp_ = GlCompose(stacks_[1].top, stacks_[0].top);
      mvp_stale_ = false;
    }
    return GlMakeDrawView(viewport_, mvp_.m, reach);
  }

  bool ChangeState(const GlListOp& op, const double* numbers) {
    switch (op.kind) {
      case GlListOpKind::kMatrixMode:
        target_ = TargetOf(op.value, false);
        return true;
      case GlListOpKind::kLoadIdentity:
      case GlListOpKind::kMatrixCall:
      case GlListOpKind::kPushMatrix:
      case GlListOpKind::kPopMatrix:
        ChangeMatrix(op, numbers);
        return true;
      case GlListOpKind::kViewport:
        // OpenGL refuses a negative size and takes no larger one than it can.
        if (numbers[2] >= 0 && numbers[3] >= 0) {
          viewport_[0] = numbers[0];
          viewport_[1] = numbers[1];
          viewport_[2] = std::min(numbers[2], LargestSide());
          viewport_[3] = std::min(numbers[3], LargestSide());
        }
        return true;
      case GlListOpKind::kPushAttrib:
        PushAttrib(op.value);
        return true;
      case GlListOpKind::kPopAttrib:
        PopAttrib();
        return true;
      case GlListOpKind::kPointSize:
        if (!(numbers[0] <= 0)) point_ = numbers[0];
        return true;
      case GlListOpKind::kLineWidth:
        if (!(numbers[0] <= 0)) line_ = numbers[0];
        return true;
      case GlListOpKind::kPolygonMode:
        SetPolygonMode(op.value, static_cast<GLenum>(numbers[0]));
        return true;
      case GlListOpKind::kUseProgram:
        // A program OpenGL refuses leaves the one before: places known or not, priced as not.
        program_ = op.value != 0;
        return true;
      default:
        return Refuse();
    }
  }

  void ChangeMatrix(const GlListOp& op, const double* numbers) {
    if (lost_) return;
    if (target_ == MatrixTarget::kUnread) {
      GLint mode = GL_MODELVIEW;
      glGetIntegerv(GL_MATRIX_MODE, &mode);
      target_ = TargetOf(static_cast<GLenum>(mode), true);
    }
    // A change that may go to either stack leaves both unknown, and their depths.
    if (target_ == MatrixTarget::kUncertain) {
      lost_ = true;
      return;
    }
    if (target_ == MatrixTarget::kOther) return;
    MatrixStack& s = stacks_[target_ == MatrixTarget::kModelview ? 0 : 1];
    mvp_stale_ = true;
    switch (op.kind) {
      case GlListOpKind::kLoadIdentity:
        s.top = GlIdentityTransform();
        return;
      case GlListOpKind::kMatrixCall:
        GlApplyMatrixCall(static_cast<GlMatrixCall>(op.value), numbers, &s.top);
        return;
      default:
        break;
    }
    if (s.most == 0) {
      glGetIntegerv(s.depth_name, &s.depth);
      glGetIntegerv(s.most_name, &s.most);
      if (s.most <= 0) {
        lost_ = true;
        return;
      }
    }
    // OpenGL ignores a push past its stack and a pop of its last matrix.
    if (op.kind == GlListOpKind::kPushMatrix) {
      if (s.depth >= s.most) return;
      s.pushed.push_back(s.top);
      ++s.depth;
      return;
    }
    if (s.depth <= 1) return;
    --s.depth;
    // Below the replay's pushes lies what the script pushed before it.
    if (s.pushed.empty()) {
      s.top = GlUnknownTransform();
      return;
    }
    s.top = s.pushed.back();
    s.pushed.pop_back();
  }

  void PushAttrib(GLbitfield mask) {
    ReadAttribDepth();
    if (attrib_depth_ >= attrib_most_) return;
    ++attrib_depth_;
    if ((mask & GL_TRANSFORM_BIT) && target_ == MatrixTarget::kUnread) {
      GLint mode = GL_MODELVIEW;
      glGetIntegerv(GL_MATRIX_MODE, &mode);
      target_ = TargetOf(static_cast<GLenum>(mode), true);
    }
    SavedAttribs saved{mask, {}, target_, point_, line_, {polygon_[0], polygon_[1]}};
    for (int i = 0; i < 4; ++i) saved.viewport[i] = viewport_[i];
    attribs_.push_back(saved);
  }

  void PopAttrib() {
    ReadAttribDepth();
    if (attrib_depth_ <= 0) return;
    --attrib_depth_;
    if (attribs_.empty()) {
      // What the script pushed before the replay: anything OpenGL takes.
      viewport_[0] = viewport_[1] = 0;
      viewport_[2] = viewport_[3] = LargestSide();
      target_ = MatrixTarget::kUncertain;
      point_ = line_ = GlLargestSize();
      polygon_[0] = GL_POINT;
      polygon_[1] = GL_LINE;
      return;
    }
    const SavedAttribs& saved = attribs_.back();
    if (saved.mask & GL_VIEWPORT_BIT) {
      for (int i = 0; i < 4; ++i) viewport_[i] = saved.viewport[i];
    }
    if (saved.mask & GL_TRANSFORM_BIT) target_ = saved.target;
    if (saved.mask & GL_POINT_BIT) point_ = saved.point;
    if (saved.mask & GL_LINE_BIT) line_ = saved.line;
    if (saved.mask & GL_POLYGON_BIT) {
      polygon_[0] = saved.polygon[0];
      polygon_[1] = saved.polygon[1];
    }
    attribs_.pop_back();
  }

  void ReadAttribDepth() {
    if (attrib_most_ > 0) return;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attrib_depth_);
    glGetIntegerv(GL_MAX_ATTRIB_STACK_DEPTH, &attrib_most_);
  }

  // OpenGL refuses a face or mode it does not know.
  void SetPolygonMode(GLenum face, GLenum mode) {
    if (mode != GL_POINT && mode != GL_LINE && mode != GL_FILL) return;
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) polygon_[0] = static_cast<GLint>(mode);
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) polygon_[1] = static_cast<GLint>(mode);
  }

  double LargestSide() {
    if (largest_side_ < 0) largest_side_ = GlLargestViewportSide();
    return largest_side_;
  }

  double TargetArea() {
    if (target_area_ < 0) target_area_ = GlTargetArea(true);
    return target_area_;
  }

  double stop_;
  double pixels_ = 0;
  double viewport_[4] = {};
  bool program_ = false;
  GLint polygon_[2] = {GL_FILL, GL_FILL};
  double point_ = 1, line_ = 1;
  MatrixStack stacks_[2];  // modelview, projection
  MatrixTarget target_ = MatrixTarget::kUnread;
  bool lost_ = false;  // the matrices are not known for the rest of the replay
  GlTransform mvp_;
  bool mvp_stale_ = true;
  std::vector<SavedAttribs> attribs_;  // pushed in the replay
  GLint attrib_depth_ = 0, attrib_most_ = 0;
  double largest_side_ = -1, target_area_ = -1;
  bool open_ = false;  // inside a Begin
  GlDrawView begin_view_;
  GlPrimitiveWalk walk_{GL_POINTS, nullptr};
};

}  // namespace

double GlListReplayPixels(const GLuint* lists, size_t count, GLuint base, double stop) {
  ReplayWalk walk(stop);
  if (!walk.Start()) return HUGE_VAL;
  for (size_t i = 0; i < count; ++i) {
    if (!walk.Visit(base + lists[i], 1)) return HUGE_VAL;
  }
  return walk.pixels();
}

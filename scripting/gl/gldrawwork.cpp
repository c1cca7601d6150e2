// The price of each kind of draw a script makes, and the frame's account of them.
#include "scripting/gl/gldrawwork.h"

#include <algorithm>
#include <cmath>

#include "scripting/gl/glarrays.h"
#include "scripting/gl/gldisplaylists.h"
#include "scripting/gl/glevaluatorwork.h"
#include "scripting/gl/gllistreplay.h"
#include "scripting/gl/glprimitives.h"
#include "scripting/gl/glscratch.h"

namespace {

// The account is kept in pixels: a unit is kPixelsPerUnit of them.
constexpr double kLimit = static_cast<double>(kMaxFrameDrawWork) * kPixelsPerUnit;
constexpr double kVertex = kPixelsPerUnit;

double used = 0;

// The Begin OpenGL has open for a script, as far as the script's calls show: an End the program gives
// in between leaves it open here, which prices vertices OpenGL then ignores.
struct OpenBegin {
  bool active = false;
  GLuint list = 0;         // the list recording it
  bool executing = false;  // OpenGL runs it (no list, or a list compiled and executed)
  GlDrawView view;
  GlPrimitiveWalk walk{GL_POINTS, nullptr};
};
OpenBegin open_begin;

// Pixels of count primitives of that many pixels each; none for none, whatever each may cover.
double Times(int64_t count, double pixels) {
  return count > 0 ? static_cast<double>(count) * pixels : 0;
}

// Raised before the call does anything; a price that is not a number is refused too. The call is named
// prefix and fn.
void ChargeNamed(lua_State* L, double pixels, const char* prefix, const char* fn) {
  if (GlFrameWorkFits(pixels)) {
    used += pixels;
    return;
  }
  ReleaseGlTemporaries();
  luaL_error(L, "%s%s : a frame draws at most %d units of work, and this call needs more than the %d left",
             prefix, fn, static_cast<int>(kMaxFrameDrawWork), static_cast<int>(GlDrawWorkLeft()));
}

void Charge(lua_State* L, double pixels, const char* fn) {
  ChargeNamed(L, pixels, "gl.", fn);
}

// Pixels of the work of evaluating points with that many terms each.
double EvaluationPixels(int64_t evaluations, int64_t terms) {
  return Times(evaluations, static_cast<double>(terms) / kEvalTermsPerPixel);
}

void OpenBeginFor(GLenum mode) {
  OpenBegin& begin = open_begin;
  const bool executing = GlListExecuting();
  begin.active = true;
  begin.list = GlListRecorded();
  begin.executing = executing;
  begin.view = executing ? GlCurrentDrawView(mode) : GlDrawView();
  // Unanswered, OpenGL is inside a Begin already and ignores this one.
  if (executing && !begin.view.answered) mode = kGlAnyMode;
  begin.walk = GlPrimitiveWalk(mode, executing ? &begin.view : nullptr);
}

// A vertex given between Begin and End (n numbers; none: its place is not known). The list being
// recorded keeps it, where its replay may join it to any primitive. One that OpenGL draws outside the
// Begin seen (a script's from an earlier call the program did not end) may complete any primitive.
void AddVertex(lua_State* L, const double* v, int n, const char* fn) {
  OpenBegin& begin = open_begin;
  const bool recorded = GlListKeep(L, GlListVertexNumbers(v, n), fn);
  if (!GlListExecuting()) return GlListAddVertex(v, n);
  if (!(begin.active && begin.executing)) {
    if (GlAnswers()) {
      if (recorded) GlListAddVertex(v, n);
      return;
    }
    OpenBeginFor(kGlAnyMode);
  }
  const GlWindowVertex placed = v ? GlPlaceVertex(begin.view, v, n) : GlWindowVertex();
  const GlPrimitiveWalk::Step step = begin.walk.Peek(placed);
  Charge(L, kVertex + step.pixels * kCoveredPixelPrice, fn);
  begin.walk.Take(placed, step);
  if (recorded) GlListAddVertex(v, n);
}

}  // namespace

void GlDrawFrameBegan() {
  used = 0;
}

double GlDrawWorkLeft() {
  return std::floor(std::max(kLimit - used, 0.0) / kPixelsPerUnit);
}

void GlChargeFrameWork(lua_State* L, double pixels, const char* call) {
  ChargeNamed(L, pixels, "", call);
}

bool GlFrameWorkFits(double pixels) {
  return pixels <= kLimit - used;
}

void GlRefundFrameWork(double pixels) {
  used = std::max(used - pixels, 0.0);
}

void GlDrawBegin(lua_State* L, GLenum mode, const char* fn) {
  GlListAddCall(L, GlListOpKind::kBegin, mode, nullptr, 0, fn);
  OpenBeginFor(mode);
}

void GlDrawVertex(lua_State* L, const double* v, int n, const char* fn) {
  AddVertex(L, v, n, fn);
}

void GlDrawArrayVertex(lua_State* L, size_t index, const char* fn) {
  const double* data = nullptr;
  int components = 0;
  if (!GlBeginVertexArray(&data, &components)) return GlDrawUnplacedVertex(L, fn);
  AddVertex(L, data + index * components, components, fn);
}

void GlDrawUnplacedVertex(lua_State* L, const char* fn) {
  AddVertex(L, nullptr, 2, fn);
}

void GlDrawEnd(lua_State* L, const char* fn) {
  GlListAddCall(L, GlListOpKind::kEnd, 0, nullptr, 0, fn);
  open_begin.active = false;
}

void GlDrawRect(lua_State* L, const double* corners, const char* fn) {
  GlListAddWork(4);
  GlListAddCall(L, GlListOpKind::kRect, 0, corners, 4, fn);
  if (!GlListExecuting()) return;
  const GlDrawView view = GlCurrentDrawView(GL_POLYGON);
  GlPrimitiveWalk walk(GL_POLYGON, &view);
  double vertices[8];
  GlRectVertices(corners, vertices);
  double pixels = 4 * kVertex;
  for (int i = 0; i < 4; ++i)
    pixels += walk.Add(GlPlaceVertex(view, vertices + 2 * i, 2)).pixels * kCoveredPixelPrice;
  Charge(L, view.answered ? pixels : HUGE_VAL, fn);
}

void GlDrawArrays(lua_State* L, GLenum mode, GLint first, size_t count, const GLuint* indices,
                  const char* fn) {
  if (count == 0) return;
  const double* data = nullptr;
  int components = 0;
  const bool placed = GlCurrentVertexArray(&data, &components);
  if (!placed) data = nullptr;
  GlListAddWork(static_cast<int64_t>(count));
  if (GlListKeep(L, GlListDrawNumbers(data, components, count), fn)) {
    GlListAddDraw(mode, data, components, first, indices, count);
  }
  if (!GlListExecuting()) return;
  const GlDrawView view = GlCurrentDrawView(mode);
  GlPrimitiveWalk walk(mode, &view);
  const double vertices = Times(static_cast<int64_t>(count), kVertex);
  // The walk stops once the price passes what is left: the call is refused then anyway.
  const double pixels = walk.AddArray(view, data, components, first, indices, count,
                                      (kLimit - used - vertices) / kCoveredPixelPrice) *
                        kCoveredPixelPrice;
  Charge(L, view.answered ? vertices + pixels : HUGE_VAL, fn);
}

void GlDrawMesh(lua_State* L, int dimensions, int64_t grid_points, int64_t evaluations, int64_t points,
                int64_t primitives, const char* fn) {
  GlListAddWork(grid_points);
  GlListAddPixels(EvaluationPixels(evaluations, GlWorstEvaluatorTerms(dimensions)));
  const double counts[2] = {static_cast<double>(points), static_cast<double>(primitives)};
  GlListAddCall(L, GlListOpKind::kMesh, 0, counts, 2, fn);
  if (!GlListExecuting()) return;
  const GlDrawView view = GlCurrentDrawView(kGlAnyMode);
  if (!view.answered) return Charge(L, HUGE_VAL, fn);
  Charge(L,
         Times(grid_points, kVertex) + EvaluationPixels(evaluations, GlEvaluatorTerms(dimensions)) +
             GlUnplacedPixels(view, points, primitives) * kCoveredPixelPrice,
         fn);
}

void GlDrawEvaluated(lua_State* L, int dimensions, const char* fn) {
  const double pixels = EvaluationPixels(1, GlWorstEvaluatorTerms(dimensions));
  GlListAddPixels(pixels);
  if (GlListExecuting()) Charge(L, pixels, fn);
}

void GlDrawPixels(lua_State* L, int64_t width, int64_t height, bool zoomed, const char* fn) {
  if (width <= 0 || height <= 0) return;
  const double pixels = static_cast<double>(width) * height;
  GlListAddPixels(pixels * (kCoveredPixelPrice + kTransferPixelPrice));
  // Replayed, a zoom set before may stretch it over the whole framebuffer.
  if (zoomed) GlListAddTarget();
  if (!GlListExecuting()) return;
  GLfloat zoom[2] = {1, 1};
  if (zoomed) {
    glGetFloatv(GL_ZOOM_X, &zoom[0]);
    glGetFloatv(GL_ZOOM_Y, &zoom[1]);
  }
  Charge(L,
         pixels * (kTransferPixelPrice + kCoveredPixelPrice * std::max(std::fabs(zoom[0]), 1.0f) *
                                             std::max(std::fabs(zoom[1]), 1.0f)),
         fn);
}

void GlDrawRead(lua_State* L, double pixels, const char* fn) {
  if (pixels > 0) Charge(L, pixels * kReadPixelPrice, fn);
}

void GlDrawTexture(lua_State* L, double pixels, double level_texels, bool mipmaps, const char* fn) {
  if (!(pixels > 0)) return;
  GlListAddPixels(pixels + level_texels * kMipmapTexelPrice);
  if (GlListExecuting()) Charge(L, pixels + (mipmaps ? level_texels * kMipmapTexelPrice : 0), fn);
}

void GlDrawTarget(lua_State* L, const char* fn) {
  GlListAddTarget();
  if (GlListExecuting()) Charge(L, GlTargetArea(false) * kCoveredPixelPrice, fn);
}

void GlDrawLists(lua_State* L, const GLuint* lists, size_t count, GLuint base, const char* fn) {
  if (!GlListExecuting()) return;
  Charge(L, GlListReplayPixels(lists, count, base, kLimit - used), fn);
}

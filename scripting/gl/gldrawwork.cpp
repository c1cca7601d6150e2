// The price of each kind of draw a script makes, and the frame's account of them.
#include "scripting/gl/gldrawwork.h"

#include <algorithm>
#include <cmath>

#include "scripting/gl/glarrays.h"
#include "scripting/gl/gldisplaylists.h"
#include "scripting/gl/glprimitives.h"
#include "scripting/gl/glscratch.h"

namespace {

// The account is kept in pixels: a unit is kPixelsPerUnit of them.
constexpr double kLimit = static_cast<double>(kMaxFrameDrawWork) * kPixelsPerUnit;
constexpr double kVertex = kPixelsPerUnit;
// A mode no primitive walk knows: each vertex may draw the whole viewport.
constexpr GLenum kAnyMode = 0xFFFF;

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

// Raised before the call does anything; a price that is not a number is refused too.
void Charge(lua_State* L, double pixels, const char* fn) {
  if (pixels <= kLimit - used) {
    used += pixels;
    return;
  }
  ReleaseGlTemporaries();
  luaL_error(L, "gl.%s : a frame draws at most %d units of work, and this call needs more than the %d left",
             fn, static_cast<int>(kMaxFrameDrawWork), static_cast<int>(GlDrawWorkLeft()));
}

// A vertex given between Begin and End. The list being recorded counts it with the primitives of a
// Begin recorded there; one outside such a Begin may join any primitive when the list is replayed. One
// that OpenGL draws outside the Begin seen (a script's from an earlier call the program did not end)
// may complete any primitive.
void AddVertex(lua_State* L, const GlWindowVertex& v, const char* fn) {
  OpenBegin& begin = open_begin;
  const GLuint list = GlListRecorded();
  const bool executing = GlListExecuting();
  if (!executing && !(begin.active && begin.list == list)) return GlListAddDraw(0, 1, 0);
  if (executing && !(begin.active && begin.executing)) {
    if (GlAnswers()) {
      if (list) GlListAddDraw(0, 1, 0);
      return;
    }
    GlDrawBegin(kAnyMode);
  }
  const GlPrimitiveWalk::Step step = begin.walk.Peek(v);
  if (executing) Charge(L, kVertex + step.pixels, fn);
  begin.walk.Take(v, step);
  if (!list) return;
  if (begin.list == list) {
    GlListAddDraw(step.points, step.primitives, 0);
  } else {
    GlListAddDraw(0, 1, 0);
  }
}

double ReplayPixels(const GlListCounts& counts) {
  const GlDrawView view = GlCurrentDrawView(kAnyMode);
  if (!view.answered) return HUGE_VAL;
  double width = std::max(view.viewport[2], counts.viewport_width);
  double height = std::max(view.viewport[3], counts.viewport_height);
  double reach = std::max(view.reach, GlReach(counts.size));
  // A PopAttrib may bring back any viewport and size pushed before the replay; a program any point size.
  if (counts.pops) width = height = GlLargestViewportSide();
  if (counts.pops || counts.program) reach = std::max(reach, GlReach(GlLargestSize()));
  const double whole = GlWidenedArea(width, height, reach);
  return Times(counts.units, kPixelsPerUnit) + Times(counts.points, std::min(whole, 4 * reach * reach)) +
         Times(counts.primitives, whole) +
         (counts.targets > 0 ? Times(counts.targets, GlTargetArea(true)) : 0);
}

}  // namespace

void GlDrawFrameBegan() {
  used = 0;
}

double GlDrawWorkLeft() {
  return std::floor(std::max(kLimit - used, 0.0) / kPixelsPerUnit);
}

void GlDrawBegin(GLenum mode) {
  OpenBegin& begin = open_begin;
  const bool executing = GlListExecuting();
  begin.active = true;
  begin.list = GlListRecorded();
  begin.executing = executing;
  begin.view = executing ? GlCurrentDrawView(mode) : GlDrawView();
  // Unanswered, OpenGL is inside a Begin already and ignores this one.
  if (executing && !begin.view.answered) mode = kAnyMode;
  begin.walk = GlPrimitiveWalk(mode, executing ? &begin.view : nullptr);
}

void GlDrawVertex(lua_State* L, const double* v, int n, const char* fn) {
  AddVertex(L, GlPlaceVertex(open_begin.view, v, n), fn);
}

void GlDrawArrayVertex(lua_State* L, size_t index, const char* fn) {
  const double* data = nullptr;
  int components = 0;
  if (!GlBeginVertexArray(&data, &components)) return GlDrawUnplacedVertex(L, fn);
  AddVertex(L, GlPlaceVertex(open_begin.view, data + index * components, components), fn);
}

void GlDrawUnplacedVertex(lua_State* L, const char* fn) {
  AddVertex(L, GlWindowVertex(), fn);
}

void GlDrawEnd() {
  open_begin.active = false;
}

void GlDrawRect(lua_State* L, const double* corners, const char* fn) {
  GlListAddWork(4);
  GlListAddDraw(0, 1, 0);
  if (!GlListExecuting()) return;
  const GlDrawView view = GlCurrentDrawView(GL_POLYGON);
  GlPrimitiveWalk walk(GL_POLYGON, &view);
  double pixels = 4 * kVertex;
  const double x[4] = {corners[0], corners[2], corners[2], corners[0]};
  const double y[4] = {corners[1], corners[1], corners[3], corners[3]};
  for (int i = 0; i < 4; ++i) {
    const double v[2] = {x[i], y[i]};
    pixels += walk.Add(GlPlaceVertex(view, v, 2)).pixels;
  }
  Charge(L, view.answered ? pixels : HUGE_VAL, fn);
}

void GlDrawArrays(lua_State* L, GLenum mode, GLint first, size_t count, const GLuint* indices,
                  const char* fn) {
  if (count == 0) return;
  int64_t points = 0, primitives = 0;
  GlCountPrimitives(mode, static_cast<int64_t>(count), &points, &primitives);
  GlListAddWork(static_cast<int64_t>(count));
  GlListAddDraw(points, primitives, 0);
  if (!GlListExecuting()) return;
  const GlDrawView view = GlCurrentDrawView(mode);
  const double* data = nullptr;
  int components = 0;
  const bool placed = GlCurrentVertexArray(&data, &components);
  GlPrimitiveWalk walk(mode, &view);
  const double vertices = Times(static_cast<int64_t>(count), kVertex);
  // The walk stops once the price passes what is left: the call is refused then anyway.
  const double pixels = walk.AddArray(view, placed ? data : nullptr, components, first, indices, count,
                                      kLimit - used - vertices);
  Charge(L, view.answered ? vertices + pixels : HUGE_VAL, fn);
}

void GlDrawMesh(lua_State* L, int64_t grid_points, int64_t points, int64_t primitives, const char* fn) {
  GlListAddWork(grid_points);
  GlListAddDraw(points, primitives, 0);
  if (!GlListExecuting()) return;
  const GlDrawView view = GlCurrentDrawView(kAnyMode);
  if (!view.answered) return Charge(L, HUGE_VAL, fn);
  const double whole = GlWidenedArea(view.viewport[2], view.viewport[3], view.reach);
  Charge(L,
         Times(grid_points, kVertex) + Times(points, std::min(whole, 4 * view.reach * view.reach)) +
             Times(primitives, whole),
         fn);
}

void GlDrawPixels(lua_State* L, int64_t width, int64_t height, bool zoomed, const char* fn) {
  if (width <= 0 || height <= 0) return;
  GlListAddPixels(width, height);
  // Replayed, a zoom set before may stretch it over the whole framebuffer.
  if (zoomed) GlListAddDraw(0, 0, 1);
  if (!GlListExecuting()) return;
  GLfloat zoom[2] = {1, 1};
  if (zoomed) {
    glGetFloatv(GL_ZOOM_X, &zoom[0]);
    glGetFloatv(GL_ZOOM_Y, &zoom[1]);
  }
  Charge(L,
         static_cast<double>(width) * height * std::max(std::fabs(zoom[0]), 1.0f) *
             std::max(std::fabs(zoom[1]), 1.0f),
         fn);
}

void GlDrawTarget(lua_State* L, const char* fn) {
  GlListAddDraw(0, 0, 1);
  if (GlListExecuting()) Charge(L, GlTargetArea(false), fn);
}

void GlDrawLists(lua_State* L, const GLuint* lists, size_t count, GLuint base, const char* fn) {
  if (!GlListExecuting()) return;
  GlListCounts counts;
  for (size_t i = 0; i < count && counts.units <= kMaxFrameDrawWork; ++i)
    GlListCount(base + lists[i], &counts);
  Charge(L, counts.units <= kMaxFrameDrawWork ? ReplayPixels(counts) : HUGE_VAL, fn);
}

// What a frame's script drawing costs the renderer: each kind of drawing a script can queue, drawn
// through the gl table until the frame's bound refuses it and then finished, in the state that makes it
// costliest, with the time of each pixel of the account it used (priced at 60 ns: the slowest whole bound
// takes at most about a second on one raster thread; run with LP_NUM_THREADS=1 and without); and script
// frames of the shipped visualizers'
// kinds of drawing, for what pricing them costs. Run under xvfb-run with a screen of 1280 x 720 at least.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <lua.hpp>
#include <string>
#include <vector>

#include "bench/glscriptwindow.h"
#include "scripting/gl/gldrawwork.h"
#include "scripting/limits/timeandmemory.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The window and a state with the gl table, made once, with the texture of the costliest state.
struct Fixture {
  GlScriptWindow window{kWidth, kHeight, "drawwork"};
  bool ok = window.ok;
  lua_State* L = window.L;
  GLuint texture = 0;

  Fixture() {
    if (!ok) return;
    // A float texture of 256 MiB, read between its two largest levels: every sample misses the caches.
    std::vector<float> texels(size_t{4096} * 4096 * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<float>((i * 2654435761u) >> 24) / 255;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4096, 4096, 0, GL_RGBA, GL_FLOAT, texels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void PlainState() {
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Textured from the float texture across its two largest levels, each pixel a thousand texels from the
// next; blended, depth and stencil tested and written, alpha tested, fogged, smoothed and stippled.
void CostliestState(GLuint texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, 0.5f);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, 0.5f);
  glEnable(GL_TEXTURE_2D);
  const GLdouble s_plane[4] = {500.3, 17.1, 0, 0};
  const GLdouble t_plane[4] = {13.7, 500.9, 0, 0};
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGendv(GL_S, GL_OBJECT_PLANE, s_plane);
  glTexGendv(GL_T, GL_OBJECT_PLANE, t_plane);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 255);
  glStencilOp(GL_INCR, GL_INCR, GL_INCR);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.01f);
  glEnable(GL_FOG);
  glEnable(GL_POLYGON_SMOOTH);
  glEnable(GL_POLYGON_STIPPLE);
  glColor4f(0.5f, 0.7f, 0.9f, 0.5f);
}

// Draws until the frame's bound refuses the call (at most a number of calls a frame never reaches
// unpriced); returns the calls drawn.
const char kUntilRefused[] =
    "local n = 0 while n < 5e6 and pcall(draw) do n = n + 1 end pcall(gl.End) return n";

struct Kind {
  const char* name;
  const char* draw;  // the global function draw, called until refused
  bool costliest;
};

const Kind kKinds[] = {
    {"FullViewRects", "function draw() gl.Rect(-1, -1, 1, 1) end", false},
    {"CostliestFullViewRects", "function draw() gl.Rect(-1, -1, 1, 1) end", true},
    {"TinyTriangles",
     "function draw() gl.Begin('TRIANGLES') for i = 1, 1000 do local x = i / 500 - 1 "
     "gl.Vertex(x, 0) gl.Vertex(x + 0.001, 0) gl.Vertex(x, 0.001) end gl.End() end",
     false},
    {"Clears",
     "function draw() gl.Begin('TRIANGLES') gl.Vertex(0, 0) gl.Vertex(0.001, 0) gl.Vertex(0, 0.001) gl.End() "
     "gl.Clear('COLOR_BUFFER_BIT,DEPTH_BUFFER_BIT') end",
     false},
    {"ListReplays",
     "local list = gl.GenLists(1) gl.NewList(list, 'COMPILE') for i = 1, 1000 do gl.Color(i / 1000, 0, 0) "
     "end "
     "gl.EndList() function draw() gl.CallList(list) end",
     false},
    {"SmoothPoints",
     "gl.PointSize(64) gl.Enable('POINT_SMOOTH') gl.Enable('BLEND') "
     "gl.BlendFunc('SRC_ALPHA', 'ONE_MINUS_SRC_ALPHA') local i = 0 function draw() i = i + 1 "
     "gl.Begin('POINTS') gl.Vertex((i % 97) / 50 - 1, (i % 89) / 45 - 1) gl.End() end",
     false},
    {"WideLines",
     "gl.LineWidth(10) gl.Enable('LINE_SMOOTH') gl.Enable('BLEND') "
     "gl.BlendFunc('SRC_ALPHA', 'ONE_MINUS_SRC_ALPHA') function draw() gl.Begin('LINES') gl.Vertex(-1, -1) "
     "gl.Vertex(1, 1) gl.End() end",
     false},
    {"ZoomedPixels",
     "local pixels = {} for i = 1, 64 * 64 * 4 do pixels[i] = 0.5 end gl.PixelZoom(20, 11.25) "
     "function draw() gl.RasterPos(-1, -1) gl.DrawPixels(64, 64, 'RGBA', pixels) end",
     false},
};

// One frame's whole drawing of a kind, finished.
void BM_FrameBound(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (!f.ok) return state.SkipWithError("no GL window: run under xvfb-run");
  const Kind& kind = kKinds[state.range(0)];
  state.SetLabel(kind.name);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  PlainState();
  if (kind.costliest) CostliestState(f.texture);
  if (RunChunk(f.L, std::string(kind.draw) + " return 0") < 0)
    state.SkipWithError("the drawing does not run");
  double calls = 0;
  double used = 0;
  for (auto _ : state) {
    BeginScriptFrame();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    calls = RunChunk(f.L, kUntilRefused);
    used = static_cast<double>(kMaxFrameDrawWork) - GlDrawWorkLeft();
    glFinish();
  }
  glPopAttrib();
  state.counters["calls"] = calls;
  // Seconds a pixel of the account.
  state.counters["s/pixel"] = benchmark::Counter(
      used * kPixelsPerUnit, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameBound)
    ->DenseRange(0, sizeof kKinds / sizeof kKinds[0] - 1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A frame of what the shipped visualizers draw (quads, line loops and a line strip), ten times over,
// small on the window; of Rects and array draws alike; and of a list of 300 small quads replayed five
// times at five places, beside the same quads drawn in immediate mode.
struct Frame {
  const char* name;
  const char* setup;  // run once
  const char* code;   // a frame
};

#define SMALL_QUADS                                                                                      \
  "gl.Begin('QUADS') for i = 0, 299 do local x, y = (i % 20) / 20 - 0.5, math.floor(i / 20) / 20 - 0.5 " \
  "gl.Vertex(x, y) gl.Vertex(x + 0.01, y) gl.Vertex(x + 0.01, y + 0.01) gl.Vertex(x, y + 0.01) end gl.End()"

const Frame kFrames[] = {
    {"Visualizers", "",
     "for k = 1, 10 do gl.Begin('QUADS') for i = 1, 20 do local x = i / 200 gl.Color(0.2, 0.3, 1 - 0.04 * i, "
     "1) "
     "gl.Vertex(x, 0) gl.Vertex(x + 0.004, 0) gl.Vertex(x + 0.004, 0.1) gl.Vertex(x, 0.1) end gl.End() "
     "for octave = 1, 8 do gl.Begin('LINE_LOOP') for i = 0, 63 do local a = i * math.pi / 32 "
     "gl.Vertex(0.01 * octave * math.cos(a), 0.01 * octave * math.sin(a)) end gl.End() end "
     "gl.Begin('LINE_STRIP') for i = 1, 64 do gl.Vertex(i / 640, 0.05 * math.sin(i)) end gl.End() end"},
    {"Rects", "", "for i = 1, 2000 do local x = (i % 100) / 1000 gl.Rect(x, 0, x + 0.002, 0.004) end"},
    {"ArrayDraws",
     "local v = {} for i = 0, 2999 do local x = (i % 100) / 1000 v[#v + 1] = x v[#v + 1] = 0 "
     "v[#v + 1] = x + 0.002 v[#v + 1] = 0 v[#v + 1] = x v[#v + 1] = 0.004 end gl.VertexPointer(v, 2) "
     "gl.EnableClientState('VERTEX_ARRAY') function frame() for k = 1, 5 do gl.DrawArrays('TRIANGLES', 0, "
     "9000) end "
     "end",
     "frame()"},
    {"ListOfQuads", "quads = gl.GenLists(1) gl.NewList(quads, 'COMPILE') " SMALL_QUADS " gl.EndList()",
     "for k = 1, 5 do gl.PushMatrix() gl.Translate(k / 10, 0, 0) gl.CallList(quads) gl.PopMatrix() end"},
    {"ImmediateQuads", "",
     "for k = 1, 5 do gl.PushMatrix() gl.Translate(k / 10, 0, 0) " SMALL_QUADS " gl.PopMatrix() end"},
};

void BM_ScriptFrame(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (!f.ok) return state.SkipWithError("no GL window: run under xvfb-run");
  const Frame& frame = kFrames[state.range(0)];
  state.SetLabel(frame.name);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  PlainState();
  if (RunChunk(f.L, std::string(frame.setup) + " return 0") < 0)
    state.SkipWithError("the setup does not run");
  const std::string code = std::string(frame.code) + " return 0";
  for (auto _ : state) {
    BeginScriptFrame();
    if (RunChunk(f.L, code) < 0) state.SkipWithError("the frame does not run");
    glFinish();
  }
  RunChunk(f.L, "gl.DisableClientState('VERTEX_ARRAY')");
  glPopAttrib();
}
BENCHMARK(BM_ScriptFrame)
    ->DenseRange(0, sizeof kFrames / sizeof kFrames[0] - 1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

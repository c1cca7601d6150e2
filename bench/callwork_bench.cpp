// What the work a script's call does itself costs against its price: each family of calls whose work
// grows with an argument (evaluators, texture images with their conversion, compression and mipmaps,
// pixel transfers, reads, render targets, the PNG writer), in the state that makes it costliest, called
// through the gl table until the frame's bound refuses it and then finished. Each row gives the CPU time of
// the whole process (llvmpipe's threads included) per unit charged and what the frame's whole bound of it
// takes; the end lists the worst of each family and of all. Run under Xvfb with a screen of 1280 x 720 at
// least, LIBGL_ALWAYS_SOFTWARE=1, beside busy processes too.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

#include "bench/glscriptwindow.h"
#include "glhelper/gl/pngwriter.h"
#include "glhelper/gl/texture.h"
#include "scripting/gl/gldrawwork.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/packages/rendertargetcost.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

GlScriptWindow& TheWindow() {
  static GlScriptWindow window(kWidth, kHeight, "callwork");
  return window;
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The worst seconds per unit seen of each family.
std::map<std::string, double>& Worst() {
  static std::map<std::string, double> worst;
  return worst;
}

// Calls draw until the frame's bound refuses it; the refusal is kept in refusal.
const char kUntilRefused[] =
    "local n, ok = 0, true while n < 1e6 and ok do ok, refusal = pcall(draw) n = n + 1 end pcall(gl.End) "
    "return n";

// Five surface maps of order 30 (or 1), automatic normals, a grid of 400 x 400.
#define SURFACE_MAPS(order)                                                            \
  "local p = {} for i = 1, " #order " * " #order                                       \
  " do p[i] = {i % 7 / 7, i % 5 / 5, i % 3 / 3, 1} end "                               \
  "for _, m in ipairs({'MAP2_VERTEX_4', 'MAP2_COLOR_4', 'MAP2_NORMAL', 'MAP2_INDEX', " \
  "'MAP2_TEXTURE_COORD_4'}) do gl.Map(m, 0, 1, 0, 1, " #order                          \
  ", p) gl.Enable(m) end "                                                             \
  "gl.Enable('AUTO_NORMAL') gl.MapGrid(400, 0, 1, 400, 0, 1) "

// Points and polygons of unknown place cover the whole view: a view of 4 x 4 pixels leaves the price to the
// evaluations.
#define SMALL_VIEW "gl.Viewport(0, 0, 4, 4) "

#define CURVE_MAPS                                                                     \
  "local p = {} for i = 1, 30 do p[i] = {i % 7 / 7, i % 5 / 5, i % 3 / 3, 1} end "     \
  "for _, m in ipairs({'MAP1_VERTEX_4', 'MAP1_COLOR_4', 'MAP1_NORMAL', 'MAP1_INDEX', " \
  "'MAP1_TEXTURE_COORD_4'}) do gl.Map(m, 0, 1, p) gl.Enable(m) end gl.MapGrid(100000, 0, 1) "

// A texture of the internal format that generates its mipmaps (or not), bound, and a buffer of noise.
#define TEXTURE(mipmaps)                                                                                    \
  "t = gl.GenTextures(1)[1] gl.BindTexture('TEXTURE_2D', t) gl.TexParameter('TEXTURE_2D', 33169, " #mipmaps \
  ") buf = gl.NewBuffer(1024 * 1024 * 16) "

struct Kind {
  const char* family;
  const char* name;
  const char* setup;  // defines the global function draw
};

const Kind kKinds[] = {
    {"evaluators", "SurfacePointsOrder30",
     SURFACE_MAPS(30) "function draw() gl.EvalMesh('POINT', 0, 9, 0, 9) end"},
    {"evaluators", "SurfaceFillOrder30",
     SURFACE_MAPS(30) SMALL_VIEW "function draw() gl.EvalMesh('FILL', 0, 9, 0, 9) end"},
    {"evaluators", "SurfacePointsOrder1",
     SURFACE_MAPS(1) "function draw() gl.EvalMesh('POINT', 0, 99, 0, 99) end"},
    {"evaluators", "CurvePointsOrder30", CURVE_MAPS "function draw() gl.EvalMesh('POINT', 0, 999) end"},
    {"evaluators", "EvalCoordOrder30",
     SURFACE_MAPS(30) SMALL_VIEW
     "function draw() gl.Begin('POINTS') for i = 1, 10 do gl.EvalCoord(i / 10, 0.5) end "
     "gl.End() end"},
    {"evaluators", "EvalPointOrder1",
     SURFACE_MAPS(1) SMALL_VIEW "function draw() gl.Begin('POINTS') for i = 1, 100 do gl.EvalPoint(i, 7) end "
                                "gl.End() end"},
    {"texture images", "CompressedMipmapped",
     TEXTURE(
         1) "function draw() gl.TexImage2D('TEXTURE_2D', 0, 0x84EE, 512, 512, 0, 'RGBA', 'UNSIGNED_BYTE', "
            "buf) end"},
    {"texture images", "LatcFromFloatsMipmapped",
     TEXTURE(1) "function draw() gl.TexImage2D('TEXTURE_2D', 0, 0x8C72, 512, 512, 0, 'LUMINANCE_ALPHA', "
                "'FLOAT', buf) end"},
    {"texture images", "SrgbFromFloatsMipmapped",
     TEXTURE(1) "function draw() gl.TexImage2D('TEXTURE_2D', 0, 0x8C43, 512, 512, 0, 'RGBA', 'FLOAT', buf) "
                "end"},
    {"texture images", "CompressedPlain",
     TEXTURE(
         0) "function draw() gl.TexImage2D('TEXTURE_2D', 0, 0x84EE, 512, 512, 0, 'RGBA', 'UNSIGNED_BYTE', "
            "buf) end"},
    {"texture images", "CopiedAlphaBytes",
     TEXTURE(0) "function draw() gl.TexImage2D('TEXTURE_2D', 0, 'ALPHA8', 1024, 1024, 0, 'ALPHA', "
                "'UNSIGNED_BYTE', buf) end"},
    {"texture images", "CopiedRgbBytes",
     TEXTURE(
         0) "function draw() gl.TexImage2D('TEXTURE_2D', 0, 3, 1024, 1024, 0, 'RGB', 'UNSIGNED_BYTE', buf) "
            "end"},
    {"texture images", "CopiedRgbaBytesIntoPart",
     TEXTURE(
         0) "gl.TexImage2D('TEXTURE_2D', 0, 'RGBA8', 1024, 1024, 0, 'RGBA', 'UNSIGNED_BYTE', buf) "
            "function draw() gl.TexSubImage2D('TEXTURE_2D', 0, 0, 0, 1024, 1024, 'RGBA', 'UNSIGNED_BYTE', "
            "buf) end"},
    {"texture images", "SmallPartsOfAMipmappedLevel",
     TEXTURE(1) "gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', 1024, 1024, 0, 'RGBA', 'UNSIGNED_BYTE', buf) "
                "function draw() gl.TexSubImage2D('TEXTURE_2D', 0, 0, 0, 16, 16, 'RGBA', 'FLOAT', buf) end"},
    {"texture images", "CopiesIntoAMipmappedLevel",
     TEXTURE(1) "gl.TexImage2D('TEXTURE_2D', 0, 0x84EE, 1024, 1024, 0, 'RGBA', 'UNSIGNED_BYTE', buf) "
                "function draw() gl.CopyTexSubImage(0, 0, 0, 0, 0, 512, 512) end"},
    {"pixel transfers", "DrawPixelsOfFloats",
     "buf = gl.NewBuffer(256 * 256 * 16) gl.RasterPos(-1, -1) "
     "function draw() gl.DrawPixelsRaw(256, 256, 'RGBA', 'FLOAT', buf) end"},
    {"pixel transfers", "DrawPixelsThroughMaps",
     "buf = gl.NewBuffer(256 * 256 * 16) gl.RasterPos(-1, -1) gl.PixelTransfer('MAP_COLOR', 1) "
     "gl.PixelTransfer('RED_SCALE', 0.5) local m = {} for i = 1, 256 do m[i] = i / 256 end "
     "gl.PixelMap('PIXEL_MAP_R_TO_R', m) gl.PixelMap('PIXEL_MAP_A_TO_A', m) "
     "function draw() gl.DrawPixelsRaw(256, 256, 'RGBA', 'FLOAT', buf) end"},
    {"pixel transfers", "CopyDepthPixels",
     "gl.RasterPos(-1, -1) function draw() gl.CopyPixels(0, 0, 256, 256, 'DEPTH') end"},
    {"pixel transfers", "Bitmaps",
     "buf = gl.NewBuffer(256 * 256 / 8) gl.RasterPos(-1, -1) "
     "function draw() gl.BitmapRaw(256, 256, 0, 0, 0, 0, buf) end"},
    {"pixel reads", "ReadPixelsAsLuminanceFloats",
     "buf = gl.NewBuffer(512 * 512 * 16) "
     "function draw() gl.ReadPixelsRaw(0, 0, 512, 512, 'LUMINANCE_ALPHA', 'FLOAT', buf) end"},
    {"pixel reads", "GetTexImageOfACompressedTexture",
     TEXTURE(0) "gl.TexImage2D('TEXTURE_2D', 0, 0x84EE, 512, 512, 0, 'RGBA', 'UNSIGNED_BYTE', buf) "
                "function draw() gl.GetTexImageRaw('TEXTURE_2D', 0, 'RGBA', 'FLOAT', buf) end"},
};

void Record(benchmark::State& state, const std::string& family, double seconds, double units) {
  const double per_unit = units > 0 ? seconds / units : 0;
  state.counters["ns_per_unit"] = per_unit * 1e9;
  state.counters["bound_s"] = per_unit * kMaxFrameDrawWork;
  double& worst = Worst()[family];
  worst = std::max(worst, per_unit);
}

// One frame's whole work of a kind, finished.
void BM_CallFrame(benchmark::State& state) {
  GlScriptWindow& f = TheWindow();
  if (!f.ok) return state.SkipWithError("no GL window: run under Xvfb");
  const Kind& kind = kKinds[state.range(0)];
  state.SetLabel(std::string(kind.family) + ": " + kind.name);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  BeginScriptFrame();
  if (RunChunk(f.L, std::string(kind.setup) + " return 0") < 0) state.SkipWithError("the setup does not run");
  glFinish();
  double seconds = 0;
  double units = 0;
  for (auto _ : state) {
    BeginScriptFrame();
    const double start = ProcessSeconds();
    RunChunk(f.L, kUntilRefused);
    glFinish();
    seconds += ProcessSeconds() - start;
    units += kMaxFrameDrawWork - GlDrawWorkLeft();
  }
  // Refused at the bound, not failed otherwise.
  if (RunChunk(f.L, "return select(2, string.find(tostring(refusal), 'a frame draws at most')) or -1") < 0) {
    RunChunk(f.L, "io.stderr:write(tostring(refusal), '\\n') return 0");
    state.SkipWithError("the calls fail before the bound");
  }
  RunChunk(f.L, "if t then gl.DeleteTextures({t}) t = nil end buf = nil collectgarbage()");
  glPopClientAttrib();
  glPopAttrib();
  Record(state, kind.family, seconds, units);
}
BENCHMARK(BM_CallFrame)
    ->DenseRange(0, sizeof kKinds / sizeof kKinds[0] - 1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The PNG writer on a framebuffer of noise, priced kEncodedPixelPrice a pixel as SaveImage prices it.
void BM_EncodeNoise(benchmark::State& state) {
  GlScriptWindow& f = TheWindow();
  if (!f.ok) return state.SkipWithError("no GL window: run under Xvfb");
  std::vector<unsigned char> noise(size_t{kWidth} * kHeight * 4);
  uint32_t x = 2463534242u;
  for (unsigned char& byte : noise) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<unsigned char>(x);
  }
  glWindowPos2i(0, 0);
  glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, noise.data());
  const std::string path = "/tmp/callwork_bench_noise.png";
  double seconds = 0;
  double units = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    SavePixelsAsPng(path, kWidth, kHeight);
    seconds += ProcessSeconds() - start;
    units += double{kWidth} * kHeight * kEncodedPixelPrice / kPixelsPerUnit;
  }
  std::remove(path.c_str());
  Record(state, "image saving", seconds, units);
}
BENCHMARK(BM_EncodeNoise)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Render targets as TextureFramebuffer:new makes them (with a depth buffer, the costlier), made and
// deleted, priced kFramebufferPixelPrice a pixel.
void BM_MakeRenderTargets(benchmark::State& state) {
  GlScriptWindow& f = TheWindow();
  if (!f.ok) return state.SkipWithError("no GL window: run under Xvfb");
  constexpr int kSide = 4096;
  double seconds = 0;
  double units = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    { TextureFramebuffer target(kSide, kSide, true); }
    glFinish();
    seconds += ProcessSeconds() - start;
    units += double{kSide} * kSide * kFramebufferPixelPrice / kPixelsPerUnit;
  }
  Record(state, "render targets", seconds, units);
}
BENCHMARK(BM_MakeRenderTargets)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double worst = 0;
  std::printf("\n%-16s %14s %14s\n", "family", "worst s/unit", "bound of it s");
  for (const auto& [family, per_unit] : Worst()) {
    std::printf("%-16s %14.3g %14.3f\n", family.c_str(), per_unit, per_unit * kMaxFrameDrawWork);
    worst = std::max(worst, per_unit);
  }
  std::printf("the frame bound's worst total: %.3f s of CPU (%lld units)\n", worst * kMaxFrameDrawWork,
              static_cast<long long>(kMaxFrameDrawWork));
  return 0;
}

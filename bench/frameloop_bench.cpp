// Cost of one main-loop step with no receivers (the frame-rate text on, as at construction): the floor
// every later frame feature adds to, beside a bare GLFW loop that only polls, clears and swaps.
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"

namespace {

ContextWrapper* WindowOfSize(int width, int height) {
  ContextWrapper* c = GetContextWrapper();
  if (!glfw27::Window() && !c->OpenWindow()) return nullptr;
  glfwSetWindowSize(glfw27::Window(), width, height);
  // The window layer reports the new size with the next events.
  for (int i = 0; i < 100 && (c->width != width || c->height != height); ++i) c->Step();
  return c->width == width && c->height == height ? c : nullptr;
}

void BM_EmptyFrame(benchmark::State& state) {
  ContextWrapper* c = WindowOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!c) return state.SkipWithError("no window of that size: run under xvfb-run");
  for (auto _ : state) c->Step();
}
BENCHMARK(BM_EmptyFrame)
    ->Args({64, 64})
    ->Args({800, 600})
    ->Args({1280, 720})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();  // llvmpipe draws and swaps on threads of its own

// The reference: the least a frame of a GLFW program does.
void BM_BareGlfwFrame(benchmark::State& state) {
  ContextWrapper* c = WindowOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!c) return state.SkipWithError("no window of that size: run under xvfb-run");
  for (auto _ : state) {
    glfwPollEvents();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapBuffers(glfw27::Window());
  }
}
BENCHMARK(BM_BareGlfwFrame)
    ->Args({64, 64})
    ->Args({800, 600})
    ->Args({1280, 720})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

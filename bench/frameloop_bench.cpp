// Cost of one main-loop step with no receivers: the floor every later frame feature adds to.
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"

namespace {

ContextWrapper* WindowOfSize(int width, int height) {
  ContextWrapper* c = GetContextWrapper();
  if (!glfw27::Window() && !c->OpenWindow()) return nullptr;
  glfwSetWindowSize(glfw27::Window(), width, height);
  c->width = width;
  c->height = height;
  c->OnResize();
  return c;
}

void BM_EmptyFrame(benchmark::State& state) {
  ContextWrapper* c = WindowOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!c) {
    state.SkipWithError("no window: run under xvfb-run");
    return;
  }
  for (auto _ : state) c->Step();
}
BENCHMARK(BM_EmptyFrame)
    ->Args({64, 64})
    ->Args({800, 600})
    ->Args({1280, 720})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();  // llvmpipe draws and swaps on threads of its own

}  // namespace

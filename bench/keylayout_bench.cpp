// Cost of a key event in the window layer: a letter key, whose code follows the keyboard layout (the
// layer asks GLFW for the key's name at each press), beside a function key, whose code is fixed.
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include "glhelper/window/glfw27.h"

namespace {

int gPresses = 0;

void CountPress(int, int action) {
  gPresses += action == glfw27::kPress;
}

void BM_KeyPressAndRelease(benchmark::State& state) {
  if (!glfw27::Init()) return state.SkipWithError("no display: run under xvfb-run");
  glfw27::SetKeyCallback(CountPress);
  const int key = state.range(0) ? GLFW_KEY_A : GLFW_KEY_F1;
  for (auto _ : state) {
    glfw27::OnKey(nullptr, key, 0, GLFW_PRESS, 0);
    glfw27::OnKey(nullptr, key, 0, GLFW_RELEASE, 0);
  }
  benchmark::DoNotOptimize(gPresses);
  state.SetItemsProcessed(state.iterations());
  glfw27::Terminate();
}
BENCHMARK(BM_KeyPressAndRelease)->ArgName("letter")->Arg(0)->Arg(1);

}  // namespace

// Cost of the grid layout on a menu-like page: a full relayout, drawing a page whose layout is kept,
// and, as the floor a relayout cannot beat, every leaf measured once from a plain array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"

namespace {

// A leaf of fixed minimum size that stretches along the axes it has a priority on. It draws nothing.
class Leaf : public gu::UINode {
 public:
  Leaf(gu::UIManager* m, math3::Vec2<double> min, math3::Vec2<double> prio)
      : gu::UINode(m), min_(min), prio_(prio) {}
  math3::Vec2<double> GetPriority() override { return prio_; }
  void Draw(gu::DrawParams& p) override {
    p.used_size = {prio_.x > 0 ? std::max(min_.x, p.size.x) : min_.x,
                   prio_.y > 0 ? std::max(min_.y, p.size.y) : min_.y};
  }

 private:
  math3::Vec2<double> min_;
  math3::Vec2<double> prio_;
};

// A menu-like page: one column of rows, each row a grid of leaves, some of which stretch.
struct Page {
  Page(int rows, int per_row) : root(new gu::GridNode(mgr, 1)) {
    for (int r = 0; r < rows; ++r) {
      auto* row = new gu::GridNode(mgr, 0);
      root->InsertChildren(row, nullptr);
      row_grids.push_back(row);
      for (int c = 0; c < per_row; ++c) {
        const math3::Vec2<double> prio(c % 5 == 0 ? 1 + c % 3 : 0, r % 7 == 0 ? 1 : 0);
        auto* leaf = new Leaf(&mgr, {20.0 + c % 11, 12.0 + r % 4}, prio);
        row->InsertChildren(leaf, nullptr);
        leaves.push_back(leaf);
      }
    }
  }
  // Offers the window size, as the parent of a page does: with the draw flag 0 to measure, 1 to draw.
  void Offer(int draw_flag) {
    gu::DrawParams p;
    p.size = {1280, 1024};
    p.clip_low = {-1e20, -1e20};
    p.clip_high = {1e20, 1e20};
    p.draw_flag = draw_flag;
    root->Draw(p);
    benchmark::DoNotOptimize(p.used_size);
  }

  gu::UIManager mgr;
  StrongPtr<gu::GridNode> root;
  std::vector<gu::GridNode*> row_grids;
  std::vector<gu::UINode*> leaves;
};

void Leaves(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// Every layout dropped, as after a change to each row: the cost of a full relayout.
void BM_GridRelayout(benchmark::State& state) {
  Page page(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    for (gu::GridNode* row : page.row_grids) row->OnChildChanged(row->GetFirstChild());
    page.Offer(0);
  }
  Leaves(state);
}
BENCHMARK(BM_GridRelayout)->Args({100, 30})->Args({50, 60})->Args({1000, 30})->Unit(benchmark::kMicrosecond);

// The floor of a relayout: each leaf measured once and asked its priority, walked from an array.
void BM_LeafMeasureFloor(benchmark::State& state) {
  Page page(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  gu::DrawParams p;
  for (auto _ : state) {
    math3::Vec2<double> sum;
    for (gu::UINode* leaf : page.leaves) {
      leaf->Draw(p);
      sum += p.used_size + leaf->GetPriority();
    }
    benchmark::DoNotOptimize(sum);
  }
  Leaves(state);
}
BENCHMARK(BM_LeafMeasureFloor)->Args({100, 30})->Unit(benchmark::kMicrosecond);

// The layouts kept: what drawing an unchanged page costs per frame. Every cell is visited, placed
// with the GL matrix and drawn (the leaves draw nothing), and nothing is measured again.
void BM_GridDrawValid(benchmark::State& state) {
  glfw27::SetHiddenWindows(true);
  if (!glfw27::Window() && !GetContextWrapper()->OpenWindow())
    return state.SkipWithError("no window: run under xvfb-run");
  Page page(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  page.Offer(0);
  for (auto _ : state) page.Offer(1);
  Leaves(state);
}
BENCHMARK(BM_GridDrawValid)->Args({100, 30})->Unit(benchmark::kMicrosecond);

}  // namespace

#include <benchmark/benchmark.h>

#include <vector>

#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_manager.h"

namespace {

// A leaf of fixed minimum size that stretches along the axes it has a priority on.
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
        row->InsertChildren(new Leaf(&mgr, {20.0 + c % 11, 12.0 + r % 4}, prio), nullptr);
      }
    }
  }
  // Offers the window size with the draw flag 0, as the parent of a page does before drawing it.
  void Measure() {
    gu::DrawParams p;
    p.size = {1280, 1024};
    p.clip_low = {-1e20, -1e20};
    p.clip_high = {1e20, 1e20};
    root->Draw(p);
    benchmark::DoNotOptimize(p.used_size);
  }

  gu::UIManager mgr;
  StrongPtr<gu::GridNode> root;
  std::vector<gu::GridNode*> row_grids;
};

// Every layout dropped, as after a change to each row: the cost of a full relayout.
void BM_GridRelayout(benchmark::State& state) {
  Page page(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    for (gu::GridNode* row : page.row_grids) row->OnChildChanged(row->GetFirstChild());
    page.Measure();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_GridRelayout)->Args({100, 30})->Args({50, 60})->Unit(benchmark::kMicrosecond);

// The layouts kept: what an unchanged page costs per frame.
void BM_GridMeasureValid(benchmark::State& state) {
  Page page(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  page.Measure();
  for (auto _ : state) page.Measure();
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_GridMeasureValid)->Args({100, 30})->Unit(benchmark::kMicrosecond);

}  // namespace

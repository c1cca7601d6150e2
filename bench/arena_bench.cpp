// Arena generation speed: points of the generator map per second through GeneratorParams::Step, against
// a bare chaos-game loop that steps the same map with local variables and no box; the arena's whole
// build of the same number of points on its build thread (production, then the point tree); and at a
// million and ten million points the point tree's build beside the growth of the points it sorts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

#include "arena/arenapoint.h"
#include "arena/generatorparams.h"
#include "arena/pointtree.h"
#include "arena/scenefractal.h"
#include "bench/quiet_stdout.h"
#include "settings/settings.h"
#include "utils/rgbe.h"

namespace {

constexpr int kPoints = 100000;

// The arena's map: the defaults, which the acceptance test takes.
GeneratorParams ArenaMap() {
  GeneratorParams p;
  p.SetDefaults();
  p.Restart();
  p.ResetBox();
  for (int i = 0; i < 1000; ++i) p.Step();
  return p;
}

// Steps the arena's map into a buffer of points; fill writes each point from the stepped map.
template <class Fill>
void TimeGenerator(benchmark::State& state, Fill fill, int n = kPoints) {
  GeneratorParams p = ArenaMap();
  std::vector<ArenaPoint> out(static_cast<size_t>(n));
  for (auto _ : state) {
    for (ArenaPoint& q : out) {
      p.Step();
      q.x = static_cast<float>(p.point.x);
      q.y = static_cast<float>(p.point.y);
      q.z = static_cast<float>(p.point.z);
      fill(p, q);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_GeneratorStep(benchmark::State& state) {
  TimeGenerator(state, [](const GeneratorParams&, ArenaPoint&) {});
}
BENCHMARK(BM_GeneratorStep);

// The same arithmetic in the same order, written out by hand.
void BM_BareChaosLoop(benchmark::State& state) {
  const GeneratorParams start = ArenaMap();
  double k[30];
  for (int i = 0; i < 30; ++i) k[i] = start.coefficients[i];
  const double step = start.step_length;
  double x = start.point.x, y = start.point.y, z = start.point.z;
  std::vector<ArenaPoint> out(kPoints);
  for (auto _ : state) {
    for (ArenaPoint& q : out) {
      double o[3];
      for (int c = 0; c < 3; ++c) {
        const double* a = k + 10 * c;
        double s = 0;
        s += (x * a[0]) * x;
        s += (y * a[1]) * x;
        s += (z * a[2]) * x;
        s += a[3] * x;
        s += (y * a[4]) * y;
        s += (z * a[5]) * y;
        s += a[6] * y;
        s += (z * a[7]) * z;
        s += a[8] * z;
        s += a[9];
        o[c] = s;
      }
      const double length = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
      if (length > 0) {
        const double f = step / length;
        x = o[0] * f + x;
        y = o[1] * f + y;
        z = o[2] * f + z;
      }
      q.x = static_cast<float>(x);
      q.y = static_cast<float>(y);
      q.z = static_cast<float>(z);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_BareChaosLoop);

// A whole arena point as the build thread writes it: step, position and packed colour; at a million and
// ten million points it is the growth the point tree's build is measured against.
void BM_GeneratorArenaPoint(benchmark::State& state) {
  TimeGenerator(
      state,
      [](const GeneratorParams& p, ArenaPoint& q) {
        const math3::Vec3d n = p.NormalizedPoint();
        q.colour = PackColorRGBE({static_cast<float>(n.x + 0.005), static_cast<float>(n.y + 0.005),
                                  static_cast<float>(n.z + 0.005)});
      },
      static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GeneratorArenaPoint)->Arg(kPoints);
BENCHMARK(BM_GeneratorArenaPoint)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The build thread's work for kPoints points, timed from the start to the finished tree. The uploads are
// the main thread's and need a GL context, so the hand-over they would give is given directly.
void BM_ArenaFullBuild(benchmark::State& state) {
  visual_max_scene_stars.Set(kPoints);
  SceneFractal arena;
  for (auto _ : state) {
    arena.StartAsyncUpdate(0);
    arena.finish_requested.store(true);
    while (!arena.tree_ready.load(std::memory_order_acquire)) std::this_thread::yield();
    arena.Stop();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ArenaFullBuild)->UseRealTime()->Unit(benchmark::kMillisecond);

// n grown points of the arena's map with their box, made once per size.
struct GrownCloud {
  ArenaPoints points;
  math3::Vec3d lo, hi;
};

const GrownCloud& Grown(int n) {
  static std::map<int, GrownCloud> clouds;
  GrownCloud& c = clouds[n];
  if (!c.points.empty()) return c;
  GeneratorParams p = ArenaMap();
  c.points.resize(static_cast<size_t>(n));
  for (ArenaPoint& q : c.points) {
    p.Step();
    q = {static_cast<float>(p.point.x), static_cast<float>(p.point.y), static_cast<float>(p.point.z), 0};
  }
  c.lo = p.box_min;
  c.hi = p.box_max;
  return c;
}

// The point tree over n grown points, into a fresh node vector as on the build thread.
void BM_ArenaTreeBuild(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const GrownCloud& cloud = Grown(n);
  ArenaPoints points;
  std::atomic<bool> abort{false}, ready{false};
  size_t nodes_made = 0;
  QuietStdout quiet;
  for (auto _ : state) {
    state.PauseTiming();
    points = cloud.points;
    state.ResumeTiming();
    std::vector<ArenaTreeNode> nodes;
    BuildTreeTimed(points, nodes, cloud.lo, cloud.hi, abort, ready);
    nodes_made = nodes.size();
  }
  state.counters["nodes_per_point"] = static_cast<double>(nodes_made) / n;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArenaTreeBuild)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace

// One step of a large meteorite swarm: every pair's death test, countdown, motion, drag and streak.
#include <benchmark/benchmark.h>

#include "bots/meteorites.h"
#include "utils/rgbe.h"
#include "world/worldrandom.h"

namespace {

void BM_MeteoriteSwarmUpdate(benchmark::State& state) {
  const size_t pairs = static_cast<size_t>(state.range(0));
  StrongPtr<Meteorites> swarm = new Meteorites();
  swarm->vel = {20, 0, 0};
  swarm->lifetime = 1e30f;
  // Heavy, fast particles that shed rarely, so the swarm keeps its size over the run.
  const uint32_t colour = PackColorRGBE({1, 0.5f, 0.2f});
  for (size_t i = 0; i < pairs; ++i) {
    const math3::Vec3<float> p(static_cast<float>(i % 1000), static_cast<float>(i / 1000), 0);
    const math3::Vec3<float> v(20, static_cast<float>(i % 7), 1);
    swarm->particles.push_back({p, p, v, colour, 10, 1 << 30});
    swarm->particles.push_back({p, p, v, colour, 10, -1});
  }
  FirstRandomGenerator().seed(1);
  for (auto _ : state) swarm->Update(nullptr, 1.0 / 70);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pairs));
  state.counters["particles"] = static_cast<double>(swarm->particles.size() / 2);
}
BENCHMARK(BM_MeteoriteSwarmUpdate)->Arg(10000)->Arg(200000);

}  // namespace

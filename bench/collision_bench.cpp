// The broad phase against a brute-force pairing of the same 10,000 swept spheres, as the world
// would meet them in one step: both refill from the spheres and produce the candidate pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "world/collisiondetector.h"

namespace {

constexpr int kSpheres = 10000;

struct Sphere {
  math3::Vec3<float> pos, old_pos;
  float radius;
};

// Spheres of 0.05 to 1.5 units spread through a 200-unit arena, each moved by up to 1 unit in the
// last step.
const std::vector<Sphere>& Spheres() {
  static const std::vector<Sphere> spheres = [] {
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> where(-100, 100), step(-1, 1), radius(0.05f, 1.5f);
    std::vector<Sphere> out(kSpheres);
    for (Sphere& s : out) {
      s.pos = {where(random), where(random), where(random)};
      s.old_pos = {s.pos.x + step(random), s.pos.y + step(random), s.pos.z + step(random)};
      s.radius = radius(random);
    }
    return out;
  }();
  return spheres;
}

void BM_CollisionDetectorProcess(benchmark::State& state) {
  const std::vector<Sphere>& spheres = Spheres();
  CollisionDetector detector;
  CollisionPairs pairs;
  for (auto _ : state) {
    detector.Clear();
    pairs.Clear();
    for (int i = 0; i < kSpheres; ++i)
      detector.AddSweptSphere(i, spheres[i].pos, spheres[i].old_pos, spheres[i].radius);
    detector.Process(&pairs);
    pairs.SortUnique();
    benchmark::DoNotOptimize(pairs.pairs.data());
  }
  state.counters["pairs"] = static_cast<double>(pairs.pairs.size());
}
BENCHMARK(BM_CollisionDetectorProcess)->Unit(benchmark::kMillisecond);

// Every pair of swept boxes tested for overlap.
void BM_BruteForcePairs(benchmark::State& state) {
  const std::vector<Sphere>& spheres = Spheres();
  std::vector<math3::Vec3<float>> lo(kSpheres), hi(kSpheres);
  CollisionPairs pairs;
  for (auto _ : state) {
    pairs.Clear();
    for (int i = 0; i < kSpheres; ++i) {
      const Sphere& s = spheres[i];
      lo[i] = {std::min(s.pos.x, s.old_pos.x) - s.radius, std::min(s.pos.y, s.old_pos.y) - s.radius,
               std::min(s.pos.z, s.old_pos.z) - s.radius};
      hi[i] = {std::max(s.pos.x, s.old_pos.x) + s.radius, std::max(s.pos.y, s.old_pos.y) + s.radius,
               std::max(s.pos.z, s.old_pos.z) + s.radius};
    }
    for (int i = 0; i < kSpheres; ++i)
      for (int j = i + 1; j < kSpheres; ++j)
        if (lo[i].x <= hi[j].x && lo[j].x <= hi[i].x && lo[i].y <= hi[j].y && lo[j].y <= hi[i].y &&
            lo[i].z <= hi[j].z && lo[j].z <= hi[i].z)
          pairs.Append(i, j);
    benchmark::DoNotOptimize(pairs.pairs.data());
  }
  state.counters["pairs"] = static_cast<double>(pairs.pairs.size());
}
BENCHMARK(BM_BruteForcePairs)->Unit(benchmark::kMillisecond);

}  // namespace

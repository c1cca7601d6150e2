#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "utils/intersect.h"
#include "utils/quaternion.h"
#include "utils/rgbe.h"
#include "utils/vec.h"

namespace {

constexpr int kPoints = 4096;

std::vector<math3::Vec3f> Points() {
  std::vector<math3::Vec3f> p(kPoints);
  for (int i = 0; i < kPoints; ++i) p[i] = {0.37f * i - 50, 1.0f + 0.11f * (i % 97), 0.5f * (i % 13) - 3};
  return p;
}

void BM_Vec3SafeNormalizedCross(benchmark::State& state) {
  const auto p = Points();
  const math3::Vec3f up(0, 1, 0);
  for (auto _ : state) {
    math3::Vec3f sum;
    for (const auto& v : p) sum += Cross(v.SafeNormalized(), up) * 0.5f;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Vec3SafeNormalizedCross);

void BM_QuaternionRotate(benchmark::State& state) {
  const auto p = Points();
  const math3::Quaternionf q(0.9238795f, 0.2209424f, 0.2209424f, 0.2209424f);
  for (auto _ : state) {
    const auto m = math3::QuaternionToMatrix3(q);
    math3::Vec3f sum;
    for (const auto& v : p) sum += m * v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_QuaternionRotate);

void BM_QuaternionToMatrixPerPoint(benchmark::State& state) {
  std::vector<math3::Quaternionf> qs(kPoints);
  for (int i = 0; i < kPoints; ++i) qs[i] = {0.9f, 0.001f * i, 0.2f, -0.3f};
  const math3::Vec3f v(1, 2, 3);
  for (auto _ : state) {
    math3::Vec3f sum;
    for (const auto& q : qs) sum += math3::QuaternionToMatrix3(q) * v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_QuaternionToMatrixPerPoint);

void BM_PackColorRGBE(benchmark::State& state) {
  const auto p = Points();
  std::vector<uint32_t> out(kPoints);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) out[i] = PackColorRGBE({p[i].y, p[i].y * 0.5f, 0.01f * i});
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PackColorRGBE);

void BM_SphereSegmentIntersect(benchmark::State& state) {
  const auto p = Points();
  const math3::Vec3d c(1, 2, 3);
  for (auto _ : state) {
    int hits = 0;
    for (int i = 1; i < kPoints; ++i) {
      hits += SphereSegmentIntersect(c, math3::Vec3d(p[i - 1]), math3::Vec3d(p[i]), 4.0);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * (kPoints - 1));
}
BENCHMARK(BM_SphereSegmentIntersect);

}  // namespace

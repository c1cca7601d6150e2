// Throughput of the vector, quaternion, colour-packing and intersection helpers, each beside glm doing
// the same work. Every result is stored, so no case times a chain of dependent additions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// The closest-point and squared-length helpers are in glm's extensions.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/closest_point.hpp>
#include <glm/gtx/norm.hpp>
#include <glm/vec3.hpp>

#include "utils/intersect.h"
#include "utils/quaternion.h"
#include "utils/rgbe.h"
#include "utils/vec.h"

namespace {

// Both the loop bound in Run and the length of the inputs and outputs, so a new case must size its
// vectors by it or Run indexes past their end.
constexpr int kPoints = 4096;

// The points are made by formula, so each run and both libraries see the same input. y runs from 1
// to 11.56 (1 + 0.11 * 96), so no point has zero length.
std::vector<math3::Vec3f> Points() {
  std::vector<math3::Vec3f> p(kPoints);
  for (int i = 0; i < kPoints; ++i) p[i] = {0.37f * i - 50, 1.0f + 0.11f * (i % 97), 0.5f * (i % 13) - 3};
  return p;
}

// Copies the coordinates of Points() rather than repeating the formula, so the glm cases cannot
// drift from the others.
std::vector<glm::vec3> GlmPoints() {
  std::vector<glm::vec3> g;
  for (const math3::Vec3f& v : Points()) g.emplace_back(v.x, v.y, v.z);
  return g;
}

// These are not unit quaternions: the squared length runs from 0.94 at i = 0 to about 17.7 at i =
// 4095. The results are only timed, so a case that needs true rotations must normalise them first.
std::vector<math3::Quaternionf> Quaternions() {
  std::vector<math3::Quaternionf> qs(kPoints);
  for (int i = 0; i < kPoints; ++i) qs[i] = {0.9f, 0.001f * i, 0.2f, -0.3f};
  return qs;
}

// Runs body(i) for every point and lets the stored outputs escape.
template <class Out, class Body>
void Run(benchmark::State& state, std::vector<Out>& out, Body body) {
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) out[i] = body(i);
    // Letting the pointer escape and then clobbering memory makes the compiler treat the stores as
    // observed; without the pair it could drop the loop's work.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_Vec3SafeNormalizedCross(benchmark::State& state) {
  const auto p = Points();
  const math3::Vec3f up(0, 1, 0);
  std::vector<math3::Vec3f> out(kPoints);
  Run(state, out, [&](int i) { return Cross(p[i].SafeNormalized(), up); });
}
BENCHMARK(BM_Vec3SafeNormalizedCross);

void BM_GlmNormalizeCross(benchmark::State& state) {
  const auto p = GlmPoints();
  const glm::vec3 up(0, 1, 0);
  std::vector<glm::vec3> out(kPoints);
  // glm::normalize divides by the length without testing for zero, so this relies on y being at
  // least 1 in Points().
  Run(state, out, [&](int i) { return glm::cross(glm::normalize(p[i]), up); });
}
BENCHMARK(BM_GlmNormalizeCross);

void BM_QuaternionRotate(benchmark::State& state) {
  const auto p = Points();
  // A turn of 45 degrees about the axis (1, 1, 1): 0.9238795 is cos 22.5°, and 0.2209424 is sin
  // 22.5° divided by the square root of 3.
  const math3::Quaternionf q(0.9238795f, 0.2209424f, 0.2209424f, 0.2209424f);
  std::vector<math3::Vec3f> out(kPoints);
  // Converted once, before Run, so the loop times only the matrix-vector product;
  // BM_QuaternionToMatrixPerPoint times the conversion as well.
  const auto m = math3::QuaternionToMatrix3(q);
  Run(state, out, [&](int i) { return m * p[i]; });
}
BENCHMARK(BM_QuaternionRotate);

void BM_GlmQuaternionRotate(benchmark::State& state) {
  const auto p = GlmPoints();
  const glm::mat3 m = glm::mat3_cast(glm::quat(0.9238795f, 0.2209424f, 0.2209424f, 0.2209424f));
  std::vector<glm::vec3> out(kPoints);
  Run(state, out, [&](int i) { return m * p[i]; });
}
BENCHMARK(BM_GlmQuaternionRotate);

void BM_QuaternionToMatrixPerPoint(benchmark::State& state) {
  const auto qs = Quaternions();
  const math3::Vec3f v(1, 2, 3);
  std::vector<math3::Vec3f> out(kPoints);
  Run(state, out, [&](int i) { return math3::QuaternionToMatrix3(qs[i]) * v; });
}
BENCHMARK(BM_QuaternionToMatrixPerPoint);

void BM_GlmQuaternionToMatrixPerPoint(benchmark::State& state) {
  std::vector<glm::quat> qs;
  // Passed with w first, the order glm's constructor takes by default.
  for (const math3::Quaternionf& q : Quaternions()) qs.emplace_back(q.w, q.x, q.y, q.z);
  const glm::vec3 v(1, 2, 3);
  std::vector<glm::vec3> out(kPoints);
  Run(state, out, [&](int i) { return glm::mat3_cast(qs[i]) * v; });
}
BENCHMARK(BM_GlmQuaternionToMatrixPerPoint);

void BM_PackColorRGBE(benchmark::State& state) {
  const auto p = Points();
  std::vector<uint32_t> out(kPoints);
  // The third channel grows from 0 to 40.95 and is the largest from i = 1157 on, so the channel
  // that sets the exponent changes over the run.
  Run(state, out, [&](int i) { return PackColorRGBE({p[i].y, p[i].y * 0.5f, 0.01f * i}); });
}
BENCHMARK(BM_PackColorRGBE);

// glm's shared-exponent packing (9-bit mantissas, 5-bit exponent) is the nearest kind of work.
void BM_GlmPackF3x9E1x5(benchmark::State& state) {
  const auto p = GlmPoints();
  std::vector<uint32_t> out(kPoints);
  Run(state, out, [&](int i) { return glm::packF3x9_E1x5(glm::vec3(p[i].y, p[i].y * 0.5f, 0.01f * i)); });
}
BENCHMARK(BM_GlmPackF3x9E1x5);

void BM_SphereSegmentIntersect(benchmark::State& state) {
  const auto p = Points();
  const math3::Vec3d c(1, 2, 3);
  // Bytes rather than bool, because std::vector<bool> packs bits and has no data() for Run to hand
  // out.
  std::vector<uint8_t> out(kPoints);
  Run(state, out, [&](int i) {
    // Each segment joins a point to the one before it, and i = 0 wraps to the last point instead
    // of reading index -1. Apart from that long one, only segments 128 to 149 come within 4 of the
    // centre in x, so nearly all answers are misses.
    const int j = i == 0 ? kPoints - 1 : i - 1;
    return static_cast<uint8_t>(SphereSegmentIntersect(c, math3::Vec3d(p[j]), math3::Vec3d(p[i]), 4.0));
  });
}
BENCHMARK(BM_SphereSegmentIntersect);

// The same question through glm: is the closest point of the segment within the radius?
void BM_GlmClosestPointOnSegment(benchmark::State& state) {
  std::vector<glm::dvec3> p;
  for (const glm::vec3& v : GlmPoints()) p.emplace_back(v);
  const glm::dvec3 c(1, 2, 3);
  std::vector<uint8_t> out(kPoints);
  Run(state, out, [&](int i) {
    const int j = i == 0 ? kPoints - 1 : i - 1;
    // Compares squared distances, which saves a square root: 16.0 is the square of the radius 4.0
    // used in BM_SphereSegmentIntersect.
    return static_cast<uint8_t>(glm::distance2(glm::closestPointOnLine(c, p[j], p[i]), c) < 16.0);
  });
}
BENCHMARK(BM_GlmClosestPointOnSegment);

}  // namespace

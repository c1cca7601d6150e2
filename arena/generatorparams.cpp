#include "arena/generatorparams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "utils/log.h"

using math3::Vec3d;
using math3::Vec3f;

namespace {

constexpr double kMaxDraw = 4294967295.0;
constexpr double kDefaultCoefficients[30] = {
    -6.07292, -5.5441,  -4.95515, 4.3871,   8.9969,   0,       -18.3185, 4.08701,  11.1793,  -10.4175,
    4.22128,  2.96314,  -1.79084, -12.1861, 4.20387,  12.8379, -15.6929, 3.64488,  -15.7822, -19.2204,
    11.1006,  -10.9469, -14.9796, -14.2688, -18.9025, 15.7442, 0,        -7.12545, 0.746581, 10.9725};
// The coefficients that the mirror family keeps at zero, so that the map commutes with x -> -x.
constexpr int kMirrorZeroed[13] = {0, 4, 5, 6, 7, 8, 9, 11, 12, 13, 21, 22, 23};

Vec3d DefaultStartPoint() {
  const double unit = 0.1247645764576;
  return {2 * unit, 3 * unit, 4 * unit};
}

// The test is written "not (q >= min)" so that a NaN coordinate also lands in the box.
void Extend(double q, double& lo, double& hi) {
  if (!(q >= lo)) lo = q;
  if (q > hi) hi = q;
}

double SmallestOf(const Vec3d& lo, const Vec3d& hi) {
  return std::min(std::min(std::min(hi.y - lo.y, 1e50), hi.x - lo.x), hi.z - lo.z);
}

// Steps 3, 5 and 6 of both randomisers: the coefficients, the start point and the step length.
void DrawMap(GeneratorParams& p, MT19937& g, double amplitude, bool zero_mirror) {
  for (double& c : p.coefficients) {
    if (g() / kMaxDraw > 0.1) {
      c = (g() / kMaxDraw - 0.5) * 2 * amplitude;
    } else {
      c = 0;
    }
  }
  if (zero_mirror) {
    for (int i : kMirrorZeroed) p.coefficients[i] = 0;
  }
  if (p.normalized_steps != 0) {
    p.start_point = DefaultStartPoint();
    p.point = p.start_point;
    for (int axis = 0; axis < 3; ++axis) g();
  } else {
    for (double* axis : {&p.start_point.x, &p.start_point.y, &p.start_point.z}) {
      *axis = 2 - g() / kMaxDraw;
    }
    p.point = p.start_point;
  }
  const double u = static_cast<double>(g());
  p.step_length = u * 20 / kMaxDraw;
}

}  // namespace

void GeneratorParams::SetDefaults() {
  point = start_point = DefaultStartPoint();
  std::copy(std::begin(kDefaultCoefficients), std::end(kDefaultCoefficients), coefficients);
  map_index = 0;
  step_length = 2.50472;
  ResetBox();
  normalized_steps = 1;
  mirror_x = 0;
}

void GeneratorParams::Restart() {
  point = start_point;
}

void GeneratorParams::ResetBox() {
  box_min = {1e50, 1e50, 1e50};
  box_max = {-1e50, -1e50, -1e50};
}

void GeneratorParams::Step() {
  // Output c sums (v_j * coefficient) * v_i over the pairs i <= j of v = (x, y, z, 1), in the order of
  // the coefficient table, from 0; where v_j is 1 the product is coefficient * v_i exactly. The record
  // holds a single block, so block map_index is block 0.
  const double x = point.x, y = point.y, z = point.z;
  double o[3];
  for (int c = 0; c < 3; ++c) {
    const double* k = coefficients + 10 * c;
    double s = 0;
    s += (x * k[0]) * x;
    s += (y * k[1]) * x;
    s += (z * k[2]) * x;
    s += k[3] * x;
    s += (y * k[4]) * y;
    s += (z * k[5]) * y;
    s += k[6] * y;
    s += (z * k[7]) * z;
    s += k[8] * z;
    s += k[9];
    o[c] = s;
  }
  if (normalized_steps != 0) {
    const double length = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    // A zero or NaN direction leaves the point where it is.
    if (length > 0) {
      const double scale = step_length / length;
      point.x = o[0] * scale + point.x;
      Extend(point.x, box_min.x, box_max.x);
      point.y = o[1] * scale + point.y;
      Extend(point.y, box_min.y, box_max.y);
      point.z = o[2] * scale + point.z;
      Extend(point.z, box_min.z, box_max.z);
    }
  } else {
    point = {o[0], o[1], o[2]};
    Extend(point.x, box_min.x, box_max.x);
    Extend(point.y, box_min.y, box_max.y);
    Extend(point.z, box_min.z, box_max.z);
  }
  map_index = map_index < 0 ? map_index + 1 : 0;
}

Vec3d GeneratorParams::NormalizedPoint() const {
  auto axis = [](double p, double lo, double hi) {
    const double n = 1 + (p - lo) / (lo - hi);
    return std::isfinite(n) ? n : 0.0;
  };
  return {axis(point.x, box_min.x, box_max.x), axis(point.y, box_min.y, box_max.y),
          axis(point.z, box_min.z, box_max.z)};
}

double GeneratorParams::SmallestExtent() const {
  return SmallestOf(box_min, box_max);
}

void GeneratorParams::Randomize(MT19937& generator) {
  normalized_steps = static_cast<int32_t>(generator() & 1);
  double amplitude = 20;
  if (normalized_steps != 1) amplitude = 2 * static_cast<double>(generator()) / kMaxDraw;
  DrawMap(*this, generator, amplitude, mirror_x == 1);
}

void GeneratorParams::RandomizeForShape(MT19937& generator) {
  DrawMap(*this, generator, normalized_steps != 0 ? 20 : 2, false);
}

bool IsFinitePoint(const Vec3d& p) {
  auto in = [](double c) { return c >= -1e20 && c <= 1e20; };
  return in(p.x) && in(p.y) && in(p.z);
}

bool IsGoodIFS(GeneratorParams& p) {
  const int n = p.normalized_steps != 0 ? 2000 : 100;
  auto step = [&p] {
    p.Step();
    return IsFinitePoint(p.point);
  };

  // Warm-up, then the box over two halves of a run: a cloud still growing is rejected.
  p.Restart();
  for (int i = 0; i < n; ++i) {
    if (!step()) return false;
  }
  const Vec3d warm = p.point;
  p.ResetBox();
  for (int i = 0; i < n / 2; ++i) {
    if (!step()) return false;
  }
  const double e1 = p.SmallestExtent();
  for (int i = n / 2; i < n; ++i) {
    if (!step()) return false;
  }
  const double e2 = p.SmallestExtent();
  const Vec3d end = p.point;
  if (e2 > 1.5 * e1 || e2 > 1000 || !(e2 >= 1e-5)) return false;

  // The same run again from a slightly moved start, kept in single precision for the spread test.
  const double eps = e2 * 1e-10;
  p.point = {warm.x + eps, warm.y + 2 * eps, warm.z + 3 * eps};
  std::array<Vec3f, 2000> cloud;
  float sx = 0, sy = 0, sz = 0;
  for (int i = 0; i < n; ++i) {
    p.Step();
    const Vec3f q(p.point);
    cloud[i] = q;
    sx += q.x;
    sy += q.y;
    sz += q.z;
    if (!IsFinitePoint(p.point)) return false;
  }
  const double inv_n = 1.0 / n;
  const Vec3f mean(static_cast<float>(sx * inv_n), static_cast<float>(sy * inv_n),
                   static_cast<float>(sz * inv_n));
  double sum = 0;
  float largest = 0;
  for (int i = 0; i < n; ++i) {
    const Vec3f d = cloud[i] - mean;
    const float k = d.x * d.x + d.y * d.y + d.z * d.z;
    sum += k;
    largest = std::max(largest, k);
  }
  if (!(sum / n >= 0.1 * largest)) {
    VLOG("rejected pointlike");
    return false;
  }

  // Sensitive dependence: the two runs must end far apart.
  const Vec3d gap = end - p.point;
  if (!(std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z) >= 1000 * eps)) return false;

  for (int i = 0; i < 3; ++i) {
    if (!step()) return false;
  }
  if (p.mirror_x != 1) return true;
  const Vec3d& lo = p.box_min;
  const Vec3d& hi = p.box_max;
  if (lo.x > 0 || hi.x < 0) return false;
  if (hi.x + lo.x > 0.1 * hi.x) return false;
  if (hi.x - lo.x < 0.5 * (hi.y - lo.y)) return false;
  return hi.x - lo.x >= 0.5 * (hi.z - lo.z);
}

bool ReadGeneratorText(const std::string& text, GeneratorParams& params) {
  std::istringstream in(text);
  for (double& c : params.coefficients) in >> c;
  in >> params.step_length >> params.start_point.x >> params.start_point.y >> params.start_point.z;
  const bool ok = !in.fail();
  params.normalized_steps = 1;
  int flag;
  if (ok && in >> flag) params.normalized_steps = flag;
  return ok;
}

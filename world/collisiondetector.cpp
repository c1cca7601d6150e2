#include "world/collisiondetector.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "utils/log.h"

namespace {

// Entry i has bit j of i moved to bit 3j.
constexpr std::array<uint32_t, 2048> MakeMortonTable() {
  std::array<uint32_t, 2048> t{};
  for (uint32_t i = 0; i < 2048; ++i)
    for (uint32_t j = 0; j < 11; ++j) t[i] |= ((i >> j) & 1u) << (3 * j);
  return t;
}
constexpr std::array<uint32_t, 2048> kMorton = MakeMortonTable();

// Codes a cell of the level spans. A cell of level 21 or more covers the whole grid; the cap keeps the
// span within 63 bits.
int64_t Span(uint32_t level) {
  return level >= 21 ? std::numeric_limits<int64_t>::max() : int64_t{1} << (3 * level);
}

// Code ascending; among equal codes the larger cell first.
bool Before(const CollisionDetector::Entry& a, const CollisionDetector::Entry& b) {
  if (a.code != b.code) return a.code < b.code;
  return a.level > b.level;
}

// Truncation toward zero; values beyond the 32-bit range (and NaN) land on its ends, below the grid
// or beyond it, where the clamping of AddBoxCells takes over.
int32_t Truncate(double v) {
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (!(v > -2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

void CollisionPairs::Clear() {
  pairs.clear();
  last = -1;
}

void CollisionPairs::SortUnique() {
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

int64_t CollisionPairs::MakePair(int32_t id1, int32_t id2) {
  const uint32_t low = static_cast<uint32_t>(std::min(id1, id2));
  const uint32_t high = static_cast<uint32_t>(std::max(id1, id2));
  return static_cast<int64_t>(uint64_t{low} | (uint64_t{high} << 32));
}

void CollisionPairs::Append(int32_t id1, int32_t id2) {
  const int64_t pair = MakePair(id1, id2);
  if (pair == last) return;
  pairs.push_back(pair);
  last = pair;
}

int64_t CollisionDetector::MortonCode(uint32_t x, uint32_t y, uint32_t z) {
  // The low part takes 33 bits: z's bit 10 lands on bit 32.
  auto part = [](uint32_t a, uint32_t b, uint32_t c) {
    return uint64_t{kMorton[a & 0x7FF]} | uint64_t{kMorton[b & 0x7FF]} << 1 |
           uint64_t{kMorton[c & 0x7FF]} << 2;
  };
  const uint64_t low = part(x, y, z);
  const uint64_t high = part(x >> 11, y >> 11, z >> 11);
  return static_cast<int64_t>(low | (high << 33));
}

void CollisionDetector::MortonDecode(int64_t code, uint32_t* x, uint32_t* y, uint32_t* z) {
  const uint64_t c = static_cast<uint64_t>(code);
  *x = *y = *z = 0;
  for (uint32_t k = 0; k < 21; ++k) {
    *x |= static_cast<uint32_t>((c >> (3 * k)) & 1u) << k;
    *y |= static_cast<uint32_t>((c >> (3 * k + 1)) & 1u) << k;
    *z |= static_cast<uint32_t>((c >> (3 * k + 2)) & 1u) << k;
  }
}

void CollisionDetector::Clear() {
  entries.clear();
}

void CollisionDetector::AddSweptSphere(int32_t id, const math3::Vec3<float>& pos,
                                       const math3::Vec3<float>& old_pos, float radius) {
  const math3::Vec3<float> lo(std::min(pos.x, old_pos.x) - radius, std::min(pos.y, old_pos.y) - radius,
                              std::min(pos.z, old_pos.z) - radius);
  const math3::Vec3<float> hi(std::max(pos.x, old_pos.x) + radius, std::max(pos.y, old_pos.y) + radius,
                              std::max(pos.z, old_pos.z) + radius);
  AddBox(id, lo, hi);
}

void CollisionDetector::AddBox(int32_t id, const math3::Vec3<float>& min, const math3::Vec3<float>& max) {
  const float scale = static_cast<float>(cells_per_unit);
  AddBoxCells(id, Truncate(min.x * cells_per_unit + offset.x), Truncate(min.y * cells_per_unit + offset.y),
              Truncate(min.z * cells_per_unit + offset.z), Truncate((max.x - min.x) * scale),
              Truncate((max.y - min.y) * scale), Truncate((max.z - min.z) * scale));
}

void CollisionDetector::AddBoxCells(int32_t id, int32_t x, int32_t y, int32_t z, int32_t sx, int32_t sy,
                                    int32_t sz) {
  const int64_t m = std::max({sx, sy, sz});
  int64_t f = 1;
  uint32_t level = 0;
  while (f < m) {
    f <<= 1;
    ++level;
  }
  // One or two aligned blocks per axis: the starts from the aligned-down corner to the clamped end.
  struct Axis {
    int64_t start, end;
  };
  auto axis = [f](int64_t c, int64_t s) {
    const int64_t start = c < 0 ? 0 : c & -f;
    const int64_t end = (f - 1) | std::min<int64_t>(c + s, kMaxCell);
    return Axis{start, end};
  };
  const Axis ax = axis(x, sx), ay = axis(y, sy), az = axis(z, sz);
  for (int64_t cz = az.start; cz <= az.end; cz += f)
    for (int64_t cy = ay.start; cy <= ay.end; cy += f)
      for (int64_t cx = ax.start; cx <= ax.end; cx += f) {
        Entry e;
        e.code = MortonCode(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), static_cast<uint32_t>(cz));
        e.link = kNoLink;
        e.level = level;
        e.id = id;
        entries.push_back(e);
      }
}

void CollisionDetector::Process(CollisionPairs* pairs) {
  std::sort(entries.begin(), entries.end(), Before);
  const size_t n_entries = entries.size();
  for (size_t n = 0; n < n_entries; ++n) {
    const Entry& p = entries[n];
    const int64_t span = Span(p.level);
    for (size_t k = n + 1; k < n_entries && entries[k].code - p.code < span; ++k) {
      Entry& s = entries[k];
      s.link = static_cast<uint32_t>(n);
      // An object never collides with itself: its cells overlapping each other is our error.
      if (s.id == p.id) {
        VLOG("CollisionDetector bug");
        continue;
      }
      pairs->Append(p.id, s.id);
    }
  }
  pairs->count = static_cast<int64_t>(pairs->pairs.size());
}

void CollisionDetector::Cross(const CollisionDetector& other, CollisionPairs* pairs) const {
  for (const Entry& b : other.entries) {
    const size_t j =
        static_cast<size_t>(std::upper_bound(entries.begin(), entries.end(), b, Before) - entries.begin());
    const int64_t span = Span(b.level);
    for (size_t k = j; k < entries.size() && entries[k].code - b.code < span; ++k)
      pairs->Append(entries[k].id, b.id);
    if (j == 0) continue;
    // Only the chain of cells that contain entry j - 1 can contain b.
    for (uint32_t k = static_cast<uint32_t>(j - 1); k != kNoLink; k = entries[k].link) {
      const Entry& e = entries[k];
      if (b.code - e.code < Span(e.level)) pairs->Append(e.id, b.id);
    }
  }
  pairs->count = static_cast<int64_t>(pairs->pairs.size());
}

void CollisionDetector::DrawCells(int32_t skip_id) const {
  std::vector<float> v;
  for (const Entry& e : entries) {
    if (e.id == skip_id) continue;
    uint32_t cell[3];
    MortonDecode(e.code, &cell[0], &cell[1], &cell[2]);
    const float size = std::ldexp(1.0f, static_cast<int>(e.level));
    const float off[3] = {static_cast<float>(offset.x), static_cast<float>(offset.y),
                          static_cast<float>(offset.z)};
    const float scale = static_cast<float>(cells_per_unit);
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      lo[a] = (static_cast<float>(cell[a]) - off[a]) / scale;
      hi[a] = (static_cast<float>(cell[a]) + size - off[a]) / scale;
    }
    // The 12 edges: along each axis, one per corner of the face at its low end.
    for (int a = 0; a < 3; ++a) {
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      for (int corner = 0; corner < 4; ++corner) {
        float p[3];
        p[b] = corner & 1 ? hi[b] : lo[b];
        p[c] = corner & 2 ? hi[c] : lo[c];
        p[a] = lo[a];
        v.insert(v.end(), p, p + 3);
        p[a] = hi[a];
        v.insert(v.end(), p, p + 3);
      }
    }
  }
  if (v.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, v.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.size() / 3));
  glDisableClientState(GL_VERTEX_ARRAY);
}

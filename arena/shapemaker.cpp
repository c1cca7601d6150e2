/*
 * Collects seeds whose maps pass IsGoodIFS and grows shapes from them. Update tests one random
 * seed per call until the pool is full; GenShape walks through the new seeds with cursor and then
 * reuses old ones. SeedToMap overwrites the shared params for both, so params holds the map of the
 * latest seed handled. The seed file functions replace or save the whole pool.
 */
#include "arena/shapemaker.h"

#include <fstream>
#include <iterator>

#include "glhelper/gl/glerror.h"
#include "utils/log.h"
#include "utils/mt19937.h"
#include "utils/safefile.h"

// Cursor 2 is the last built-in seed, so these three count as handed out and the first new one is
// index 3.
ShapeMaker::ShapeMaker() : seeds{100472, 100483, 100563}, cursor(2) {
  params.SetDefaults();
}

void ShapeMaker::SeedToMap(uint32_t seed) {
  MT19937 generator(seed);
  params.RandomizeForShape(generator);
}

void ShapeMaker::Update() {
  if (seeds.size() >= kPoolSize) {
    if (!last_update_logged_) VLOG("last ShapeMaker::Update()");
    last_update_logged_ = true;
    return;
  }
  const uint32_t s = SecondRandomGenerator()();
  SeedToMap(s);
  params.ResetBox();
  if (IsGoodIFS(params)) {
    seeds.push_back(s);
    VLOG(seeds.size());
  }
}

namespace {

// Uniform in [0, count - 1] from the first program-wide generator, by masking and rejecting.
uint32_t RandomIndex(uint32_t count) {
  // The count has to be at least 1; GenShape returns earlier for an empty pool. A full pool of
  // 2048 gives mask 2047, and then no draw is rejected.
  uint32_t mask = count - 1;
  for (int shift = 1; shift < 32; shift *= 2) mask |= mask >> shift;
  for (;;) {
    const uint32_t u = FirstRandomGenerator()() & mask;
    if (u <= count - 1) return u;
  }
}

}  // namespace

StrongPtr<Shape> ShapeMaker::GenShape(int number) {
  VLOG("ShapeMaker::GenShape()");
  if (seeds.empty()) return nullptr;
  const int size = static_cast<int>(seeds.size());
  uint32_t seed;
  // With five seeds and cursor 2, two calls hand out indices 3 and 4, and later calls reuse seeds
  // until Update adds another.
  if (cursor < size - 1) {
    seed = seeds[++cursor];
  } else {
    VLOG("no new seeds for, reusing old");
    if (number < 0) {
      seed = seeds[RandomIndex(static_cast<uint32_t>(size))];
    } else {
      seed = seeds[number % size];
    }
  }
  SeedToMap(seed);
  // Seeded by the number alone, so the same number gives the same swap whichever seed was chosen.
  MT19937 swap_generator(static_cast<uint32_t>(number));
  const bool swap = swap_generator() / 4294967295.0 < 0.5;
  StrongPtr<Shape> shape(new Shape);
  try {
    FillShape(*shape, params, ShapeOrientation::kPrincipalAxes, swap);
  } catch (const GLException&) {
    // The shape is returned all the same, so a GL failure does not reach the caller as an
    // exception or a null pointer.
    VLOG("GLException in ShapeMaker::GenShape");
  }
  return shape;
}

bool ReadSeedFile(const std::string& path, ShapeMaker& maker) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<unsigned char> bytes(ShapeMaker::kSeedFileBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const size_t got = static_cast<size_t>(in.gcount());
  maker.seeds.resize(ShapeMaker::kPoolSize, 0);
  // Whole words replace entries; a trailing part of a word replaces only its own bytes.
  for (size_t i = 0; i < got; ++i) {
    // Byte 6 of the file belongs to seeds[1] and is placed at bit 16, whatever the byte order of
    // the machine.
    uint32_t& seed = maker.seeds[i / 4];
    const int shift = static_cast<int>(i % 4) * 8;
    seed = (seed & ~(0xFFu << shift)) | (static_cast<uint32_t>(bytes[i]) << shift);
  }
  // 2049 lies past the last index, 2047, so GenShape takes its reuse branch from now on.
  maker.cursor = ShapeMaker::kPoolSize + 1;
  return true;
}

bool WriteSeedFile(const std::string& path, const ShapeMaker& maker) {
  std::string bytes;
  bytes.reserve(maker.seeds.size() * 4);
  for (uint32_t seed : maker.seeds) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((seed >> shift) & 0xFF));
  }
  return utils::WriteFileSafely(path, bytes);
}

bool MakeSeedFile(const std::string& path, ShapeMaker& maker) {
  while (maker.seeds.size() < ShapeMaker::kPoolSize) maker.Update();
  // Reached with exactly 2048 seeds if the pool started smaller, since Update adds at most one per
  // call.
  return WriteSeedFile(path, maker);
}

// The pool of good shape seeds: each 32-bit seed reproduces one generator map that passes the
// acceptance test. The pool grows by one tested candidate per call of Update and hands out shapes grown
// from its seeds; the seed file "sd.dat" stores a full pool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arena/generatorparams.h"
#include "arena/shape.h"
#include "utils/autopointers.h"

class ShapeMaker {
 public:
  static constexpr int kPoolSize = 2048;
  static constexpr int kSeedFileBytes = kPoolSize * 4;

  // Starts with the three built-in seeds.
  ShapeMaker();

  // Tests one candidate seed from the second program-wide generator; no GL call.
  void Update();
  // A shape from a pool seed (null when the pool is empty): the next seed not yet handed out, else the
  // seed at number modulo the pool size (a random one for a negative number). Needs a GL context.
  StrongPtr<Shape> GenShape(int number);

  std::vector<uint32_t> seeds;
  // The last seed handed out as a new one.
  int32_t cursor;
  // The working record: normalised steps, no mirror, so every seed map has amplitude 20.
  GeneratorParams params;

 private:
  // params := the map of the seed.
  void SeedToMap(uint32_t seed);

  bool last_update_logged_ = false;
};

// Reads a seed file over the pool: the pool becomes exactly 2048 entries (new ones 0), up to 8192
// little-endian bytes fill it from the first entry, and no seed counts as new any more. False, with the
// pool unchanged, when the file does not open.
bool ReadSeedFile(const std::string& path, ShapeMaker& maker);
// Writes the whole pool, 4 little-endian bytes per seed, through the safe file writer.
bool WriteSeedFile(const std::string& path, const ShapeMaker& maker);
// What "--mkseeds" does: Update until the pool holds 2048 seeds, then write it to path.
bool MakeSeedFile(const std::string& path, ShapeMaker& maker);

/*
 * Gives both program-wide generators their start state from a static object's constructor.
 * SeedRandomGenerator first tries to fill a whole key from the source; if that fails it mixes
 * processor time, calendar time and a running counter instead.
 */
#include "shell/randomseed.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// With equal clock readings the counter still gives two generators different seeds.
unsigned clock_seedings = 0;

// Bytes 1 and 2 fold to 1 * 257 + 2 = 259; longer values wrap modulo 2^64.
template <typename T>
uint64_t FoldBytes(const T& value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  uint64_t h = 0;
  for (unsigned char b : bytes) h = h * 257 + b;
  return h;
}

bool ReadKey(const char* source, std::vector<uint32_t>* key) {
  std::FILE* file = std::fopen(source, "rb");
  if (!file) return false;
  for (uint32_t& entry : *key) {
    unsigned long word;
    // Each entry consumes a whole unsigned long, 8 bytes on 64-bit Linux, and keeps its low 32
    // bits. A short read leaves the key partly filled, so the caller must drop it.
    if (std::fread(&word, sizeof word, 1, file) != 1) {
      std::fclose(file);
      return false;
    }
    entry = static_cast<uint32_t>(word);
  }
  std::fclose(file);
  return true;
}

// Before main, whatever the order of the other units' initialisers: the generators are built on first
// use, so their construction cannot undo this seeding.
struct SeedBeforeMain {
  SeedBeforeMain() {
    SeedRandomGenerator(FirstRandomGenerator());
    SeedRandomGenerator(SecondRandomGenerator());
  }
} seed_before_main;

}  // namespace

uint32_t ClockSeed(std::clock_t a, std::time_t b, unsigned counter) {
  return static_cast<uint32_t>(FoldBytes(a) ^ (FoldBytes(b) + counter));
}

#if VELTRANE_TEST_SEAMS
unsigned ClockSeedingCount() {
  return clock_seedings;
}
#endif

void SeedRandomGenerator(MT19937& generator, const char* source) {
  std::vector<uint32_t> key(MT19937::state_size);
  if (ReadKey(source, &key)) {
    SeedByArray(generator, key);
    return;
  }
  generator.seed(ClockSeed(std::clock(), std::time(nullptr), clock_seedings));
  ++clock_seedings;
}

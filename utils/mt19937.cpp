#include "utils/mt19937.h"

#include <algorithm>
#include <array>
#include <sstream>

void SeedByArray(MT19937& generator, const std::vector<uint32_t>& key) {
  constexpr size_t n = MT19937::state_size;
  std::array<uint32_t, n> mt;
  mt[0] = 19650218u;
  for (size_t i = 1; i < n; ++i)
    mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
  size_t i = 1, j = 0;
  for (size_t k = std::max(n, key.size()); k > 0; --k) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + key[j] + static_cast<uint32_t>(j);
    ++i;
    ++j;
    if (i >= n) {
      mt[0] = mt[n - 1];
      i = 1;
    }
    if (j >= key.size()) j = 0;
  }
  for (size_t k = n - 1; k > 0; --k) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
    ++i;
    if (i >= n) {
      mt[0] = mt[n - 1];
      i = 1;
    }
  }
  mt[0] = 0x80000000u;
  // The engine's text form is its state words and then its position; a full position makes the
  // next draw regenerate the state, as the reference does after seeding.
  std::stringstream state;
  for (uint32_t word : mt) state << word << ' ';
  state << n;
  state >> generator;
}

MT19937& FirstRandomGenerator() {
  static MT19937 generator;
  return generator;
}

MT19937& SecondRandomGenerator() {
  static MT19937 generator;
  return generator;
}

double Random01() {
  return SecondRandomGenerator()() / 4294967295.0;
}

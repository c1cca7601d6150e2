// The program's Mersenne Twister and its two program-wide generators.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

// The published 32-bit MT19937: seeded by one 32-bit value; a draw is one 32-bit output that callers
// scale themselves.
using MT19937 = std::mt19937;

// The published array seeding (init_by_array) of the reference implementation, which std::seed_seq
// does not reproduce. The key must not be empty.
void SeedByArray(MT19937& generator, const std::vector<uint32_t>& key);

// The first and the second program-wide generator, built on first use (a static initialiser may be
// first). The shell seeds them at start-up and the world reseeds them every fixed step so that replays
// repeat. Main thread only.
MT19937& FirstRandomGenerator();
MT19937& SecondRandomGenerator();

// One draw of the second program-wide generator in [0, 1], both ends possible.
double Random01();

// Seeding of the two program-wide random generators; both are seeded before main runs.
#pragma once

#include <cstdint>
#include <ctime>

#include "utils/mt19937.h"

// Seeds the generator with the array seeding from 624 words of the source, or, when the source does
// not open or comes up short, with the single-value seeding from ClockSeed. The source is a seam for
// tests.
void SeedRandomGenerator(MT19937& generator, const char* source = "/dev/urandom");

// The clock seed of processor time a and calendar time b: the low 32 bits of H(a) ^ (H(b) + counter),
// H folding the bytes of a value in memory order (h = h * 257 + byte).
uint32_t ClockSeed(std::clock_t a, std::time_t b, unsigned counter);

#if VELTRANE_TEST_SEAMS
// How many generators were seeded from the clock so far; each such seeding adds 1.
unsigned ClockSeedingCount();
#endif

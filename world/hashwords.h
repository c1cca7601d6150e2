// The check-value hash of replays: objects fold their state into the world's check value with it.
#pragma once

#include <cstddef>
#include <cstdint>

// hash := hash * 65537 + w (modulo 2^32).
inline void HashWord(uint32_t& hash, uint32_t w) {
  hash = hash * 65537u + w;
}

// Folds the bytes in as little-endian 32-bit words; 1 to 3 trailing bytes make one more word with the
// missing high bytes 0.
void HashWords(uint32_t& hash, const void* data, size_t n);

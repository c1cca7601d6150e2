/*
 * Assembles each word from single bytes, so the hash depends on neither the machine's byte order
 * nor the data's alignment.
 */
#include "world/hashwords.h"

void HashWords(uint32_t& hash, const void* data, size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; i += 4) {
    uint32_t w = 0;
    for (size_t k = 0; k < 4 && i + k < n; ++k) w |= static_cast<uint32_t>(bytes[i + k]) << (8 * k);
    HashWord(hash, w);
  }
}

// Key material from "/dev/urandom" and from the timing jitter of small allocations, fed to any key
// holder through its pass-string derivation; and the printable text of a SHA-1 digest.
#pragma once

#include <cstdint>
#include <string>

#include "custom_crypto/ciphers.h"

// Empty: nothing creates one; the services below are free functions.
class Random {
 public:
  virtual ~Random() = default;
};

// count bytes from the device ("/dev/urandom" but in tests); on failure a line on standard output
// and exit status 1.
std::string ReadUrandom(int count, const char* device = "/dev/urandom");
// The processor's time-stamp counter, or the finest monotonic clock where there is none.
std::uint64_t ReadTicks();
// Adds random bytes and then the timing text to the holder, showing progress on standard output.
void GatherEntropy(KeyHolder& holder, std::uint64_t (*ticks)() = ReadTicks);
// The XOR of all 64 bits.
int Parity(std::uint64_t value);
// The 27-character base64 text (with "_" for "/") of a 20-byte digest, in one static buffer that
// the next call overwrites.
const char* DigestToText(const unsigned char* digest);

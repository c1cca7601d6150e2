/*
 * Computes SHA-1 over data that arrives in pieces. Start sets the initial state, Update collects
 * bytes in block_ and runs Transform on each full 64, and Final pads the message and writes the
 * digest. The bit count is the only record of how full the block is. Final changes the state, so
 * Start has to come before another message; PeekDigest works on a copy and lets hashing go on.
 */
#include "custom_crypto/sha1.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

std::uint32_t Rotl(std::uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

}  // namespace

void Sha1Context::Start() {
  state_[0] = 0x67452301u;
  state_[1] = 0xEFCDAB89u;
  state_[2] = 0x98BADCFEu;
  state_[3] = 0x10325476u;
  state_[4] = 0xC3D2E1F0u;
  bits_ = 0;
  std::memset(block_, 0, sizeof block_);
}

void Sha1Context::Transform(const unsigned char block[64]) {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 |
           static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
  for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = t;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  // The schedule is derived from the message; a plain memset of an array that is not read again
  // could be optimized away.
  explicit_bzero(w, sizeof w);
}

void Sha1Context::Update(const void* bytes, std::uint32_t length) {
  const unsigned char* in = static_cast<const unsigned char*>(bytes);
  // Has to be read before the count grows. After 100 bytes, one block is done and 100 % 64 = 36
  // bytes wait in block_.
  std::size_t used = static_cast<std::size_t>((bits_ / 8) % 64);
  bits_ += static_cast<std::uint64_t>(length) * 8;
  std::size_t done = 0;
  while (done < length) {
    std::size_t take = std::min<std::size_t>(64 - used, length - done);
    std::memcpy(block_ + used, in + done, take);
    used += take;
    done += take;
    if (used == 64) {
      Transform(block_);
      used = 0;
    }
  }
}

void Sha1Context::Final(unsigned char digest[kDigestSize]) {
  // Saved first, because the padding passes through Update and would be counted as message length.
  std::uint64_t bits = bits_;
  unsigned char pad[72] = {0x80};
  std::size_t used = static_cast<std::size_t>((bits / 8) % 64);
  // Fills up to 56 bytes modulo 64, leaving room for the 8 length bytes, which complete the last
  // block. With 3 bytes used the padding is 53; with 60 used it is 60 and runs into another block.
  std::size_t padLength = used < 56 ? 56 - used : 120 - used;
  Update(pad, static_cast<std::uint32_t>(padLength));
  unsigned char length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  Update(length, 8);
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<unsigned char>(state_[i / 4] >> (24 - 8 * (i % 4)));
}

void Sha1Context::PeekDigest(unsigned char digest[kDigestSize]) const {
  Sha1Context copy(*this);
  copy.Final(digest);
}

// The state words end up zero rather than at their initial values, so Start must run before the
// object hashes again.
void Sha1Context::Wipe() {
  // Laundered: GCC at -O3 takes `this` for the first member and reports the whole wipe as an overflow.
  explicit_bzero(std::launder(this), sizeof *this);
}

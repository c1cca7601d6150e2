/*
 * Checks Sha1Context against known SHA-1 digests, fed in one call and in uneven pieces, then a
 * digest read in mid-stream and the memory a destroyed context leaves. DigestOf runs a fresh
 * context through Update and Final and is the one-call reference for the vector and peek tests.
 * Digests are compared as lowercase hex, so a failure prints readable text.
 */
#include "custom_crypto/sha1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

std::string Hex(const unsigned char* digest) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < Sha1Context::kDigestSize; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    out += two;
  }
  return out;
}

std::string DigestOf(const std::string& text) {
  Sha1Context ctx;
  ctx.Update(text.data(), static_cast<std::uint32_t>(text.size()));
  unsigned char digest[Sha1Context::kDigestSize];
  ctx.Final(digest);
  return Hex(digest);
}

struct Vector {
  std::string name;
  std::string text;
  std::string digest;
};

// GoogleTest prints a parameter through this operator; the name alone keeps the million-character
// text out of the output.
std::ostream& operator<<(std::ostream& os, const Vector& v) {
  return os << v.name;
}

class Sha1Vectors : public ::testing::TestWithParam<Vector> {};

TEST_P(Sha1Vectors, WholeAndInUnevenPieces) {
  const Vector& v = GetParam();
  EXPECT_EQ(DigestOf(v.text), v.digest);

  Sha1Context ctx;
  // SHA-1 works in 64-byte blocks: 1 + 63 fills one, 64 is a whole one, 65 leaves a byte over, and
  // 128 then starts 8 bytes into a block. A round is 331 bytes, so the next starts 11 bytes in.
  // The empty text skips the loop, so Final runs without any Update.
  const std::size_t pieces[] = {1, 63, 64, 65, 7, 128, 3};
  std::size_t at = 0;
  for (std::size_t i = 0; at < v.text.size(); ++i) {
    std::size_t n = std::min(pieces[i % 7], v.text.size() - at);
    ctx.Update(v.text.data() + at, static_cast<std::uint32_t>(n));
    at += n;
  }
  unsigned char digest[Sha1Context::kDigestSize];
  ctx.Final(digest);
  EXPECT_EQ(Hex(digest), v.digest);
}

INSTANTIATE_TEST_SUITE_P(Fips180, Sha1Vectors,
                         ::testing::Values(Vector{"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
                                           Vector{"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
                                           Vector{"bits448",
                                                  "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                                  "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
                                           Vector{"million_a", std::string(1000000, 'a'),
                                                  "34aa973cd4c4daa4f61eeb2bdbad27316534016f"}),
                         [](const ::testing::TestParamInfo<Vector>& param) { return param.param.name; });

TEST(Sha1Peek, MidStreamDigestLeavesTheFinalOneUnchanged) {
  const std::string first = "abcdbcdecdefdefgefghfghighijhijk";
  const std::string second = "ijkljklmklmnlmnomnopnopq";
  Sha1Context ctx;
  ctx.Update(first.data(), static_cast<std::uint32_t>(first.size()));
  unsigned char peek[Sha1Context::kDigestSize];
  ctx.PeekDigest(peek);
  EXPECT_EQ(Hex(peek), DigestOf(first));
  // A second peek shows that the first added no padding to the 32 bytes still pending in the
  // block.
  ctx.PeekDigest(peek);
  EXPECT_EQ(Hex(peek), DigestOf(first));
  ctx.Update(second.data(), static_cast<std::uint32_t>(second.size()));
  unsigned char digest[Sha1Context::kDigestSize];
  ctx.Final(digest);
  EXPECT_EQ(Hex(digest), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST(Sha1Wipe, DestroyedContextLeavesOnlyZeroBytes) {
  // The storage outlives the object, whose destructor is called by hand, so its bytes can still be
  // read afterwards.
  alignas(Sha1Context) unsigned char storage[sizeof(Sha1Context)];
  Sha1Context* ctx = new (storage) Sha1Context;
  ctx->Update("secret pass phrase", 18);
  ctx->~Sha1Context();
  EXPECT_EQ(std::vector<unsigned char>(storage, storage + sizeof storage),
            std::vector<unsigned char>(sizeof storage, 0));
}

}  // namespace

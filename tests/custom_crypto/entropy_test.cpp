/*
 * Checks the parity helper, the text form of a digest, reading random bytes from a device and the
 * gathering of entropy into a key holder. Gathering takes its clock as a parameter, so a fake
 * counter makes each reading predictable, and the test rebuilds from those readings both the
 * printed line and the bytes handed to the holder. The same check runs on a cipher and on a key
 * exchange.
 */
#include "custom_crypto/entropy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "custom_crypto/keyexchange.h"
#include "tests/support/capture.h"

namespace {

// No members: only the virtual destructor's table pointer.
static_assert(std::has_virtual_destructor_v<Random> && sizeof(Random) == sizeof(void*));

// The result is 1 for an odd number of set bits. Values with bits only in the upper half catch a
// version that folds just the low 32 bits.
TEST(EntropyParity, XorOfAllBits) {
  const std::vector<std::pair<std::uint64_t, int>> cases = {
      {0, 0},
      {1, 1},
      {3, 0},
      {7, 1},
      {0x8000000000000000ull, 1},
      {0xFFFFFFFFFFFFFFFFull, 0},
      {0x0101010101010101ull, 0},
      {0x0100000000000000ull, 1},
      {0x8000000100000000ull, 0},
      {0x00000000FFFFFFFEull, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Parity(c.first), c.second) << std::hex << c.first;
}

// The standard base64 encoding (RFC 4648).
std::string Base64(const unsigned char* bytes, std::size_t n) {
  static const char kStd[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each group of three bytes gives four characters. A 20-byte digest is six groups and two bytes
  // over: 24 + 3 = 27 characters and one '='.
  for (std::size_t i = 0; i < n; i += 3) {
    std::uint32_t v = bytes[i] << 16;
    if (i + 1 < n) v |= bytes[i + 1] << 8;
    if (i + 2 < n) v |= bytes[i + 2];
    out += kStd[v >> 18 & 63];
    out += kStd[v >> 12 & 63];
    out += i + 1 < n ? kStd[v >> 6 & 63] : '=';
    out += i + 2 < n ? kStd[v & 63] : '=';
  }
  return out;
}

TEST(DigestToText, KnownDigests) {
  unsigned char d[20];
  std::memset(d, 0, sizeof d);
  EXPECT_STREQ(DigestToText(d), std::string(27, 'A').c_str());
  std::memset(d, 255, sizeof d);
  // 160 one bits fill 26 characters of value 63, and the last four, padded to 111100, give 60,
  // which is '8'.
  EXPECT_STREQ(DigestToText(d), (std::string(26, '_') + "8").c_str());
  for (int i = 0; i < 20; ++i) d[i] = static_cast<unsigned char>(i);
  EXPECT_STREQ(DigestToText(d), "AAECAwQFBgcICQoLDA0ODxAREhM");
}

TEST(DigestToText, Base64WithUnderscoreAndNoPadding) {
  std::mt19937 rng(133);
  for (int round = 0; round < 200; ++round) {
    unsigned char d[20];
    for (unsigned char& b : d) b = static_cast<unsigned char>(rng());
    std::string expected = Base64(d, 20);
    ASSERT_EQ(expected.back(), '=');
    expected.pop_back();
    // Only '/' is replaced; '+' stays as it is.
    for (char& c : expected) c = c == '/' ? '_' : c;
    ASSERT_EQ(DigestToText(d), expected);
  }
}

TEST(DigestToText, OneSharedBuffer) {
  unsigned char zeros[20] = {}, ones[20];
  std::memset(ones, 255, sizeof ones);
  const char* first = DigestToText(zeros);
  const char* second = DigestToText(ones);
  // Compares the addresses, not the text: a second call overwrites what the first returned, so a
  // caller that keeps a digest's text must copy it.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, (std::string(26, '_') + "8").c_str());
  EXPECT_EQ(std::strlen(first), 27u);
}

TEST(ReadUrandom, GivesTheBytesAskedFor) {
  EXPECT_EQ(ReadUrandom(0), "");
  EXPECT_EQ(ReadUrandom(48).size(), 48u);
}

// The message names /dev/urandom whatever path was passed. /dev/null opens but ends at once, which
// reaches the read failure rather than the open failure.
TEST(ReadUrandom, FailuresEndTheProgramWithTheirText) {
  // Standard output goes to the error stream in the child, where the death test reads it.
  auto missing = [] {
    dup2(2, 1);
    ReadUrandom(4, "/nonexistent/urandom");
  };
  EXPECT_EXIT(missing(), ::testing::ExitedWithCode(1), "^Cant open /dev/urandom\n$");
  auto empty = [] {
    dup2(2, 1);
    ReadUrandom(4, "/dev/null");
  };
  EXPECT_EXIT(empty(), ::testing::ExitedWithCode(1), "^Failed to read from /dev/urandom\n$");
}

// A counter that moves on by an odd step, so that the parity digits vary.
std::uint64_t gTicks = 0;
std::uint64_t FakeTicks() {
  gTicks += 0x1234567ull;
  return gTicks;
}

template <class Base>
struct Recording : Base {
  using Base::AddKey;
  // Keeps each phrase for the test, then passes it on so that the holder is still keyed. The using
  // line above is needed because this override would hide the base's other AddKey overloads.
  void AddKey(const std::string& pass) override {
    passes.push_back(pass);
    Base::AddKey(pass);
  }
  std::vector<std::string> passes;
};

template <class Holder>
void CheckGathering(int bits) {
  Recording<Holder> holder;
  const std::uint64_t start = 0xF0E1D2C3B4A59687ull;
  // The upper half is not zero, so it shows that the first reading is kept in 8 bytes and the
  // later ones are cut to their low 4.
  gTicks = start;
  testsupport::CaptureStreams cap;
  GatherEntropy(holder, FakeTicks);
  std::string out = cap.Out();

  // The readings in turn: t0, one after the random bytes, one per block allocated and released, t1.
  std::vector<std::uint64_t> r;
  // The counter steps before it returns, so r[0] is already one step past start. For 256 bits
  // there are 2 * 256 + 3 = 515 readings.
  for (std::uint64_t t = start, i = 0; i < static_cast<std::uint64_t>(2 * bits + 3); ++i)
    r.push_back(t += 0x1234567ull);
  std::string digits = std::to_string(Parity(r[0])) + "*";
  std::string timing;
  for (int b = 0; b < 8; ++b) timing.push_back(static_cast<char>(r[0] >> (8 * b)));
  // The reading after the random bytes, r[1], goes into the timing bytes but prints no digit. The
  // last reading serves only for the elapsed ticks.
  for (std::size_t i = 1; i <= static_cast<std::size_t>(2 * bits + 1); ++i) {
    for (int b = 0; b < 4; ++b) timing.push_back(static_cast<char>(r[i] >> (8 * b)));
    if (i >= 2) digits += std::to_string(Parity(r[i]));
  }
  EXPECT_EQ(out, "Gathering entropy\n" + digits + " entropy gathering took " +
                     std::to_string(r.back() - r[0]) + " ticks.\n");
  EXPECT_EQ(digits.size(), static_cast<std::size_t>(2 * bits + 2));  // the parity digits and "*"
  ASSERT_EQ(holder.passes.size(), 2u);
  EXPECT_EQ(holder.passes[0].size(), static_cast<std::size_t>(bits / 8));
  // 8 bytes for the first reading and 4 for each of the next 2 * bits + 1, which is 2060 bytes for
  // 256 bits.
  EXPECT_EQ(holder.passes[1].size(), static_cast<std::size_t>(12 + 8 * bits));
  EXPECT_EQ(holder.passes[1], timing);
}

TEST(GatherEntropy, OnACipher) {
  CheckGathering<CipherTEA>(256);
}

TEST(GatherEntropy, OnAKeyExchange) {
  CheckGathering<KeyExchange>(512);
}

}  // namespace

/*
 * Checks the key exchange from private words to shared bytes: two holders each compute a public
 * value, swap them and must reach the same secret. The remaining tests cover how key words add up
 * and which keys GetSharedKey refuses. Numbers are lists of 32-bit words, lowest first.
 */
#include "custom_crypto/keyexchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace {

const Number kModulus = NumberFromHex(kKeyExchangeModulus);

// Works on a copy. The modulus ends in a word of all ones, so the subtraction borrows nothing and
// leaves the length alone.
Number MinusOne(Number n) {
  subtract_helper(n, Number{1}, 0);
  return n;
}

// An empty result means that GetSharedKey threw no crypto_error.
std::string RefusalOf(KeyExchange& kx) {
  try {
    kx.GetSharedKey();
  } catch (const crypto_error& e) {
    return e.what();
  }
  return "";
}

TEST(KeyExchangeModulus, IsThe1536BitPrime) {
  // 384 hex digits of 4 bits are 1536 bits, or 48 words of 32.
  EXPECT_EQ(std::string(kKeyExchangeModulus).size(), 384u);
  ASSERT_EQ(kModulus.size(), 48u);
  EXPECT_EQ(kModulus.back(), 0xFFFFFFFFu);
  EXPECT_EQ(kModulus.front(), 0xFFFFFFFFu);
}

// Private exponents of 64 bits keep the exchange quick under the sanitizers.
TEST(KeyExchangeAgreement, TwoHoldersComputeTheSameSharedBytes) {
  KeyExchange alice, bob;
  alice.SetKey({0x12345678u, 0x9ABCDEF0u});
  // The zero top word is accepted, since two significant words remain below it.
  bob.SetKey({0x0F1E2D3Cu, 0x4B5A6978u, 0});
  alice.ComputePublicKey();
  bob.ComputePublicKey();
  EXPECT_NE(alice.PublicKey(), bob.PublicKey());
  alice.SetPeerPublicKey(bob.PublicKey());
  bob.SetPeerPublicKey(alice.PublicKey());
  std::string shared = alice.GetSharedKey();
  EXPECT_EQ(bob.GetSharedKey(), shared);
  // 192 bytes are the 48 words of the modulus, an upper bound for the shared value.
  EXPECT_LE(shared.size(), 192u);
  EXPECT_GE(shared.size(), 8u);
  EXPECT_EQ(alice.GetSharedKey(), shared) << "cached";
}

TEST(KeyExchangeAgreement, EmptyPrivateKeyGivesPublicValueOne) {
  KeyExchange kx;
  kx.ComputePublicKey();
  EXPECT_EQ(kx.PublicKey(), Number{1});
}

TEST(KeyExchangeAgreement, AddKeyAddsWordsWithoutCarry) {
  KeyExchange added, direct;
  // Words 0 and 1 become 0xFFFFFFFF + 2 = 1 and the other fourteen 0xFFFFFFFF + 1 = 0. With a
  // carry, word 1 would come out as 2.
  std::vector<unsigned int> ones(16, 0xFFFFFFFFu), more(17, 1);
  more[0] = more[1] = 2;
  more[16] = 5;  // ignored
  added.AddKey(ones);
  added.AddKey(more);  // each word wraps on its own: 1, 1, then zeros
  direct.SetKey({1, 1});
  added.ComputePublicKey();
  direct.ComputePublicKey();
  EXPECT_EQ(added.PublicKey(), direct.PublicKey());
}

struct Refusal {
  std::string name;
  Number privateKey;
  Number peer;
  // Tells a peer key that was never set from one that was set.
  bool setPeer;
  std::string message;
};

std::ostream& operator<<(std::ostream& os, const Refusal& r) {
  return os << r.name;
}

class KeyExchangeRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(KeyExchangeRefusals, ThrowWithTheirText) {
  const Refusal& r = GetParam();
  KeyExchange kx;
  kx.SetKey(r.privateKey);
  if (r.setPeer) kx.SetPeerPublicKey(r.peer);
  testsupport::CaptureStreams cap;
  EXPECT_EQ(RefusalOf(kx), r.message);
  EXPECT_EQ(RefusalOf(kx), r.message) << "a refusal computes nothing to cache";
  EXPECT_EQ(cap.Err(), "crypto_error: " + r.message + "\ncrypto_error: " + r.message + "\n");
}

const char kComputedInvalid[] =
    "Computed shared key is invalid (either some serious bug or deliberate exploit).";

// A top word of zero does not count, so {0xFFFFFFFF, 0} and {7, 0, 0} are one-word numbers and are
// refused, while {5, 6} passes. The peer m - 1 is -1 modulo m: an even exponent gives 1 and an odd
// one m - 1, and both are refused as shared keys.
INSTANTIATE_TEST_SUITE_P(
    Texts, KeyExchangeRefusals,
    ::testing::Values(
        Refusal{"no_peer", {1, 2}, {}, false, "Peer public key is invalid."},
        Refusal{"small_peer", {1, 2}, {0xFFFFFFFFu, 0}, true, "Peer public key is invalid."},
        Refusal{"no_private_key", {}, {5, 6}, true, "My private key is invalid (unitialized?)."},
        Refusal{"small_private_key", {7, 0, 0}, {5, 6}, true, "My private key is invalid (unitialized?)."},
        Refusal{"peer_equal_to_m", {1, 2}, kModulus, true, "Peer public key >= m"},
        Refusal{"peer_m_minus_1_even_exponent", {2, 2}, MinusOne(kModulus), true, kComputedInvalid},
        Refusal{"peer_m_minus_1_odd_exponent", {3, 2}, MinusOne(kModulus), true, kComputedInvalid}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return param.param.name; });

}  // namespace

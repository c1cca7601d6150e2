/*
 * Checks the TEA block step and the chained cipher built on it, with fixed vectors, round trips
 * and pairs of ciphers that are keyed in different ways and must agree. A cipher's state moves on
 * with each block, so encryption and decryption use separate objects, and two objects agree only
 * after equivalent calls in the same order. Keys arrive as words or as a pass phrase; for the
 * phrase, DerivedWords recomputes the expected words with a plain SHA-1 context. Error tests
 * capture the error stream, because constructing a crypto_error writes to it.
 */
#include "custom_crypto/ciphers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace {

using Words = std::vector<unsigned int>;

// The vectors are kept as unsigned char because a value such as 0x9E in a braced list of signed
// char would be a narrowing error.
std::string Bytes(const std::vector<unsigned char>& b) {
  return std::string(b.begin(), b.end());
}

// Words 0 to 3 set the counter and words 4 to 7 the key, lowest word first in both halves.
const Words kWords = {1, 2, 3, 4, 5, 6, 7, 8};
// Two blocks of 8 bytes, so a comparison also covers the state carried from the first block to the
// second.
const std::string kSixteen = "0123456789abcdef";

TEST(CiphersTeaBlock, PublishedReferenceVectorAndInverse) {
  const std::uint64_t zero = CipherTEA::TeaEncrypt(0, 0, 0);
  // The two 32-bit halves of the result are checked apart: the cast keeps the low one, the shift
  // brings down the high one.
  EXPECT_EQ(static_cast<std::uint32_t>(zero), 0x41EA3A0Au);
  EXPECT_EQ(static_cast<std::uint32_t>(zero >> 32), 0x94BAA940u);
  EXPECT_EQ(CipherTEA::TeaDecrypt(zero, 0, 0), 0u);
  // The two key halves differ, so a decryption that took them in the other order would fail this
  // round trip.
  const std::uint64_t lo = 0x0123456789ABCDEFull, hi = 0xFEDCBA9876543210ull;
  EXPECT_EQ(CipherTEA::TeaDecrypt(CipherTEA::TeaEncrypt(0xDEADBEEFCAFEF00Dull, lo, hi), lo, hi),
            0xDEADBEEFCAFEF00Dull);
}

// Golden outputs of the block step, computed apart from this code with a zero chain constant.
struct Golden {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  Words words;
  std::string plain;
  std::vector<unsigned char> encrypted;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const Golden& g) {
  return os << g.name;
}

class CipherGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(CipherGolden, EncryptsToVectorAndDecryptsBack) {
  const Golden& g = GetParam();
  CipherTEA enc(0), dec(0);
  enc.SetKey(g.words);
  dec.SetKey(g.words);
  EXPECT_EQ(enc.Encrypt(g.plain), Bytes(g.encrypted));
  // Decrypt returns whole blocks, so the expected text is filled with zeros: "A" gets (8 - 1) % 8
  // = 7 of them. The outer % 8 turns the 8 that a full block would give into 0.
  std::string padded = g.plain + std::string((8 - g.plain.size() % 8) % 8, '\0');
  EXPECT_EQ(dec.Decrypt(Bytes(g.encrypted)), padded);
}

// The two counter cases start where adding one ripples through the words: four words of all ones
// become zero, and {0xFFFFFFFF, 0xFFFFFFFF, 0, 0} becomes {0, 0, 1, 0}. Both texts are 16 bytes
// long, so the counter has to step between their two blocks.
INSTANTIATE_TEST_SUITE_P(ZeroChain, CipherGolden,
                         ::testing::Values(Golden{"two_blocks",
                                                  kWords,
                                                  kSixteen,
                                                  {0x9E, 0x8E, 0xC0, 0x50, 0xE0, 0x15, 0x72, 0x8D, 0x91, 0x6E,
                                                   0x41, 0xC9, 0x92, 0x29, 0x12, 0xE1}},
                                           Golden{"counter_wraps_to_zero",
                                                  {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                   0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u},
                                                  "WRAPWRAPwrapwrap",
                                                  {0xD1, 0x0C, 0xBA, 0x2A, 0xC3, 0xA9, 0xE5, 0x19, 0x78, 0x19,
                                                   0xB8, 0x1D, 0x21, 0x28, 0x99, 0x49}},
                                           Golden{"counter_carries_into_high_half",
                                                  {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 5, 6, 7, 8},
                                                  "carrycarrycarry!",
                                                  {0xC7, 0x11, 0x64, 0xF6, 0x90, 0xAC, 0x1C, 0xAD, 0x90, 0x3D,
                                                   0x44, 0x0C, 0x44, 0x1F, 0x44, 0x62}},
                                           Golden{"one_byte_zero_padded",
                                                  kWords,
                                                  "A",
                                                  {0x43, 0x50, 0x0C, 0x4A, 0xDC, 0x4E, 0xA2, 0x19}}),
                         [](const ::testing::TestParamInfo<Golden>& param) { return param.param.name; });

// A cipher with the real constants, keyed with kWords.
struct Keyed {
  Keyed() { c.SetKey(kWords); }
  CipherTEA c;
};

TEST(CipherTEAMode, EmptyInputTouchesNothing) {
  Keyed a, b;
  EXPECT_EQ(a.c.Encrypt(""), "");
  EXPECT_EQ(a.c.Decrypt(""), "");
  // b never saw the empty calls. Had either of them advanced the counter or the chain in a, the
  // outputs would differ.
  EXPECT_EQ(a.c.Encrypt(kSixteen), b.c.Encrypt(kSixteen));
}

TEST(CipherTEAMode, PiecesEqualOneCallAndBlocksNeverRepeat) {
  Keyed whole, pieces;
  std::string once = whole.c.Encrypt(kSixteen);
  // Encrypted in a statement of its own: the operands of + may be evaluated in either order, and
  // the second piece must come after the first.
  std::string first = pieces.c.Encrypt(kSixteen.substr(0, 8));
  EXPECT_EQ(first + pieces.c.Encrypt(kSixteen.substr(8)), once);
  EXPECT_EQ(once.size(), 16u);

  Keyed same;
  std::string block = "AAAAAAAA";
  std::string firstTime = same.c.Encrypt(block);
  EXPECT_NE(same.c.Encrypt(block), firstTime);
}

TEST(CipherTEAMode, OneByteDecryptsToItFollowedBySevenZeros) {
  Keyed enc, dec;
  std::string out = enc.c.Encrypt("z");
  ASSERT_EQ(out.size(), 8u);
  // Nothing in the output marks where the padding starts, so a caller that needs the exact length
  // has to carry it separately.
  EXPECT_EQ(dec.c.Decrypt(out), std::string("z") + std::string(7, '\0'));
}

TEST(CipherTEAMode, IncompleteBlockDecryptsWholeBlocksThenThrows) {
  Keyed enc, dec;
  std::string secret = enc.c.Encrypt("block-1!block-2!");
  testsupport::CaptureStreams cap;
  try {
    // Nine bytes are one whole block and one byte over. That extra byte moves no state, so the
    // last check can pass the second block again from its start.
    dec.c.Decrypt(secret.substr(0, 9));
    ADD_FAILURE() << "no crypto_error";
  } catch (const crypto_error& e) {
    EXPECT_STREQ(e.what(), "Incomplete block in Decrypt");
  }
  // Two lines for one error: Decrypt writes the one with the exclamation mark, the exception's
  // constructor the other.
  EXPECT_EQ(cap.Err(), "Incomplete block in Decrypt!\ncrypto_error: Incomplete block in Decrypt\n");
  // The first block moved the state on: the second decrypts in step.
  EXPECT_EQ(dec.c.Decrypt(secret.substr(8)), "block-2!");
}

TEST(CipherTEAMode, RealChainConstantComesFromTheCode) {
  Keyed real;
  CipherTEA explicitChain(CipherTEA::kInitialChain), zero(0);
  explicitChain.SetKey(kWords);
  zero.SetKey(kWords);
  std::string out = real.c.Encrypt(kSixteen);
  EXPECT_EQ(explicitChain.Encrypt(kSixteen), out);
  EXPECT_NE(zero.Encrypt(kSixteen), out);
  // Reset has to clear the key words as well as restore the chain: AddKey adds to what is there,
  // and equals SetKey only when it starts from zeros.
  real.c.Reset();
  real.c.AddKey(kWords);
  EXPECT_EQ(real.c.Encrypt(kSixteen), out);
}

TEST(CipherTEAKeyWords, NinthWordIgnoredAndCallsAccumulateHalvesApart) {
  CipherTEA eight, nine;
  eight.SetKey(kWords);
  Words longer = kWords;
  longer.push_back(0xABCDEF01u);
  nine.SetKey(longer);
  EXPECT_EQ(nine.Encrypt(kSixteen), eight.Encrypt(kSixteen));

  // Counter: 0xFFFFFFFF + 1 carries into word 1, and the top word wrapping does not reach the key.
  // Key: all ones + 1 wraps to zero.
  CipherTEA added, direct;
  // The halves add as two separate 128-bit numbers. If the carry out of word 3 reached word 4, the
  // key would end as 1 instead of 0 and the outputs would differ.
  added.AddKey(Words{0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
  added.AddKey(Words{1, 0, 0, 1, 1, 0, 0, 0});
  direct.SetKey(Words{0, 1, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(added.Encrypt(kSixteen), direct.Encrypt(kSixteen));
}

// The death test runs the block in a child process and matches the assert's text as a regular
// expression, hence the escaped parentheses. With NDEBUG defined there would be no assert to
// match.
TEST(CipherTEAKeyWords, FewerThanEightWordsStopTheProgram) {
  EXPECT_DEATH(
      {
        CipherTEA c;
        c.AddKey(Words{1, 2, 3, 4, 5, 6, 7});
      },
      "Assertion `int\\(key.size\\(\\)\\)>=\\(GetKeyBits\\(\\)/32\\)' failed");
}

// The derivation as its definition reads: the running hash over the word index and salt + pass,
// five words per digest.
Words DerivedWords(Sha1Context& running, const std::string& pass) {
  const std::string text = std::string(kKeySalt) + pass;
  Words words;
  // The index counts words, not digests: it is 0 for the first digest and 5 for the second. Two
  // digests give ten words, of which the last two are dropped.
  for (std::int32_t index = 0; words.size() < 8; index += 5) {
    // Written out byte by byte, lowest first, so that the hashed bytes don't depend on the host's
    // byte order.
    unsigned char le[4] = {static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8),
                           static_cast<unsigned char>(index >> 16), static_cast<unsigned char>(index >> 24)};
    running.Update(le, 4);
    running.Update(text.data(), static_cast<std::uint32_t>(text.size()));
    unsigned char d[Sha1Context::kDigestSize];
    // Reads the digest without ending the hash, so the next round, and the next call with the same
    // context, continue from everything hashed so far.
    running.PeekDigest(d);
    for (int w = 0; w < 5 && words.size() < 8; ++w)
      words.push_back(d[4 * w] | d[4 * w + 1] << 8 | d[4 * w + 2] << 16 |
                      static_cast<unsigned int>(d[4 * w + 3]) << 24);
  }
  return words;
}

TEST(CipherTEAPassKey, RunningHashDerivesNewWordsUntilReset) {
  Sha1Context model;
  const Words first = DerivedWords(model, "open sesame");
  // The same phrase gives other words here because the model has already hashed the first
  // derivation. The order of these two calls matters.
  const Words second = DerivedWords(model, "open sesame");
  EXPECT_NE(first, second);

  CipherTEA fromPass, fromWords;
  fromPass.AddKey(std::string("open sesame"));
  fromWords.AddKey(first);
  EXPECT_EQ(fromPass.Encrypt(kSixteen), fromWords.Encrypt(kSixteen));

  CipherTEA twice, twiceWords;
  twice.AddKey(std::string("open sesame"));
  twice.AddKey(std::string("open sesame"));
  twiceWords.AddKey(first);
  // The second derivation is added to the first, so the key held is the sum of both sets of words.
  twiceWords.AddKey(second);
  EXPECT_EQ(twice.Encrypt(kSixteen), twiceWords.Encrypt(kSixteen));

  // Reset also restarts the running hash; otherwise the phrase would now derive a third set of
  // words instead of the first.
  twice.Reset();
  twice.AddKey(std::string("open sesame"));
  CipherTEA again;
  again.AddKey(first);
  EXPECT_EQ(twice.Encrypt(kSixteen), again.Encrypt(kSixteen));
}

TEST(CryptoError, ConstructionWritesItsLine) {
  testsupport::CaptureStreams cap;
  crypto_error e("Peer public key is invalid.");
  EXPECT_STREQ(e.what(), "Peer public key is invalid.");
  EXPECT_EQ(cap.Err(), "crypto_error: Peer public key is invalid.\n");
}

}  // namespace

/*
 * Checks the big-number code: conversion from and to text, shifting, comparison and subtraction on
 * words, and the modular group that multiplies and raises to powers. A Number is a list of 32-bit
 * words, lowest first, in which zero is normally the empty list. The modular tests keep operands
 * within 64 bits so that the compiler's 128-bit integers can supply each expected result. Their
 * fixture also captures the error stream, where the reduction's self-check would report.
 */
#include "custom_crypto/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/capture.h"

namespace {

// No members: only the virtual destructor's table pointer.
static_assert(std::has_virtual_destructor_v<MultiplicativeGroup> &&
              sizeof(MultiplicativeGroup) == sizeof(void*));

using u128 = unsigned __int128;

// Normalize drops zero top words, so 0 becomes the empty list and 5 a single word.
Number From64(std::uint64_t v) {
  Number n{static_cast<unsigned int>(v), static_cast<unsigned int>(v >> 32)};
  Normalize(n);
  return n;
}

std::uint64_t To64(const Number& n) {
  EXPECT_LE(n.size(), 2u);
  std::uint64_t v = 0;
  // The size check above doesn't stop the function, so the loop has its own bound: a third word
  // would mean a shift by 64, which is undefined.
  for (std::size_t i = 0; i < n.size() && i < 2; ++i) v |= static_cast<std::uint64_t>(n[i]) << (32 * i);
  return v;
}

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
  // Widening one operand first makes the product 128 bits wide; in 64 bits it would overflow
  // before the remainder is taken.
  return static_cast<std::uint64_t>(static_cast<u128>(a) * b % m);
}

std::uint64_t PowMod(std::uint64_t x, std::uint64_t e, std::uint64_t m) {
  // Squares the base once for each bit of e and multiplies it in where the bit is set. For e = 5,
  // binary 101, the result takes x and then x^4.
  std::uint64_t result = 1 % m, base = x % m;
  for (; e; e >>= 1) {
    if (e & 1) result = MulMod(result, base, m);
    base = MulMod(base, base, m);
  }
  return result;
}

TEST(NumericNumberText, FromHex) {
  // Braces make a list of one word with value 16; parentheses would make sixteen zero words. The
  // space in the text is skipped as a separator.
  EXPECT_EQ(NumberFromHex("1 0"), Number{16});
  EXPECT_EQ(NumberFromHex("ff"), Number{255});
  EXPECT_EQ(NumberFromHex(""), Number{});
  EXPECT_EQ(NumberFromHex("0"), Number{});
  // A full word of zeros is kept, while the lone digit above gives the empty list. Equality
  // compares word by word, so these two forms of zero are not equal without Normalize.
  EXPECT_EQ(NumberFromHex("00000000"), Number{0});
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(NumberFromHex("1:00000000"), (Number{0, 1}));
  EXPECT_EQ(NumberFromHex("DeadBeef0000000A"), (Number{0xA, 0xDEADBEEF}));
}

TEST(NumericNumberText, FromBytes) {
  EXPECT_EQ(NumberFromBytes(std::string(4, '\0')), Number{0});
  EXPECT_EQ(NumberFromBytes(std::string(1, '\0')), Number{});
  EXPECT_EQ(NumberFromBytes(""), Number{});
  // Bytes fill each word from its low end, so the first four give 0x04030201 and the fifth starts
  // a new word.
  EXPECT_EQ(NumberFromBytes("\x01\x02\x03\x04\x05"), (Number{0x04030201, 5}));
}

TEST(NumericNumberText, ToHex) {
  // 258 is 0x0102. Bytes are printed highest first, and the separator follows each one, the last
  // included.
  EXPECT_EQ(NumberToHex(Number{258}, ":"), "00:00:01:02:");
  EXPECT_EQ(NumberToHex(Number{}, ":"), "");
  EXPECT_EQ(NumberToHex((Number{0x01020304, 0xA}), ""), "0000000a01020304");
  EXPECT_EQ(NumberFromHex(NumberToHex((Number{0x89ABCDEF, 0, 7}), " ")), (Number{0x89ABCDEF, 0, 7}));
}

TEST(NumberWords, NormalizeShiftedWordsAndBits) {
  Number x{1, 0, 0};
  Normalize(x);
  EXPECT_EQ(x, Number{1});
  Number zero{0, 0};
  Normalize(zero);
  EXPECT_TRUE(zero.empty());

  const Number y{0x89ABCDEF, 0x01234567};
  EXPECT_EQ(GetShiftedWord(y, 0), 0x89ABCDEFu);
  EXPECT_EQ(GetShiftedWord(y, 4), 0x789ABCDEu);
  // A positive count shifts the number right and a negative one left, and the low 32 bits are
  // returned. Here 0x0123456789ABCDEF moves left by 4 bits and its low word is 0x9ABCDEF0.
  // Positions outside the number read as zero.
  EXPECT_EQ(GetShiftedWord(y, -4), 0x9ABCDEF0u);
  EXPECT_EQ(GetShiftedWord(y, -32), 0u);
  EXPECT_EQ(GetShiftedWord(y, 36), 0x00123456u);
  EXPECT_EQ(GetShiftedWord(y, 64), 0u);
  EXPECT_TRUE(GetBit(y, 0));
  EXPECT_FALSE(GetBit(y, 4));
  EXPECT_TRUE(GetBit(y, 32));
  EXPECT_FALSE(GetBit(y, -1));
  EXPECT_FALSE(GetBit(y, 64));
}

struct CompareCase {
  Number x;
  Number y;
  int n;
  int expected;
};

// Compares x with y shifted left by n bits. In the last two cases x is 2^64: 0x80000000 << 33
// equals it, and << 34 is twice as large. Zero top words don't affect the order.
TEST(NumberWords, CompareShifted) {
  const std::vector<CompareCase> cases = {{{}, {1}, 0, -1},
                                          {{5, 6}, {5, 6}, 0, 0},
                                          {{0, 1}, {1}, 32, 0},
                                          {{0, 2}, {1}, 32, 1},
                                          {{1}, {1}, 1, -1},
                                          {{2}, {1}, 1, 0},
                                          {{}, {}, 0, 0},
                                          {{}, {0, 0}, 5, 0},
                                          {{3, 0, 0}, {3}, 0, 0},
                                          {{0, 0, 1}, {0x80000000u}, 33, 0},
                                          {{0, 0, 1}, {0x80000000u}, 34, -1}};
  for (const CompareCase& c : cases) {
    EXPECT_EQ(CompareShifted(c.x, c.y, c.n), c.expected)
        << NumberToHex(c.x, "") << " vs " << NumberToHex(c.y, "") << " << " << c.n;
  }
}

TEST(NumberWords, SubtractShifted) {
  Number x{0, 1};
  subtract_helper(x, Number{1}, 0);
  // The borrow empties word 1 but the word stays in the list: the subtraction does not normalize.
  EXPECT_EQ(x, (Number{0xFFFFFFFFu, 0}));
  Number y{0, 0, 3};
  // 3 * 2^64 - 2^65 leaves 2^64, with a shift that spans two whole words and one bit.
  subtract_helper(y, Number{1}, 65);
  EXPECT_EQ(y, (Number{0, 0, 1}));
}

// Operands below 2^64 with every result checked against 128-bit integer arithmetic.
class ModuloAgainstInt128 : public ::testing::Test {
 protected:
  std::vector<std::uint64_t> Moduli() {
    // The fixed values sit at the edges of one and two words.
    std::vector<std::uint64_t> m = {2,
                                    3,
                                    0xFFFFFFFFu,
                                    0x100000001ull,
                                    0xFFFFFFFFFFFFFFC5ull,
                                    0x8000000000000000ull,
                                    0xFFFFFFFFFFFFFFFFull};
    // Setting the low bit rules out a zero modulus. The loop after this one shifts by 20 to 47
    // bits, for moduli of at most 44 down to 17 bits.
    for (int i = 0; i < 8; ++i) m.push_back(rng() | 1);
    for (int i = 0; i < 4; ++i) m.push_back(rng() >> (i * 9 + 20));
    return m;
  }
  std::vector<std::uint64_t> Operands(std::uint64_t m) {
    std::vector<std::uint64_t> v = {
        0, 1, 2, m - 1, m, m + 1, 0xFFFFFFFFu, 0x100000000ull, 0xFFFFFFFFFFFFFFFFull};
    for (int i = 0; i < 4; ++i) v.push_back(rng());
    return v;
  }
  // The fixed seed gives each test the same operands on every run.
  std::mt19937_64 rng{20261213};
  testsupport::CaptureStreams cap;
};

TEST_F(ModuloAgainstInt128, MultiplyModuloAndPower) {
  for (std::uint64_t m : Moduli()) {
    ModuloGroup group;
    group.modulus = From64(m);
    for (std::uint64_t a : Operands(m)) {
      Number x = From64(a);
      group.Modulo(x);
      ASSERT_EQ(To64(x), a % m) << a << " mod " << m;
      // Operands draws from the generator again, so each a meets four new random values of b.
      for (std::uint64_t b : Operands(m)) {
        Number out;
        group.Multiply(out, From64(a), From64(b));
        ASSERT_EQ(To64(out), MulMod(a % m, b % m, m)) << a << " * " << b << " mod " << m;
      }
      // For the modulus 2, m - 1 is the exponent 1, the case that the expectation below sets
      // apart.
      for (std::uint64_t e : {std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{0x10001}, m - 1, rng()}) {
        Number p = From64(a);
        group.Power(p, From64(e));
        // An exponent of 1 leaves x unreduced.
        ASSERT_EQ(To64(p), e == 1 ? a : PowMod(a, e, m)) << a << " ^ " << e << " mod " << m;
      }
    }
  }
  EXPECT_EQ(cap.Err(), "") << "the reduction's self-check fired";
}

TEST_F(ModuloAgainstInt128, ExponentZeroAndOne) {
  ModuloGroup group;
  group.modulus = From64(1000003);
  Number x = From64(5000000);
  group.Power(x, Number{});
  EXPECT_EQ(x, Number{1});
  x = From64(5000000);
  group.Power(x, Number{0, 0});
  EXPECT_EQ(x, Number{1});
  // Reduced, this would be 5000000 - 4 * 1000003 = 999988. Power leaves the value alone but still
  // drops the zero top word.
  x = Number{5000000, 0};
  group.Power(x, Number{1});
  EXPECT_EQ(x, Number{5000000}) << "e = 1 leaves x unreduced";
  EXPECT_EQ(cap.Err(), "");
}

TEST_F(ModuloAgainstInt128, ZeroAndMultiplesReduceToZero) {
  ModuloGroup group;
  group.modulus = Number{0xFFFFFFFBu, 0x7};
  Number zero;
  group.Modulo(zero);
  EXPECT_TRUE(zero.empty());
  Number multiple;
  group.Multiply(multiple, group.modulus, Number{12345, 6789});
  // A zero remainder has to be the empty list, not a list of zero words.
  EXPECT_TRUE(multiple.empty());
  EXPECT_EQ(cap.Err(), "");
}

// By Fermat's little theorem a^(p-1) is 1 modulo a prime p that doesn't divide a. With p this
// close to 2^64, the squarings along the way reach almost 128 bits.
TEST_F(ModuloAgainstInt128, FermatOnA64BitPrime) {
  const std::uint64_t p = 0xFFFFFFFFFFFFFFC5ull;  // 2^64 - 59
  ModuloGroup group;
  group.modulus = From64(p);
  for (std::uint64_t a : {std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{0x123456789ull}, p - 2}) {
    Number x = From64(a);
    group.Power(x, From64(p - 1));
    EXPECT_EQ(x, Number{1}) << a;
  }
  EXPECT_EQ(cap.Err(), "");
}

}  // namespace

/*
 * Checks the packing of float colors into 32-bit words with one shared exponent, and two ways of
 * unpacking them. Tables fix exact words and decoded colors in each direction, and the last test
 * sends colors through both. A channel byte b with exponent byte e stands for b * 2^(e - 127), so
 * white is 128 * 2^(120 - 127) = 1.
 */
#include "utils/rgbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using math3::Color;

const float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();

struct PackCase {
  const char* name;
  Color<float> in;
  uint32_t packed;  // exponent << 24 | blue << 16 | green << 8 | red
};

// The largest channel sets the exponent so that its byte falls in 128 to 255, and the rest is cut
// off: beside a red of 1, green 0.3 * 128 = 38.4 becomes 38, or 0x26. Black is an exception with
// bytes of 1. Negative and NaN channels beside a normal one become 0.
const std::vector<PackCase> kPackCases = {
    {"white", {1, 1, 1}, 0x78808080},
    {"black_keeps_an_exponent", {0, 0, 0}, 0x00010101},
    {"quarter_half_one", {0.25f, 0.5f, 1}, 0x78804020},
    {"above_one", {2, 1, 0.5f}, 0x79204080},
    {"truncates", {1, 0.3f, 0.001f}, 0x78002680},
    {"just_below_a_power_of_two", {0.999f, 0, 0}, 0x770000ff},
    {"red_bias_near_black", {1e-37f, 0, 0}, 0x00010111},
    {"blue_largest", {0.1f, 0.2f, 4}, 0x7a800603},
    // Cases where moving the exponent field would wrap: the channels pack as the product truncates.
    {"zero_beside_bright_red", {300, 0, 0}, 0x80000096},
    {"zero_red_beside_bright_blue", {0, 0, 300}, 0x80960000},
    {"negative_channel", {-1, 0.5f, 1}, 0x78804000},
    {"negative_zero", {-0.f, -0.f, -0.f}, 0x00010101},
    {"not_a_number", {kNan, 1, 1}, 0x78808000},
    {"infinite", {kInf, 0, 0}, 0xf8000080},
};

TEST(RgbePack, Words) {
  for (const auto& c : kPackCases) {
    EXPECT_EQ(PackColorRGBE(c.in), c.packed) << c.name << std::hex << " got 0x" << PackColorRGBE(c.in);
  }
}

// The expected order holds on a little-endian machine, where the lowest byte, red, comes first in
// memory.
TEST(RgbePack, MemoryOrderIsRedGreenBlueExponent) {
  const uint32_t packed = PackColorRGBE({0.25f, 0.5f, 1});
  unsigned char bytes[4];
  std::memcpy(bytes, &packed, sizeof bytes);
  EXPECT_EQ(bytes[0], 32);
  EXPECT_EQ(bytes[1], 64);
  EXPECT_EQ(bytes[2], 128);
  EXPECT_EQ(bytes[3], 120);
}

struct UnpackCase {
  const char* name;
  uint32_t packed;
  Color<float> out;
};

// For bright_red, 0x96 is 150 and the exponent 0x80 gives 2^1, hence 300.
const std::vector<UnpackCase> kUnpackCases = {
    {"white", 0x78808080, {1, 1, 1}},
    {"quarter_half_one", 0x78804020, {0.25f, 0.5f, 1}},
    {"bright_red", 0x80000096, {300, 0, 0}},
    {"smallest_exponent", 0x00010101, {0x1p-127f, 0x1p-127f, 0x1p-127f}},
    {"large_exponent", 0xf0000080, {0x1p120f, 0, 0}},
};

TEST(UnpackColorRGBE, BothFormsDecodeTheWord) {
  for (const auto& c : kUnpackCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnpackColorRGBE(c.packed), c.out);
    const Color<float> e = UnpackColorRGBEByExp(c.packed);
    // The first form must match exactly, while this one may differ by a relative 1e-6. The
    // tolerance shrinks to 0 for a zero channel.
    EXPECT_NEAR(e.r, c.out.r, 1e-6 * c.out.r);
    EXPECT_NEAR(e.g, c.out.g, 1e-6 * c.out.g);
    EXPECT_NEAR(e.b, c.out.b, 1e-6 * c.out.b);
    // A zero byte stays exactly zero whatever the exponent.
    if (c.out.g == 0) {
      EXPECT_EQ(e.g, 0.f);
    }
  }
}

TEST(UnpackColorRGBE, RoundTripWithinOneMantissaStep) {
  const std::vector<Color<float>> colors = {
      {1, 1, 1}, {0.3f, 0.6f, 0.9f}, {12.5f, 0.01f, 3}, {1e-3f, 2e-3f, 5e-4f}, {7e5f, 1, 2e5f}, {0, 0.7f, 0}};
  for (const auto& c : colors) {
    const uint32_t packed = PackColorRGBE(c);
    // The worth of one byte unit at this exponent. For the color led by 12.5 the exponent is 123,
    // so the step is 1/16 and 12.5 packs as 200.
    const double step = std::ldexp(1.0, static_cast<int>(packed >> 24) - 127);
    const Color<float> u = UnpackColorRGBE(packed);
    EXPECT_NEAR(u.r, c.r, step) << c.r;
    EXPECT_NEAR(u.g, c.g, step) << c.g;
    EXPECT_NEAR(u.b, c.b, step) << c.b;
    // Packing truncates, so for these non-negative colors the result may fall short of the input
    // but not exceed it.
    EXPECT_LE(u.r, c.r);
    EXPECT_LE(u.g, c.g);
    EXPECT_LE(u.b, c.b);
  }
}

}  // namespace

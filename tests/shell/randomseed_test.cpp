// Seeding of the program-wide generators: from the random device's words, from the clock when the device
// fails, and before main. A program of its own: the seeding runs from a static initialiser.
#include "shell/randomseed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// A draw from another unit's static initialiser, before or after the seeding's: either way the
// generators are seeded when main runs.
const uint32_t drawn_during_static_init = FirstRandomGenerator()() | SecondRandomGenerator()();

// A source of `words` words as wide as an unsigned long; word i has i + 1 in its low half and junk in
// the rest, which the seeding drops.
std::string Source(const testsupport::TempDir& dir, size_t words) {
  std::string bytes;
  for (size_t i = 0; i < words; ++i) {
    const unsigned long word = (sizeof(unsigned long) > 4 ? 0xabcd000000000000ul : 0ul) | (i + 1);
    bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
  }
  return dir.Write("source", bytes);
}

MT19937 ArraySeeded() {
  std::vector<uint32_t> key(624);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint32_t>(i + 1);
  MT19937 g;
  SeedByArray(g, key);
  return g;
}

struct SourceCase {
  const char* name;
  int words;  // -1: no such file
  bool from_device;
};

class SeedSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SeedSource, ArraySeedingFromAFullSourceElseTheClock) {
  const SourceCase& c = GetParam();
  testsupport::TempDir dir;
  const std::string path = c.words < 0 ? dir.File("missing") : Source(dir, static_cast<size_t>(c.words));
  const unsigned before = ClockSeedingCount();
  MT19937 g;
  SeedRandomGenerator(g, path.c_str());
  EXPECT_EQ(ClockSeedingCount(), before + (c.from_device ? 0 : 1));
  EXPECT_EQ(g == ArraySeeded(), c.from_device);
  EXPECT_NE(g, MT19937());
}

INSTANTIATE_TEST_SUITE_P(RandomSeed, SeedSource,
                         ::testing::Values(SourceCase{"Full", 624, true}, SourceCase{"Longer", 700, true},
                                           SourceCase{"OneWordShort", 623, false},
                                           SourceCase{"Empty", 0, false}, SourceCase{"Missing", -1, false}),
                         [](const ::testing::TestParamInfo<SourceCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(RandomSeedTest, ClockSeedFoldsTheBytesAndAddsTheCounter) {
  if (sizeof(std::clock_t) != 8 || sizeof(std::time_t) != 8) GTEST_FAIL() << "values for 64-bit times";
  EXPECT_EQ(ClockSeed(0, 0, 0), 0u);
  EXPECT_EQ(ClockSeed(1, 0, 0), 588580609u);  // 257^7, low 32 bits
  EXPECT_EQ(ClockSeed(0, 1, 0), 588580609u);
  EXPECT_EQ(ClockSeed(0, 0, 5), 5u);
  EXPECT_EQ(ClockSeed(123456, 1765700000, 0), 1478882203u);
  EXPECT_EQ(ClockSeed(123456, 1765700000, 1), 1478882202u);
}

TEST(RandomSeedTest, TwoClockSeedingsInOneTickDiffer) {
  MT19937 a, b;
  SeedRandomGenerator(a, "/nonexistent/urandom");
  SeedRandomGenerator(b, "/nonexistent/urandom");
  EXPECT_NE(a, b);
  EXPECT_NE(a(), b());
}

// Seeded from the random device before main: neither the default seeding nor each other.
TEST(RandomSeedTest, BothProgramGeneratorsAreSeededBeforeMain) {
  static_cast<void>(drawn_during_static_init);
  EXPECT_NE(FirstRandomGenerator(), MT19937());
  EXPECT_NE(SecondRandomGenerator(), MT19937());
  EXPECT_NE(FirstRandomGenerator(), SecondRandomGenerator());
}

}  // namespace

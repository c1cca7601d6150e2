#include "utils/mt19937.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Published reference outputs of the single-seed seeding: the first words for the default seed 5489
// and for seed 1, and the 10000th word for 5489.
TEST(MT19937, PublishedReferenceOutput) {
  MT19937 g(5489);
  const std::vector<uint32_t> first = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
  for (uint32_t want : first) EXPECT_EQ(g(), want);
  for (int i = 5; i < 9999; ++i) g();
  EXPECT_EQ(g(), 4123659995u);

  MT19937 one(1);
  EXPECT_EQ(one(), 1791095845u);
  EXPECT_EQ(one(), 4282876139u);
}

TEST(MT19937, ProgramWideGeneratorsAreTwoLastingObjectsThatReseedToTheSameSequence) {
  MT19937& first = FirstRandomGenerator();
  MT19937& second = SecondRandomGenerator();
  EXPECT_EQ(&first, &FirstRandomGenerator());
  EXPECT_EQ(&second, &SecondRandomGenerator());
  EXPECT_NE(&first, &second);

  // As the world does every step: the first with n, the second with n + 100.
  first.seed(7);
  second.seed(107);
  const uint32_t a = first(), b = second();
  for (int i = 0; i < 700; ++i) first();  // past one regeneration of the state
  first.seed(7);
  second.seed(107);
  EXPECT_EQ(first(), a);
  EXPECT_EQ(second(), b);
  EXPECT_EQ(a, MT19937(7)());
  EXPECT_NE(a, b);
}

// The published init_by_array outputs for the key {0x123, 0x234, 0x345, 0x456}, and for a key of 624
// words (Python's random.seed of the integer whose 32-bit words, low first, are the key), past one
// regeneration of the state.
TEST(MT19937, ArraySeedingGivesTheReferenceOutputs) {
  MT19937 g;
  SeedByArray(g, {0x123, 0x234, 0x345, 0x456});
  for (uint32_t want : {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u}) EXPECT_EQ(g(), want);

  std::vector<uint32_t> key(624);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint32_t>(i * 2654435761u + 1);
  SeedByArray(g, key);
  EXPECT_EQ(g(), 2227916181u);
  EXPECT_EQ(g(), 3999741014u);
  EXPECT_EQ(g(), 1671962349u);
  for (int i = 3; i < 699; ++i) g();
  EXPECT_EQ(g(), 2022170905u);
}

}  // namespace

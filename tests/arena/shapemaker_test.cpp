// The seed pool without a GL context: candidate tests, the seed file and the "--mkseeds" loop.
#include "arena/shapemaker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "arena/scenefractal.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#include "utils/mt19937.h"

namespace shapemaker_test {

// Does the seed's map pass the acceptance test, judged apart from the pool.
static bool IsGoodSeed(uint32_t seed) {
  GeneratorParams p;
  p.SetDefaults();
  MT19937 generator(seed);
  p.RandomizeForShape(generator);
  p.ResetBox();
  return IsGoodIFS(p);
}

static std::string Bytes(const std::vector<uint32_t>& words) {
  std::string out;
  for (uint32_t w : words) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(w >> shift));
  }
  return out;
}

static std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ShapeMaker, StartsWithTheBuiltInSeeds) {
  ShapeMaker maker;
  EXPECT_EQ(maker.seeds, (std::vector<uint32_t>{100472, 100483, 100563}));
  EXPECT_EQ(maker.cursor, 2);
  EXPECT_EQ(maker.params.normalized_steps, 1);
  EXPECT_EQ(maker.params.mirror_x, 0);
}

TEST(ShapeMaker, EachUpdateTestsOneCandidateOfTheSecondGeneratorAndKeepsTheGoodOnes) {
  testsupport::CaptureStreams cap;
  ShapeMaker maker;
  SecondRandomGenerator().seed(2024);
  MT19937 mirror(2024);
  std::vector<uint32_t> expected = maker.seeds;
  std::string log;
  // About one candidate in a hundred is good.
  for (int i = 0; i < 600; ++i) {
    const uint32_t candidate = mirror();
    maker.Update();
    if (IsGoodSeed(candidate)) {
      expected.push_back(candidate);
      log += std::to_string(expected.size()) + "\n";
    }
  }
  EXPECT_GT(expected.size(), 3u) << "no candidate was good: pick another generator seed";
  EXPECT_EQ(maker.seeds, expected);
  EXPECT_EQ(SecondRandomGenerator()(), mirror());
  // Each kept seed logs the new pool size.
  std::string out = cap.Out(), sizes;
  for (size_t at = 0; (at = out.find(":Update) ", at)) != std::string::npos;) {
    at += 9;
    sizes += out.substr(at, out.find('\n', at) + 1 - at);
  }
  EXPECT_EQ(sizes, log);
}

TEST(ShapeMaker, AFullPoolLogsItsLastUpdateOnceAndTestsNothing) {
  ShapeMaker maker;
  maker.seeds.resize(ShapeMaker::kPoolSize, 7);
  SecondRandomGenerator().seed(1);
  testsupport::CaptureStreams cap;
  for (int i = 0; i < 3; ++i) maker.Update();
  const std::string out = cap.Out();
  EXPECT_NE(out.find(":Update) last ShapeMaker::Update()\n"), std::string::npos);
  EXPECT_EQ(out.find("last ShapeMaker::Update()"), out.rfind("last ShapeMaker::Update()"));
  EXPECT_EQ(maker.seeds.size(), static_cast<size_t>(ShapeMaker::kPoolSize));
  MT19937 fresh(1);
  EXPECT_EQ(SecondRandomGenerator()(), fresh());
}

TEST(SeedFile, IsWrittenAndReadAs8192LittleEndianBytes) {
  testsupport::TempDir dir;
  ShapeMaker written;
  written.seeds.clear();
  for (uint32_t i = 0; i < ShapeMaker::kPoolSize; ++i) written.seeds.push_back(0x01020304u * (i + 1));
  ASSERT_TRUE(WriteSeedFile(dir.File("sd.dat"), written));
  const std::string bytes = ReadAll(dir.File("sd.dat"));
  ASSERT_EQ(bytes.size(), 8192u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x04\x03\x02\x01\x08\x06\x04\x02", 8));

  ShapeMaker read;
  ASSERT_TRUE(ReadSeedFile(dir.File("sd.dat"), read));
  EXPECT_EQ(read.seeds, written.seeds);
  // Every shape now comes from its number's seed.
  EXPECT_EQ(read.cursor, 2049);
}

TEST(SeedFile, AShortFileFillsOnlyTheFirstEntriesAndAMissingOneChangesNothing) {
  testsupport::TempDir dir;
  ShapeMaker maker;
  // Five seeds and two more bytes: the two bytes fill the low half of entry 5; later entries are 0.
  const std::string path = dir.Write("short.dat", Bytes({1, 2, 3, 4, 5}) + std::string("\xAA\xBB", 2));
  ASSERT_TRUE(ReadSeedFile(path, maker));
  ASSERT_EQ(maker.seeds.size(), static_cast<size_t>(ShapeMaker::kPoolSize));
  EXPECT_EQ(std::vector<uint32_t>(maker.seeds.begin(), maker.seeds.begin() + 7),
            (std::vector<uint32_t>{1, 2, 3, 4, 5, 0xBBAA, 0}));
  EXPECT_EQ(maker.seeds.back(), 0u);

  ShapeMaker one_byte;
  ASSERT_TRUE(ReadSeedFile(dir.Write("one.dat", "\x01"), one_byte));
  EXPECT_EQ(std::vector<uint32_t>(one_byte.seeds.begin(), one_byte.seeds.begin() + 3),
            (std::vector<uint32_t>{(100472u & ~0xFFu) | 1u, 100483, 100563}));

  ShapeMaker untouched;
  EXPECT_FALSE(ReadSeedFile(dir.File("missing.dat"), untouched));
  EXPECT_EQ(untouched.seeds.size(), 3u);
  EXPECT_EQ(untouched.cursor, 2);
}

TEST(SeedFile, AFailedWriteKeepsTheOldFile) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("sd.dat", "old");
  ShapeMaker maker;
  testsupport::CaptureStreams cap;
  // The folder holding the file is gone: nothing can be written beside it.
  EXPECT_FALSE(WriteSeedFile(dir.File("no/such/folder/sd.dat"), maker));
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_NE(cap.Err(), "");
}

// What "--mkseeds" runs, with the world's arena and a shape built beside it, in a process that never
// has a GL context: none of them may make a GL call.
TEST(SeedFile, TheMkseedsLoopRunsWithNoWindow) {
  testsupport::TempDir dir;
  testsupport::CaptureStreams cap;
  SceneFractal arena;
  StrongPtr<Shape> unused_shape(new Shape);
  ShapeMaker maker;
  // Most of the pool already found, so the loop tests only a few dozen candidates.
  maker.seeds.resize(ShapeMaker::kPoolSize - 4, 100472);
  SecondRandomGenerator().seed(99);
  ASSERT_TRUE(MakeSeedFile(dir.File("sd.dat"), maker));
  const std::string bytes = ReadAll(dir.File("sd.dat"));
  ASSERT_EQ(bytes.size(), 8192u);
  EXPECT_EQ(bytes.substr(0, 12), Bytes({100472, 100483, 100563}));
  for (int i = ShapeMaker::kPoolSize - 4; i < ShapeMaker::kPoolSize; ++i) {
    EXPECT_TRUE(IsGoodSeed(maker.seeds[i])) << i;
  }
  EXPECT_EQ(bytes.substr(8176),
            Bytes({maker.seeds[2044], maker.seeds[2045], maker.seeds[2046], maker.seeds[2047]}));
  cap.Out();
}

}  // namespace shapemaker_test

// Shapes handed out by the seed pool: new seeds first, then reuse by number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "arena/shapemaker.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "utils/mt19937.h"

namespace {

using ShapeMakerGL = testsupport::DisplayTest;

// Reads the vertex buffer back from GL, so the comparison covers what was really uploaded. It
// needs a current context and leaves no array buffer bound.
std::vector<ArenaPoint> Contents(Shape& shape) {
  std::vector<ArenaPoint> out(Shape::kPoints);
  glBindBuffer(GL_ARRAY_BUFFER, shape.Id());
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, out.size() * sizeof(ArenaPoint), out.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return out;
}

// Compares exactly, with no tolerance, because both sides should come from the same computation.
// The loop runs over a's size, so b must be at least as long; Contents() gives both kPoints
// entries.
bool Same(const std::vector<ArenaPoint>& a, const std::vector<ArenaPoint>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z || a[i].colour != b[i].colour) return false;
  }
  return true;
}

// The shape of a seed and a shape number as GenShape must build it, with the same shuffle.
std::vector<ArenaPoint> Expected(uint32_t seed, int number) {
  GeneratorParams p;
  p.SetDefaults();
  MT19937 generator(seed);
  p.RandomizeForShape(generator);
  // The shape number seeds a generator of its own, whose first output, scaled to 0..1, decides the
  // last argument of BuildShape(). A number of -1 becomes 4294967295 through the cast.
  MT19937 swap(static_cast<uint32_t>(number));
  std::srand(5);
  StrongPtr<Shape> shape = BuildShape(p, ShapeOrientation::kPrincipalAxes, swap() / 4294967295.0 < 0.5);
  return Contents(*shape);
}

// Resets std::rand to the same seed as Expected() does, so that both builds shuffle alike and
// their points can be compared one by one.
StrongPtr<Shape> Gen(ShapeMaker& maker, int number) {
  std::srand(5);
  return maker.GenShape(number);
}

TEST_F(ShapeMakerGL, WithoutASeedFileTheFirstShapeAlreadyReusesByNumber) {
  testsupport::CaptureStreams cap;
  ShapeMaker maker;
  StrongPtr<Shape> shape = Gen(maker, 5);
  ASSERT_TRUE(shape);
  const std::string out = cap.Out();
  EXPECT_NE(out.find(":GenShape) ShapeMaker::GenShape()\n"), std::string::npos);
  EXPECT_NE(out.find(":GenShape) no new seeds for, reusing old\n"), std::string::npos);
  EXPECT_TRUE(Same(Contents(*shape), Expected(100563, 5)));  // entry 5 mod 3
  // The cursor already stood on the last of the three built-in seeds, so reuse leaves it there.
  EXPECT_EQ(maker.cursor, 2);
}

TEST_F(ShapeMakerGL, ANewSeedIsHandedOutOnceThenNumbersChoose) {
  testsupport::CaptureStreams cap;
  ShapeMaker maker;
  // The fourth seed lands at index 3, just past the cursor. It is handed out although number 1
  // would choose entry 1 mod 4, which is 100483.
  maker.seeds.push_back(4242);
  StrongPtr<Shape> fresh = Gen(maker, 1);
  EXPECT_EQ(maker.cursor, 3);
  EXPECT_TRUE(Same(Contents(*fresh), Expected(4242, 1)));
  StrongPtr<Shape> reused = Gen(maker, 4);
  EXPECT_TRUE(Same(Contents(*reused), Expected(100472, 4)));  // entry 4 mod 4
  // The same number and seed give the same shape again.
  StrongPtr<Shape> again = Gen(maker, 4);
  EXPECT_TRUE(Same(Contents(*again), Contents(*reused)));
  cap.Out();
}

TEST_F(ShapeMakerGL, ANegativeNumberTakesARandomPoolSeedAndAnEmptyPoolGivesNothing) {
  testsupport::CaptureStreams cap;
  ShapeMaker maker;
  FirstRandomGenerator().seed(3);
  MT19937 mirror(3);
  uint32_t index;
  // Mirrors the pool's draw: keep the low two bits and draw again on 3, so the indices 0, 1 and 2
  // stay equally likely.
  do index = mirror() & 3u;
  while (index > 2);
  StrongPtr<Shape> shape = Gen(maker, -1);
  EXPECT_TRUE(Same(Contents(*shape), Expected(maker.seeds[index], -1)));

  maker.seeds.clear();
  EXPECT_FALSE(maker.GenShape(0));
  cap.Out();
}

}  // namespace

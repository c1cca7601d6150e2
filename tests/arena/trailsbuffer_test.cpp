// The trail ring: appends that wrap, the newest vertices kept, and fading segments drawn.
#include "arena/trailsbuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/shaderprograms.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "utils/rgbe.h"

namespace {

// Points the "data" folder at the source tree so that the trail shaders can be loaded by their
// "$$data" names.
class TrailsBufferTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  }

  // Vertices whose x numbers them from `first`.
  static std::vector<TrailVertex> Numbered(int first, int n) {
    std::vector<TrailVertex> v(n);
    for (int i = 0; i < n; ++i) v[i] = {static_cast<float>(first + i), 0, 0, 0, 0, {0, 0, 0}};
    return v;
  }

  // Returns the x values in slot order, not in order of age, so a test sees exactly where each
  // append landed.
  static std::vector<float> Xs(TrailsBuffer& ring) {
    std::vector<TrailVertex> v(ring.capacity);
    glBindBuffer(GL_ARRAY_BUFFER, ring.Id());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, v.size() * sizeof(TrailVertex), v.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    std::vector<float> xs;
    for (const TrailVertex& t : v) xs.push_back(t.x);
    return xs;
  }
};

struct AppendCase {
  const char* name;
  std::vector<int> appends;  // sizes of the appends, numbered on from 0
  // The slot where the next append begins; it returns to 0 when a block ends exactly at the
  // capacity.
  int write_pos;
  // How many slots hold vertices; it grows up to the capacity and stays there.
  int filled;
  std::vector<float> contents;  // x of every slot; -1 for a slot never written
};

void PrintTo(const AppendCase& c, std::ostream* os) {
  *os << c.name;
}

// Adds the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class TrailsAppend : public TrailsBufferTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(TrailsAppend, WrapsAndKeepsTheNewest) {
  const AppendCase& c = GetParam();
  TrailsBuffer ring(8);
  // The marks below cover eight slots, so the ring must have exactly the capacity asked for.
  ASSERT_EQ(ring.capacity, 8);
  // Mark every slot as never written.
  std::vector<TrailVertex> marks(8, TrailVertex{-1, 0, 0, 0, 0, {0, 0, 0}});
  glBindBuffer(GL_ARRAY_BUFFER, ring.Id());
  glBufferSubData(GL_ARRAY_BUFFER, 0, 8 * sizeof(TrailVertex), marks.data());
  // Numbers run on across appends, so the x in a slot tells which vertex of the whole sequence it
  // holds.
  int next = 0;
  for (int n : c.appends) {
    const std::vector<TrailVertex> v = Numbered(next, n);
    ring.Append(v.data(), n);
    next += n;
  }
  EXPECT_EQ(ring.write_pos, c.write_pos);
  EXPECT_EQ(ring.filled, c.filled);
  EXPECT_EQ(Xs(ring), c.contents);
}

// In BlockSplitAtTheEnd, vertices 0 to 5 fill slots 0 to 5, then 6 and 7 go to slots 6 and 7, and
// 8 and 9 wrap to slots 0 and 1, leaving write_pos at 2. In the last case the second append brings
// 3 to 12, more than fits; only 5 to 12 are kept, starting at slot 0.
INSTANTIATE_TEST_SUITE_P(
    Rings, TrailsAppend,
    ::testing::Values(
        AppendCase{"FirstBlock", {4}, 4, 4, {0, 1, 2, 3, -1, -1, -1, -1}},
        AppendCase{"FillsExactlyThenWrapsToZero", {4, 4}, 0, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        AppendCase{"ThirdBlockOverwritesTheOldest", {4, 4, 4}, 4, 8, {8, 9, 10, 11, 4, 5, 6, 7}},
        AppendCase{"BlockSplitAtTheEnd", {6, 4}, 2, 8, {8, 9, 2, 3, 4, 5, 6, 7}},
        AppendCase{"MoreThanTheCapacityKeepsTheNewest", {3, 10}, 0, 8, {5, 6, 7, 8, 9, 10, 11, 12}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TrailsBufferTest, ClearEmptiesTheRing) {
  TrailsBuffer ring(8);
  const std::vector<TrailVertex> v = Numbered(0, 5);
  ring.Append(v.data(), 5);
  ring.Clear();
  EXPECT_EQ(ring.write_pos, 0);
  EXPECT_EQ(ring.filled, 0);
}

TEST_F(TrailsBufferTest, TheTrailProgramHasItsUniformsAndAttribute) {
  testsupport::CaptureStreams cap;
  ProgramObject* p = GetShaderProgram("$$data/simple_trail_v.glsl", "$$data/simple_trail_f.glsl", "");
  ASSERT_TRUE(p->IsOk());
  // GL returns -1 for a name that is not active in the linked program, which includes one the
  // shader declares but never uses.
  EXPECT_GE(glGetUniformLocation(p->id, "brightness"), 0);
  EXPECT_GE(glGetUniformLocation(p->id, "t"), 0);
  EXPECT_GE(glGetAttribLocation(p->id, "vertex_t"), 0);
  cap.Err();
}

TEST_F(TrailsBufferTest, DrawsFreshSegmentsAndFadesOldOnes) {
  testsupport::CaptureStreams cap;
  // With both matrices set to identity, vertex coordinates are clip coordinates: x from -1 to 1
  // spans the whole width of the window.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The frame time counts microseconds, while the vertices below carry their stamp in whole
  // seconds: 10000000 here matches a stamp of 10.
  int64_t frame_time = 10000000;  // 10 s
  TrailsBuffer ring(16);

  // Nothing appended: nothing drawn.
  glClear(GL_COLOR_BUFFER_BIT);
  ring.Draw(frame_time, 1);
  EXPECT_EQ(LitPixels(), 0);

  const uint32_t white = PackColorRGBE({1, 1, 1});
  // Two horizontal segments stamped at 10 s, one across the lower and one across the upper half.
  std::vector<TrailVertex> fresh = {{-1, -0.5f, 0, white, 10, {0, 0, 0}},
                                    {1, -0.5f, 0, white, 10, {0, 0, 0}},
                                    {-1, 0.5f, 0, white, 10, {0, 0, 0}},
                                    {1, 0.5f, 0, white, 10, {0, 0, 0}}};
  ring.Append(fresh.data(), 4);
  glClear(GL_COLOR_BUFFER_BIT);
  ring.Draw(frame_time, 1);
  // Two full rows should be lit; the four pixels of slack allow for line ends that the rasterizer
  // may leave out.
  EXPECT_GE(LitPixels(), 2 * kWidth - 4);

  // Ten seconds later both have faded out.
  frame_time = 20000000;
  // Nothing is appended in between, so only the later frame time can make the same segments
  // disappear.
  glClear(GL_COLOR_BUFFER_BIT);
  ring.Draw(frame_time, 1);
  EXPECT_EQ(LitPixels(), 0);
  // Switches off the program and the client arrays before asking for the error, so the final check
  // covers these calls as well as the drawing.
  glUseProgram(0);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  cap.Err();
}

}  // namespace

// The arena cloud: its build thread, the per-frame uploads, the hand-over to the tree, restarts and
// drawing through the script hook.
#include "arena/scenefractal.h"

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <lua.hpp>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

using math3::Vec3d;
using ::testing::HasSubstr;

constexpr int kStars = 10000;

// Whether the thread has begun to end or is gone. A joined thread stays in the task list a moment after
// its join returns, marked as exiting (PF_EXITING, the ninth field of its stat).
bool Ending(const std::string& id) {
  std::ifstream in("/proc/self/task/" + id + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return true;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  for (int i = 0; i < 7; ++i) fields >> field;
  constexpr unsigned long kExiting = 0x4;
  return (std::stoul(field) & kExiting) != 0;
}

// The ids of the process's threads that have not begun to end.
std::set<std::string> ThreadIds() {
  std::set<std::string> ids;
  DIR* dir = opendir("/proc/self/task");
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.' && !Ending(e->d_name)) ids.insert(e->d_name);
  closedir(dir);
  return ids;
}

// The threads started since before that still run; a thread of the libraries that ends meanwhile is not
// counted.
int ThreadsAddedTo(const std::set<std::string>& before) {
  int n = 0;
  for (const std::string& id : ThreadIds()) n += before.count(id) == 0;
  return n;
}

class SceneFractalTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
    visual_max_scene_stars.Set(kStars);
    gl_failed = false;
    ctx = GetContextWrapper();
    ASSERT_NE(ctx, nullptr);
    ctx->frame_dt = 0.02;
    point_brightness = 1.0;
  }
  void TearDown() override {
    visual_max_scene_stars.ResetToDefault();
    param_abf.Set(30);
    EXPECT_FALSE(gl_failed);
  }

  // Waits until the thread has produced the whole cloud (it then waits for the uploads).
  static void WaitProduced(const SceneFractal& f) {
    while (f.produced.load() < static_cast<int>(f.points.size())) std::this_thread::yield();
  }

  // The cloud's GL buffer as GL holds it.
  static std::vector<ArenaPoint> BufferContents(SceneFractal& f, int count) {
    std::vector<ArenaPoint> out(count);
    glBindBuffer(GL_ARRAY_BUFFER, f.buffer.Id());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, count * sizeof(ArenaPoint), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
  }

  ContextWrapper* ctx = nullptr;
  // The scene pass's point brightness.
  double point_brightness = 1.0;
};

TEST_F(SceneFractalTest, BuildPublishesARisingCountAndFinishMakesTheTreeUsable) {
  testsupport::CaptureStreams cap;
  SceneFractal f;
  f.StartAsyncUpdate(0);
  EXPECT_EQ(f.ReadyPointCount(), 0);
  // Uploads with no limit follow the published count, which only rises.
  int last = 0;
  while (f.uploaded < kStars) {
    const int seen = f.produced.load(std::memory_order_acquire);
    EXPECT_GE(seen, last);
    last = seen;
    f.UploadPoints(1000000000);
    EXPECT_LE(f.uploaded, kStars);
  }
  f.FinishAsyncUpdate();
  EXPECT_FALSE(f.thread.joinable());
  EXPECT_TRUE(f.finished);
  EXPECT_TRUE(f.tree_ready.load());
  EXPECT_EQ(f.ReadyPointCount(), kStars);
  ASSERT_FALSE(f.nodes.empty());
  // The buffer holds the reordered points, and every point lies in the published box.
  const std::vector<ArenaPoint> gl = BufferContents(f, kStars);
  for (int i = 0; i < kStars; i += 997) {
    EXPECT_EQ(gl[i].x, f.points[i].x);
    EXPECT_EQ(gl[i].colour, f.points[i].colour);
  }
  for (const ArenaPoint& q : f.points) {
    ASSERT_TRUE(q.x >= f.bounds_min.x && q.x <= f.bounds_max.x) << q.x;
    ASSERT_TRUE(q.z >= f.bounds_min.z && q.z <= f.bounds_max.z) << q.z;
  }
  // The tree finds a point at its own place and nothing far outside the box.
  const ArenaPoint& q = f.points[1234];
  EXPECT_THROW(f.SearchPointTree(0, f.bounds_min, f.bounds_max, Vec3d(q.x, q.y, q.z), 1e-3), PointFinder);
  EXPECT_NO_THROW(f.SearchPointTree(0, f.bounds_min, f.bounds_max, f.bounds_max + Vec3d(10, 10, 10), 1));
  const std::string out = cap.Out();
  EXPECT_THAT(out, HasSubstr(":FinishAsyncUpdate) \n"));
  EXPECT_THAT(out, HasSubstr("Total tree build time:"));
}

TEST_F(SceneFractalTest, FinishBeforeAnythingIsProducedCompletesAndASecondFinishAddsNothing) {
  testsupport::CaptureStreams cap;
  SceneFractal f;
  f.StartAsyncUpdate(5);
  f.FinishAsyncUpdate();
  EXPECT_EQ(f.growth_time, 0);
  EXPECT_EQ(f.ReadyPointCount(), kStars);
  EXPECT_TRUE(f.reupload_started);
  const std::vector<ArenaTreeNode> nodes = f.nodes;
  f.FinishAsyncUpdate();
  EXPECT_EQ(f.ReadyPointCount(), kStars);
  EXPECT_EQ(f.nodes.size(), nodes.size());
  cap.Out();
}

// Points as sortable tuples, to compare two arrays as sets with repeats.
std::vector<std::tuple<float, float, float, uint32_t>> Sorted(const ArenaPoint* p, int count) {
  std::vector<std::tuple<float, float, float, uint32_t>> s;
  for (int i = 0; i < count; ++i) s.emplace_back(p[i].x, p[i].y, p[i].z, p[i].colour);
  std::sort(s.begin(), s.end());
  return s;
}

TEST_F(SceneFractalTest, GrowingBufferHoldsExactlyTheUploadedPointsUntilTheTreeOrderReplacesThem) {
  testsupport::CaptureStreams cap;
  SceneFractal f;
  f.StartAsyncUpdate(2);
  WaitProduced(f);
  // Slices of 1/100, one of a single point, then half the cloud: each time the buffer's front is the
  // uploaded points, in another order, none lost or doubled. (The last point would hand the array to
  // the tree build, which reorders it.)
  for (int max_count : {kStars / 100, 1, kStars / 100, kStars / 2}) {
    SCOPED_TRACE(max_count);
    f.UploadPoints(max_count);
    const std::vector<ArenaPoint> gl = BufferContents(f, f.uploaded);
    EXPECT_EQ(Sorted(gl.data(), f.uploaded), Sorted(f.points.data(), f.uploaded));
  }
  f.FinishAsyncUpdate();
  const std::vector<ArenaPoint> gl = BufferContents(f, kStars);
  for (int i = 0; i < kStars; ++i) ASSERT_EQ(gl[i].x, f.points[i].x) << i;
  cap.Out();
}

TEST_F(SceneFractalTest, BuildNowKeepsAFinishedBuildOfTheSameMapAndCount) {
  struct Case {
    const char* what;
    void (*change)(SceneFractal&);
    bool rebuilt;
  };
  const std::vector<Case> cases = {
      {"same map and count", [](SceneFractal&) {}, false},
      {"a coefficient", [](SceneFractal& f) { f.params.coefficients[7] += 0.01; }, true},
      {"the start point", [](SceneFractal& f) { f.params.start_point.y += 0.001; }, true},
      {"the step length", [](SceneFractal& f) { f.params.step_length *= 1.5; }, true},
      {"the point count", [](SceneFractal&) { visual_max_scene_stars.Set(kStars / 2); }, true},
      // The cloud built at once was kept aside by the growing build and is taken back whole.
      {"a growing build since", [](SceneFractal& f) { f.StartAsyncUpdate(5); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    visual_max_scene_stars.Set(kStars);
    SceneFractal f;
    f.BuildNow();
    const ArenaPoints points = f.points;
    const std::vector<ArenaTreeNode> nodes = f.nodes;
    testsupport::CaptureStreams cap;
    c.change(f);
    f.BuildNow();
    const std::string out = cap.Out();
    EXPECT_EQ(out.find("Total tree build time:") != std::string::npos, c.rebuilt) << out;
    EXPECT_TRUE(f.finished);
    EXPECT_EQ(f.ReadyPointCount(), visual_max_scene_stars.Get());
    if (!c.rebuilt) {
      EXPECT_TRUE(std::equal(points.begin(), points.end(), f.points.begin(), f.points.end(),
                             [](const ArenaPoint& a, const ArenaPoint& b) {
                               return a.x == b.x && a.y == b.y && a.z == b.z && a.colour == b.colour;
                             }));
      EXPECT_EQ(f.nodes.size(), nodes.size());
    }
  }
}

// Whether two finished clouds are the same: points in the same order, the same tree and box, and the
// GL buffer holding the points.
void ExpectSameCloud(SceneFractal& a, SceneFractal& b) {
  ASSERT_EQ(a.points.size(), b.points.size());
  EXPECT_TRUE(std::equal(a.points.begin(), a.points.end(), b.points.begin(),
                         [](const ArenaPoint& p, const ArenaPoint& q) {
                           return p.x == q.x && p.y == q.y && p.z == q.z && p.colour == q.colour;
                         }));
  ASSERT_EQ(a.nodes.size(), b.nodes.size());
  EXPECT_TRUE(std::equal(
      a.nodes.begin(), a.nodes.end(), b.nodes.begin(), [](const ArenaTreeNode& p, const ArenaTreeNode& q) {
        return p.left == q.left && p.right == q.right && p.first == q.first && p.last == q.last;
      }));
  EXPECT_EQ(a.bounds_min.x, b.bounds_min.x);
  EXPECT_EQ(a.bounds_max.z, b.bounds_max.z);
  EXPECT_EQ(a.ReadyPointCount(), b.ReadyPointCount());
}

// A cloud built ahead for a level built at once is taken whole by BuildNow when it is of the same map
// and count: the same cloud as a build on entry, without building on entry. Any other is not used.
TEST_F(SceneFractalTest, BuildNowTakesACloudBuiltAheadOfTheSameMapAndCount) {
  struct Case {
    const char* what;
    void (*change)(GeneratorParams&);
    int count;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"same map and count", [](GeneratorParams&) {}, kStars, true},
      {"another coefficient", [](GeneratorParams& p) { p.coefficients[3] += 0.01; }, kStars, false},
      {"another start point", [](GeneratorParams& p) { p.start_point.x += 0.001; }, kStars, false},
      {"another count", [](GeneratorParams&) {}, kStars / 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    visual_max_scene_stars.Set(kStars);
    SceneFractal reference;
    reference.BuildNow();
    SceneFractal f;
    GeneratorParams ahead = f.params;
    c.change(ahead);
    visual_max_scene_stars.Set(c.count);
    f.PrepareBuildNow(ahead);
    visual_max_scene_stars.Set(kStars);
    testsupport::CaptureStreams cap;
    f.BuildNow();
    const std::string out = cap.Out();
    EXPECT_EQ(out.find("Total tree build time:") == std::string::npos, c.taken) << out;
    EXPECT_THAT(out, HasSubstr(":FinishAsyncUpdate) \n"));
    EXPECT_EQ(f.prepared.Holds(ahead, c.count), !c.taken);
    EXPECT_TRUE(f.finished);
    ExpectSameCloud(f, reference);
    EXPECT_EQ(BufferContents(f, 1)[0].x, f.points[0].x);
    EXPECT_EQ(BufferContents(f, kStars)[kStars - 1].colour, f.points[kStars - 1].colour);
  }
}

// Leaving a level built at once for a growing one keeps its cloud aside: entering it again takes it back
// whole. A growing level's cloud is not kept.
TEST_F(SceneFractalTest, ACloudBuiltAtOnceIsKeptAsideForItsNextEntry) {
  SceneFractal reference;
  reference.BuildNow();
  SceneFractal f;
  const GeneratorParams at_once = f.params;
  f.BuildNow();
  f.params.coefficients[5] += 0.01;
  const GeneratorParams growing = f.params;
  f.StartAsyncUpdate(5);
  EXPECT_TRUE(f.prepared.Holds(at_once, kStars));
  f.FinishAsyncUpdate();
  f.params = at_once;
  testsupport::CaptureStreams cap;
  f.BuildNow();
  const std::string out = cap.Out();
  EXPECT_EQ(out.find("Total tree build time:"), std::string::npos) << out;
  ExpectSameCloud(f, reference);
  f.params = growing;
  f.StartAsyncUpdate(5);
  f.FinishAsyncUpdate();
  f.params.coefficients[5] += 0.01;
  f.StartAsyncUpdate(5);
  EXPECT_FALSE(f.prepared.Holds(growing, kStars));
  f.Stop();
  cap.Out();
}

TEST_F(SceneFractalTest, UploadsPerFrameFollowTheGrowthTime) {
  testsupport::CaptureStreams cap;
  SceneFractal f;
  // A hook that only records its arguments.
  ASSERT_TRUE(GetCoreLua()->DoString(
      "function load_scenefractal_shader(b, t, lo, hi, off, s) shader_args = {b, t, lo, hi, off, s} end",
      "hook"));
  param_abf.Set(30);
  point_brightness = 0.5;
  f.StartAsyncUpdate(2);
  WaitProduced(f);
  // 2 seconds at 50 frames per second: 1/100 of the cloud per frame.
  f.Draw(point_brightness);
  EXPECT_EQ(f.uploaded, kStars / 100);
  f.Draw(point_brightness);
  EXPECT_EQ(f.uploaded, 2 * kStars / 100);
  // A frame of a second owes half the cloud: a frame uploads at most a quarter of a second's growth,
  // and the frames after it upload the rest with their own share until it is paid.
  ctx->frame_dt = 1;
  f.Draw(point_brightness);
  const int most = kStars / 8;
  EXPECT_EQ(f.uploaded, 2 * kStars / 100 + most);
  ctx->frame_dt = 0.02;
  int frames = 0;
  for (int before = f.uploaded; f.uploaded < 2 * kStars / 100 + kStars / 2 + frames * kStars / 100;
       before = f.uploaded) {
    ASSERT_LT(frames, 20);
    f.Draw(point_brightness);
    ++frames;
    EXPECT_LE(f.uploaded - before, most) << frames;
  }
  EXPECT_EQ(frames, 4);
  f.Draw(point_brightness);
  EXPECT_EQ(f.uploaded, 2 * kStars / 100 + kStars / 2 + 5 * kStars / 100);
  // A frame longer than the growth time uploads everything produced.
  ctx->frame_dt = 3;
  f.Draw(point_brightness);
  EXPECT_EQ(f.uploaded, kStars);

  lua_State* L = GetCoreLua()->State();
  ASSERT_EQ(luaL_dostring(L,
                          "return shader_args[1], shader_args[3][1], shader_args[4][3], shader_args[5][2], "
                          "shader_args[6]"),
            0);
  EXPECT_FLOAT_EQ(lua_tonumber(L, -5), 30 * (1000000.f / kStars) * 0.5);
  EXPECT_DOUBLE_EQ(lua_tonumber(L, -4), f.bounds_min.x);
  EXPECT_DOUBLE_EQ(lua_tonumber(L, -3), f.bounds_max.z);
  EXPECT_DOUBLE_EQ(lua_tonumber(L, -2), 1.0);
  EXPECT_DOUBLE_EQ(lua_tonumber(L, -1), 1.0);
  lua_settop(L, 0);
  f.Stop();
  cap.Out();
}

TEST_F(SceneFractalTest, RestartDuringABuildAndStopLeaveNoThread) {
  testsupport::CaptureStreams cap;
  const std::set<std::string> before = ThreadIds();
  {
    SceneFractal f;
    f.StartAsyncUpdate(0);
    f.StartAsyncUpdate(0);
    EXPECT_EQ(ThreadsAddedTo(before), 1);
    f.StartAsyncUpdate(0);
    f.Stop();
    EXPECT_FALSE(f.thread.joinable());
    EXPECT_EQ(ThreadsAddedTo(before), 0);
    // A build ahead stops with the cloud's own.
    GeneratorParams ahead = f.params;
    ahead.coefficients[2] += 0.01;
    f.PrepareBuildNow(ahead);
    f.StartAsyncUpdate(0);
    f.Stop();
    EXPECT_EQ(ThreadsAddedTo(before), 0);
    // A build left running is stopped by the destructor.
    f.StartAsyncUpdate(0);
  }
  EXPECT_EQ(ThreadsAddedTo(before), 0);
  cap.Out();
}

TEST_F(SceneFractalTest, AThreadThatCannotStartBuildsOnTheCallingThread) {
  testsupport::CaptureStreams cap;
  auto* const saved = start_arena_thread;
  start_arena_thread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  SceneFractal f;
  f.StartAsyncUpdate(0);
  start_arena_thread = saved;
  EXPECT_FALSE(f.thread.joinable());
  EXPECT_TRUE(f.tree_ready.load());
  f.FinishAsyncUpdate();
  EXPECT_EQ(f.ReadyPointCount(), kStars);
  EXPECT_THAT(cap.Out(), HasSubstr(":StartThread) cannot start the arena build thread ("));
}

TEST_F(SceneFractalTest, PointCountBelowOneIsOneAndAGrowingCountReallocatesTheBuffer) {
  testsupport::CaptureStreams cap;
  SceneFractal f;
  for (int stars : {0, -5, 100, kStars}) {
    SCOPED_TRACE(stars);
    visual_max_scene_stars.Set(stars);
    f.StartAsyncUpdate(0);
    f.FinishAsyncUpdate();
    const int expected = stars < 1 ? 1 : stars;
    EXPECT_EQ(f.ReadyPointCount(), expected);
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, f.buffer.Id());
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_GE(size, expected * 16);
    EXPECT_EQ(BufferContents(f, expected).back().x, f.points.back().x);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  cap.Out();
}

TEST_F(SceneFractalTest, AutoTransformFitsTheCloudInto300Units) {
  testsupport::CaptureStreams cap;
  SceneFractal f;
  f.StartAsyncUpdate(0);
  f.FinishAsyncUpdate();
  f.AutoTransform();
  EXPECT_DOUBLE_EQ(f.inv_scale, 1 / f.scale);
  math3::Vec3<float> lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
  for (int i = 0; i < kStars; ++i) {
    const math3::Vec3<float> p = f.PointPosition(i);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // The cloud's box is centred on the origin and its largest side is 300 units long.
  const float largest = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  EXPECT_NEAR(largest, 300, 0.01);
  EXPECT_NEAR(lo.x + hi.x, 0, 0.01);
  EXPECT_NEAR(lo.y + hi.y, 0, 0.01);
  EXPECT_NEAR(lo.z + hi.z, 0, 0.01);
  const ArenaPoint& q = f.points[7];
  const math3::Vec3<float> p = f.PointPosition(7);
  EXPECT_EQ(p.x, static_cast<float>(f.offset.x) + q.x * static_cast<float>(f.scale));
  cap.Out();
}

TEST_F(SceneFractalTest, DrawsThroughTheHookWithTheArenaShaderAndKeepsTheOldCloudAsRest) {
  testsupport::CaptureStreams cap;
  ProgramObject* program = GetShaderProgram("$$data/arena_v.glsl", "$$data/arena_f.glsl", "");
  ASSERT_TRUE(program->IsOk());
  for (const char* name : {"brightness", "time", "bounds_min", "bounds_max", "offset", "scale"}) {
    EXPECT_GE(glGetUniformLocation(program->id, name), 0) << name;
  }
  lua_State* L = GetCoreLua()->State();
  lua_pushinteger(L, program->id);
  lua_setglobal(L, "arena_program");
  ASSERT_TRUE(
      GetCoreLua()->DoString("function load_scenefractal_shader(b, t, lo, hi, off, s)\n"
                             "  gl.UseProgram(arena_program)\n"
                             "  gl.Uniform(gl.GetUniformLocation(arena_program, 'brightness'), b)\n"
                             "  gl.Uniform(gl.GetUniformLocation(arena_program, 'time'), t)\n"
                             "  gl.Uniform(gl.GetUniformLocation(arena_program, 'bounds_min'), lo)\n"
                             "  gl.Uniform(gl.GetUniformLocation(arena_program, 'bounds_max'), hi)\n"
                             "  gl.Uniform(gl.GetUniformLocation(arena_program, 'offset'), off)\n"
                             "  gl.Uniform(gl.GetUniformLocation(arena_program, 'scale'), s)\n"
                             "end",
                             "hook"));
  SceneFractal f;
  f.StartAsyncUpdate(0);
  f.FinishAsyncUpdate();
  f.AutoTransform();

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-160, 160, -160, 160, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT);
  f.Draw(point_brightness);
  const int full = LitPixels();
  EXPECT_GT(full, 50);
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);

  // A new build while the old cloud is fully shown keeps the old points beyond the upload front, drawn
  // with the rest matrix (here the cloud's own placement, so nothing moves).
  f.StartAsyncUpdate(1000);
  EXPECT_TRUE(f.draw_rest);
  const float s = static_cast<float>(f.scale);
  const float m[16] = {s,
                       0,
                       0,
                       0,
                       0,
                       s,
                       0,
                       0,
                       0,
                       0,
                       s,
                       0,
                       static_cast<float>(f.offset.x),
                       static_cast<float>(f.offset.y),
                       static_cast<float>(f.offset.z),
                       1};
  std::copy(m, m + 16, f.rest_matrix);
  ctx->frame_dt = 0;
  glClear(GL_COLOR_BUFFER_BIT);
  f.Draw(point_brightness);
  EXPECT_EQ(f.uploaded, 0);
  EXPECT_GE(LitPixels(), full * 9 / 10);
  f.draw_rest = false;
  glClear(GL_COLOR_BUFFER_BIT);
  f.Draw(point_brightness);
  EXPECT_EQ(LitPixels(), 0);
  f.Stop();
  cap.Out();
  EXPECT_EQ(cap.Err().find("error"), std::string::npos);
}

}  // namespace

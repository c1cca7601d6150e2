#include "arena/scenefractal.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "arena/orbit.h"
#include "glhelper/gl/glerror.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scripthooks.h"
#include "settings/settings.h"
#include "utils/log.h"

using math3::Vec3d;

std::thread (*start_arena_thread)(std::function<void()> body) = [](std::function<void()> body) {
  return std::thread(std::move(body));
};

namespace {

constexpr int kUploadAll = 1000000000;
// A frame uploads at most the growth of this many seconds: after a long frame (the start-up, a level's
// entry) the growth it owes goes up over the next frames, which would otherwise sort and upload it all
// at once and be long in turn. Above the frames of a loaded machine, so a steady growth keeps its time.
constexpr double kLongestGrowthFrameSeconds = 0.25;
constexpr GLsizei kFractalStride = sizeof(ArenaPoint);
// The low 10 bits of v, spread to every third bit.
uint32_t SpreadBits(uint32_t v) {
  v &= 0x3ffu;
  v = (v | v << 16) & 0x30000ffu;
  v = (v | v << 8) & 0x300f00fu;
  v = (v | v << 4) & 0x30c30c3u;
  v = (v | v << 2) & 0x9249249u;
  return v;
}

// The point's cell of a 1024-cube grid over the box, a coordinate outside it (or a box with no extent)
// clamped to an edge.
uint32_t GridCell(float v, double lo, double hi) {
  const double t = (v - lo) / (hi - lo) * 1024;
  return t > 0 ? static_cast<uint32_t>(std::min(t, 1023.0)) : 0;
}

}  // namespace

SceneFractal::SceneFractal() : UpdateEventReceiver(GetContextWrapper()) {
  for (int i = 0; i < 16; ++i) rest_matrix[i] = (i % 5 == 0) ? 1.f : 0.f;
  params.SetDefaults();
}

SceneFractal::~SceneFractal() {
  Stop();
}

void SceneFractal::Update(double) {}

void SceneFractal::StartAsyncUpdate(float growth) {
  growth_time = growth;
  abort_requested.store(true, std::memory_order_relaxed);
  draw_rest = !points.empty() && uploaded == static_cast<int>(points.size());
  StopThread();
  KeepBuiltAtOnce();
  StartThread();
}

void SceneFractal::KeepBuiltAtOnce() {
  if (!built_at_once_ || !built_ || !finished) return;
  built_at_once_ = false;
  prepared.Keep(build_params_, {std::move(points), std::move(nodes), bounds_min, bounds_max});
  points.clear();
  nodes.clear();
}

void SceneFractal::StopThread() {
  finish_requested.store(true, std::memory_order_release);
  if (thread.joinable()) thread.join();
}

void SceneFractal::Stop() {
  abort_requested.store(true, std::memory_order_relaxed);
  StopThread();
  prepared.Stop();
}

void SceneFractal::ReleaseShownCloud() {
  ArenaPoints().swap(shown_points_);
  std::vector<uint32_t>().swap(shown_keys_);
  std::vector<uint64_t>().swap(new_keys_);
  std::vector<ArenaPoint>().swap(new_points_);
}

void SceneFractal::ResetBuild() {
  ++revision;
  built_ = false;
  ReleaseShownCloud();
  build_params_ = params;
  nodes.clear();
  tree_ready.store(false, std::memory_order_relaxed);
  reupload_started = false;
  finish_requested.store(false, std::memory_order_relaxed);
  produced.store(0, std::memory_order_relaxed);
  bounds_published_.store(0, std::memory_order_relaxed);
  finished = false;
  uploaded = 0;
  growth_backlog_ = 0;
  abort_requested.store(false, std::memory_order_relaxed);
}

void SceneFractal::StartThread() {
  ResetBuild();
  points.resize(static_cast<size_t>(PointCount()));
  try {
    thread = start_arena_thread([this] { ThreadMain(); });
  } catch (const std::system_error& e) {
    // The level must still become ready: build here, with the hand-over to the tree already given.
    VLOG("cannot start the arena build thread (" << e.what() << "), building on this thread");
    finish_requested.store(true, std::memory_order_relaxed);
    ThreadMain();
  }
}

void SceneFractal::PublishBounds(int slot, const Vec3d& lo, const Vec3d& hi) {
  published_bounds_[slot] = {lo, hi};
  bounds_published_.store(slot + 1, std::memory_order_release);
}

void SceneFractal::SyncBounds() {
  const int slot = bounds_published_.load(std::memory_order_acquire);
  if (slot == 0) return;
  bounds_min = published_bounds_[slot - 1].min;
  bounds_max = published_bounds_[slot - 1].max;
}

void SceneFractal::ThreadMain() {
  produced.store(0, std::memory_order_relaxed);
  GeneratorParams p = build_params_;
  // Point k becomes visible only with the next one.
  ProduceOrbit(
      p, points, abort_requested, [this, &p] { PublishBounds(0, p.box_min, p.box_max); },
      [this](int k) { produced.store(k, std::memory_order_release); });
  // The box covering every produced point goes out with the full count.
  PublishBounds(1, p.box_min, p.box_max);
  produced.store(static_cast<int>(points.size()), std::memory_order_release);

  // Acquire: the main thread's last reads of the points (the uploads) come before the reordering.
  while (!finish_requested.load(std::memory_order_acquire) &&
         !abort_requested.load(std::memory_order_relaxed)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  BuildTreeTimed(points, nodes, p.box_min, p.box_max, abort_requested, tree_ready);
}

void SceneFractal::UploadPoints(int max_count) {
  SyncBounds();
  glGetError();
  glBindBuffer(GL_ARRAY_BUFFER, buffer.Id());
  if (CheckGLError("glBindBuffer", false) != GL_NO_ERROR) {
    gl_failed = true;
    return;
  }
  const int size = static_cast<int>(points.size());
  if (size > allocated_points_) {
    // Room for the whole cloud; the points arrive with the sub-range uploads below. A buffer that
    // grows loses the previous cloud, so there is no rest to draw.
    if (buffer_allocated) draw_rest = false;
    buffer_allocated = true;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size) * kFractalStride, nullptr, GL_DYNAMIC_DRAW);
    if (CheckGLError("glBufferData", false) == GL_NO_ERROR) {
      allocated_points_ = size;
    } else {
      gl_failed = true;
    }
  }
  const int shown = uploaded;
  const int done = produced.load(std::memory_order_acquire);
  if (tree_ready.load(std::memory_order_acquire) && !reupload_started) {
    // The tree build has reordered the points: everything goes up again.
    reupload_started = true;
    uploaded = 0;
    ReleaseShownCloud();
  }
  if (uploaded < done && done <= allocated_points_) {
    int n = done - uploaded;
    if (!reupload_started) n = std::min(n, std::max(0, max_count));
    if (reupload_started) {
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(uploaded) * kFractalStride,
                      static_cast<GLsizeiptr>(n) * kFractalStride, points.data() + uploaded);
      if (CheckGLError("glBufferSubData", false) != GL_NO_ERROR) gl_failed = true;
    } else if (!UploadGrowthInPlaceOrder(uploaded, n)) {
      gl_failed = true;
    }
    uploaded += n;
  }
  // Points gone up again in the tree's order show as they did before.
  if (uploaded != shown) ++revision;
  // Release: hands the array over for reordering only after the uploads above have read it.
  if (uploaded == size) finish_requested.store(true, std::memory_order_release);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The orbit visits the cloud at random, and llvmpipe takes 1.3 to 2 times as long to draw a cloud in
// that order as one whose neighbours follow each other: the growing cloud goes up in the Morton order
// of its points' places. Only the buffer's order differs from the points'; the tree's order replaces it
// once the tree is built.
bool SceneFractal::UploadGrowthInPlaceOrder(int first, int n) {
  // The copy follows the buffer's front; a front moved back by another hand starts it over.
  if (shown_points_.size() != static_cast<size_t>(first)) {
    shown_points_.clear();
    shown_keys_.clear();
    n += first;
    first = 0;
  }
  new_keys_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const ArenaPoint& q = points[static_cast<size_t>(first + i)];
    const uint32_t cell = SpreadBits(GridCell(q.x, bounds_min.x, bounds_max.x)) |
                          SpreadBits(GridCell(q.y, bounds_min.y, bounds_max.y)) << 1 |
                          SpreadBits(GridCell(q.z, bounds_min.z, bounds_max.z)) << 2;
    new_keys_[static_cast<size_t>(i)] = static_cast<uint64_t>(cell) << 32 | static_cast<uint32_t>(i);
  }
  std::sort(new_keys_.begin(), new_keys_.end());
  new_points_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    new_points_[static_cast<size_t>(i)] = points[static_cast<size_t>(first) + (new_keys_[i] & 0xffffffffu)];
  }
  // Merged from the back, in place.
  shown_points_.reserve(points.size());
  shown_keys_.reserve(points.size());
  ptrdiff_t old = static_cast<ptrdiff_t>(shown_points_.size()) - 1;
  ptrdiff_t added = n - 1;
  shown_points_.resize(shown_points_.size() + static_cast<size_t>(n));
  shown_keys_.resize(shown_keys_.size() + static_cast<size_t>(n));
  for (ptrdiff_t to = static_cast<ptrdiff_t>(shown_points_.size()) - 1; added >= 0; --to) {
    const uint32_t key = static_cast<uint32_t>(new_keys_[static_cast<size_t>(added)] >> 32);
    if (old >= 0 && shown_keys_[static_cast<size_t>(old)] > key) {
      shown_keys_[static_cast<size_t>(to)] = shown_keys_[static_cast<size_t>(old)];
      shown_points_[static_cast<size_t>(to)] = shown_points_[static_cast<size_t>(old)];
      --old;
    } else {
      shown_keys_[static_cast<size_t>(to)] = key;
      shown_points_[static_cast<size_t>(to)] = new_points_[static_cast<size_t>(added)];
      --added;
    }
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(shown_points_.size()) * kFractalStride,
                  shown_points_.data());
  return CheckGLError("glBufferSubData", false) == GL_NO_ERROR;
}

void SceneFractal::FinishAsyncUpdate() {
  VLOG("");
  StopThread();
  growth_time = 0;
  UploadPoints(kUploadAll);
  finished = true;
  built_ = tree_ready.load(std::memory_order_acquire);
}

int SceneFractal::PointCount() {
  return std::max(1, visual_max_scene_stars.Get());
}

bool SceneFractal::Holds(const GeneratorParams& p) const {
  const int count = PointCount();
  return built_ && finished && static_cast<int>(points.size()) == count && uploaded == count &&
         SameOrbit(build_params_, p);
}

void SceneFractal::BuildNow() {
  if (Holds(params)) return;
  if (prepared.Holds(params, PointCount())) {
    growth_time = 0;
    abort_requested.store(true, std::memory_order_relaxed);
    draw_rest = !points.empty() && uploaded == static_cast<int>(points.size());
    StopThread();
    KeepBuiltAtOnce();
    ResetBuild();
    PreparedCloudResult cloud;
    if (prepared.Take(cloud)) {
      // The cloud as the build thread leaves it: every point produced, the final box out, the tree built.
      points.swap(cloud.points);
      nodes.swap(cloud.nodes);
      PublishBounds(1, cloud.box_min, cloud.box_max);
      produced.store(static_cast<int>(points.size()), std::memory_order_relaxed);
      tree_ready.store(true, std::memory_order_release);
      finish_requested.store(true, std::memory_order_relaxed);
      FinishAsyncUpdate();
      built_at_once_ = true;
      return;
    }
  }
  StartAsyncUpdate(0);
  FinishAsyncUpdate();
  built_at_once_ = true;
}

void SceneFractal::PrepareBuildNow(const GeneratorParams& p) {
  if (!Holds(p)) prepared.Prepare(p, PointCount());
}

void SceneFractal::Draw(double point_brightness) {
  const ContextWrapper* context = GetContextWrapper();
  const double frame = context ? context->frame_dt : 0.0;
  const int size = static_cast<int>(points.size());
  if (growth_time > frame) {
    const double owed = frame / growth_time * size + growth_backlog_;
    const double most = kLongestGrowthFrameSeconds / growth_time * size;
    const int count = static_cast<int>(std::min(owed, most));
    growth_backlog_ = owed > most ? owed - count : 0;
    UploadPoints(count);
  } else {
    UploadPoints(kUploadAll);
  }
  if (size == 0) return;
  const float brightness =
      static_cast<float>(param_abf.Get() * (1000000.f / static_cast<float>(size)) * point_brightness);
  CallLoadScenefractalShader(*GetCoreLua(), brightness, glfwGetTime(), bounds_min, bounds_max, offset, scale);
  DrawBufferObject();
  glUseProgram(0);
}

void SceneFractal::DrawBufferObject() {
  glGetError();
  glBindBuffer(GL_ARRAY_BUFFER, buffer.Id());
  if (CheckGLError("glBindBuffer", false) != GL_NO_ERROR) {
    gl_failed = true;
    return;
  }
  try {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    CheckGLErrorThrow("glClientState", false);
    glVertexPointer(3, GL_FLOAT, kFractalStride, nullptr);
    glColorPointer(4, GL_UNSIGNED_BYTE, kFractalStride, reinterpret_cast<const void*>(12));
    CheckGLErrorThrow("gl*Pointer", false);
    glPushMatrix();
    glTranslated(offset.x, offset.y, offset.z);
    glScaled(scale, scale, scale);
    glDrawArrays(GL_POINTS, 0, uploaded);
    glPopMatrix();
    const int size = static_cast<int>(points.size());
    if (draw_rest && uploaded < size && size <= allocated_points_) {
      glPushMatrix();
      glMultMatrixf(rest_matrix);
      glDrawArrays(GL_POINTS, uploaded, size - uploaded);
      glPopMatrix();
    }
    ThrowIfGLError(CheckGLError("glDrawArrays", false));
  } catch (const GLException&) {
    VLOG("GLException in Drawer3D::DrawDynamicPoints");
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneFractal::AutoTransform() {
  SyncBounds();
  const Vec3d extent = bounds_max - bounds_min;
  const int axis = SplitAxis(bounds_min, bounds_max);
  const double largest = axis == 0 ? extent.x : (axis == 1 ? extent.y : extent.z);
  const double s = 300.0 / largest;
  ++revision;
  scale = s;
  inv_scale = 1.0 / s;
  offset = Vec3d(-(bounds_min.x + bounds_max.x) / 2 * s, -(bounds_min.y + bounds_max.y) / 2 * s,
                 -(bounds_min.z + bounds_max.z) / 2 * s);
}

math3::Vec3<float> SceneFractal::PointPosition(int n) const {
  const ArenaPoint& q = points[n];
  const float s = static_cast<float>(scale);
  return {static_cast<float>(offset.x) + q.x * s, static_cast<float>(offset.y) + q.y * s,
          static_cast<float>(offset.z) + q.z * s};
}

int SceneFractal::ReadyPointCount() const {
  return finished ? uploaded : 0;
}

void SceneFractal::SearchPointTree(int node, const Vec3d& lo, const Vec3d& hi, const Vec3d& p,
                                   double r) const {
  ::SearchPointTree(points, nodes, node, lo, hi, p, r);
}

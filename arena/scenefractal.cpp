#include "arena/scenefractal.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "glhelper/config/settings.h"
#include "glhelper/gl/glerror.h"
#include "render/drawer3d.h"
#include "scripting/corelua.h"
#include "scripting/scripthooks.h"
#include "utils/log.h"
#include "utils/rgbe.h"

using math3::Vec3d;

std::thread (*start_arena_thread)(std::function<void()> body) = [](std::function<void()> body) {
  return std::thread(std::move(body));
};

namespace {

constexpr int kUploadAll = 1000000000;
constexpr GLsizei kFractalStride = sizeof(ArenaPoint);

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
  StartThread();
}

void SceneFractal::StopThread() {
  finish_requested.store(true, std::memory_order_release);
  if (thread.joinable()) thread.join();
}

void SceneFractal::Stop() {
  abort_requested.store(true, std::memory_order_relaxed);
  StopThread();
}

void SceneFractal::StartThread() {
  nodes.clear();
  tree_ready.store(false, std::memory_order_relaxed);
  reupload_started = false;
  finish_requested.store(false, std::memory_order_relaxed);
  // The tree needs at least one point.
  points.resize(static_cast<size_t>(std::max(1, visual_max_scene_stars.Get())));
  produced.store(0, std::memory_order_relaxed);
  bounds_published_.store(0, std::memory_order_relaxed);
  finished = false;
  uploaded = 0;
  abort_requested.store(false, std::memory_order_relaxed);
  try {
    thread = start_arena_thread([this] { ThreadMain(); });
  } catch (const std::system_error& e) {
    // The level must still become ready: build here, with the hand-over to the tree already given.
    VLOG("cannot start the arena build thread (" << e.what() << "), building on this thread");
    finish_requested.store(true, std::memory_order_relaxed);
    ThreadMain();
  }
}

void SceneFractal::PublishBounds(int slot, const GeneratorParams& p) {
  published_bounds_[slot] = {p.box_min, p.box_max};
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
  GeneratorParams p = params;
  auto aborted = [this] { return abort_requested.load(std::memory_order_relaxed); };
  p.Restart();
  p.ResetBox();
  for (int i = 0; i < 1000 && !aborted(); ++i) p.Step();
  p.ResetBox();
  for (int i = 0; i < 1000 && !aborted(); ++i) p.Step();
  PublishBounds(0, p);

  const int n = static_cast<int>(points.size());
  for (int k = 0; k < n && !aborted(); ++k) {
    p.Step();
    ArenaPoint& q = points[k];
    q.x = static_cast<float>(p.point.x);
    q.y = static_cast<float>(p.point.y);
    q.z = static_cast<float>(p.point.z);
    const Vec3d c = p.NormalizedPoint();
    q.colour = PackColorRGBE(
        {static_cast<float>(c.x + 0.005), static_cast<float>(c.y + 0.005), static_cast<float>(c.z + 0.005)});
    // Point k becomes visible only with the next one.
    produced.store(k, std::memory_order_release);
  }
  // The box covering every produced point goes out with the full count.
  PublishBounds(1, p);
  produced.store(n, std::memory_order_release);

  // Acquire: the main thread's last reads of the points (the uploads) come before the reordering.
  while (!finish_requested.load(std::memory_order_acquire) && !aborted()) {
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
  const int done = produced.load(std::memory_order_acquire);
  if (tree_ready.load(std::memory_order_acquire) && !reupload_started) {
    // The tree build has reordered the points: everything goes up again.
    reupload_started = true;
    uploaded = 0;
  }
  if (uploaded < done && done <= allocated_points_) {
    int n = done - uploaded;
    if (!reupload_started) n = std::min(n, std::max(0, max_count));
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(uploaded) * kFractalStride,
                    static_cast<GLsizeiptr>(n) * kFractalStride, points.data() + uploaded);
    if (CheckGLError("glBufferSubData", false) != GL_NO_ERROR) gl_failed = true;
    uploaded += n;
  }
  // Release: hands the array over for reordering only after the uploads above have read it.
  if (uploaded == size) finish_requested.store(true, std::memory_order_release);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneFractal::FinishAsyncUpdate() {
  VLOG("");
  StopThread();
  growth_time = 0;
  UploadPoints(kUploadAll);
  finished = true;
}

void SceneFractal::Draw(const Drawer3D& view) {
  const ContextWrapper* context = GetContextWrapper();
  const double frame = context ? context->frame_dt : 0.0;
  const int size = static_cast<int>(points.size());
  if (growth_time > frame) {
    UploadPoints(static_cast<int>(frame / growth_time * size));
  } else {
    UploadPoints(kUploadAll);
  }
  if (size == 0) return;
  const float brightness =
      static_cast<float>(param_abf.Get() * (1000000.f / static_cast<float>(size)) * view.point_brightness);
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

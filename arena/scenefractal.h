// The arena's point cloud: the orbit of the level's generator map, grown on a build thread into a
// shared array, uploaded a little each frame into one GL vertex buffer, drawn through the script hook
// load_scenefractal_shader and finally sorted into the point tree for the player's track test.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "arena/arenapoint.h"
#include "arena/generatorparams.h"
#include "arena/pointtree.h"
#include "arena/preparedcloud.h"
#include "glhelper/gl/bufferobject.h"
#include "glhelper/window/baseglutils.h"
#include "utils/vec.h"

// The orbit's bounding box as the build thread publishes it.
struct ArenaBounds {
  math3::Vec3d min;
  math3::Vec3d max;
};

class SceneFractal : public UpdateEventReceiver {
 public:
  SceneFractal();
  ~SceneFractal() override;
  SceneFractal(const SceneFractal&) = delete;
  SceneFractal& operator=(const SceneFractal&) = delete;

  void Update(double dt) override;

  // Restarts the build with the current params; the new cloud is revealed over growth_time seconds
  // (0 reveals whatever is produced each frame).
  void StartAsyncUpdate(float growth_time);
  // Waits for the build to complete, uploads everything and marks the cloud finished.
  void FinishAsyncUpdate();
  // Builds the cloud of the current params at once (StartAsyncUpdate with 0, FinishAsyncUpdate), unless
  // the finished cloud is that build already: one map and point count give the same points, order and
  // tree, so entering a level again costs no wait.
  void BuildNow();
  // Builds the cloud of p ahead on a thread of its own, for a level built at once that may be entered
  // next: BuildNow with those params then takes it whole instead of building.
  void PrepareBuildNow(const GeneratorParams& p);
  // Stops a running build thread for good (shut-down).
  void Stop();
  // Uploads this frame's share of the produced points (at most a quarter of a second's growth, the rest
  // of a longer frame's share in the frames after it) and draws the cloud at the scene pass's point
  // brightness.
  void Draw(double point_brightness);
  // Fits the cloud into a 300-unit box about the origin.
  void AutoTransform();
  // World position of point n.
  math3::Vec3<float> PointPosition(int n) const;
  // The number of usable points: all of them once finished, else 0.
  int ReadyPointCount() const;
  // Throws PointFinder when a point lies strictly within r of p (generator coordinates); only while
  // finished and the tree is not empty.
  void SearchPointTree(int node, const math3::Vec3d& lo, const math3::Vec3d& hi, const math3::Vec3d& p,
                       double r) const;
  // Uploads at most max_count newly produced points (all of them after the tree build).
  void UploadPoints(int max_count);

  bool buffer_allocated = false;
  BufferObject buffer;
  float growth_time = 0;
  bool draw_rest = false;
  float rest_matrix[16];
  ArenaPoints points;
  std::atomic<bool> abort_requested{false};
  std::thread thread;
  // Points below this index are complete (release by the thread, acquire by the main thread).
  std::atomic<int> produced{0};
  std::atomic<bool> tree_ready{false};
  bool reupload_started = false;
  std::atomic<bool> finish_requested{false};
  int uploaded = 0;
  // Counts the changes to what Draw shows: a new build, points uploaded, a new placement. A picture of
  // the cloud still shows it while the count stays (a rebuilt cloud may have as many points as the last).
  uint64_t revision = 0;
  bool finished = false;
  std::vector<ArenaTreeNode> nodes;
  // The main thread's copy of the orbit box, refreshed from what the thread has published.
  math3::Vec3d bounds_min;
  math3::Vec3d bounds_max;
  math3::Vec3d offset{1, 1, 1};
  double scale = 1;
  double inv_scale = 1;
  GeneratorParams params;
  PreparedCloud prepared;

 private:
  // The cloud's point count: the setting, at least one (the tree needs a point).
  static int PointCount();
  // Whether the finished cloud is the build of p at the current count.
  bool Holds(const GeneratorParams& p) const;
  // Clears the state of the previous build for a new one of params.
  void ResetBuild();
  // Hands a finished cloud built at once to prepared, whole, for its level's next entry.
  void KeepBuiltAtOnce();
  void StopThread();
  void StartThread();
  void ThreadMain();
  void DrawBufferObject();
  // Merges points [first, first + n) into the shown cloud, kept in the Morton order of the points'
  // places in the box, and uploads the shown cloud; false on a GL error.
  bool UploadGrowthInPlaceOrder(int first, int n);
  // Frees the growing cloud's copy.
  void ReleaseShownCloud();
  // Copies the latest published box into bounds_min and bounds_max.
  void SyncBounds();
  // Stores a box of the thread into its slot and publishes it.
  void PublishBounds(int slot, const math3::Vec3d& lo, const math3::Vec3d& hi);

  // The map of the running build, and of the finished cloud when built_ is set.
  GeneratorParams build_params_;
  bool built_ = false;
  // The finished cloud was built at once (BuildNow).
  bool built_at_once_ = false;
  // The growing cloud as it is in the GL buffer: its points in place order and their Morton keys;
  // emptied once the tree's order replaces it. Then this frame's new points, in the same order.
  ArenaPoints shown_points_;
  std::vector<uint32_t> shown_keys_;
  std::vector<uint64_t> new_keys_;
  std::vector<ArenaPoint> new_points_;
  // How many points the GL buffer has room for.
  int allocated_points_ = 0;
  // The growth's share that frames longer than the longest growth frame left to the frames after them.
  double growth_backlog_ = 0;
  // The thread writes each slot once per build (after the warm-up, then at the end of production)
  // before it publishes the slot's number; a published slot is never written again in that build.
  ArenaBounds published_bounds_[2];
  std::atomic<int> bounds_published_{0};
};

// Starts a build thread running body. Replaceable so that tests can make the start fail; throws
// std::system_error like std::thread when the thread cannot be created.
extern std::thread (*start_arena_thread)(std::function<void()> body);

/*
 * Keeps at most one cloud, either built on a worker thread or handed in finished. While that
 * thread runs, result_ belongs to it; the owner touches result_ only after joining.
 */
#include "arena/preparedcloud.h"

#include <system_error>
#include <utility>

#include "arena/orbit.h"
#include "utils/log.h"

PreparedCloud::~PreparedCloud() {
  Stop();
}

void PreparedCloud::Stop() {
  abort_.store(true, std::memory_order_relaxed);
  // Joined before result_ is cleared, since Run writes into it until it notices abort_.
  if (thread_.joinable()) thread_.join();
  held_ = false;
  result_ = PreparedCloudResult();
}

bool PreparedCloud::Holds(const GeneratorParams& params, int count) const {
  return held_ && count_ == count && SameOrbit(params_, params);
}

void PreparedCloud::Prepare(const GeneratorParams& params, int count) {
  if (Holds(params, count)) return;
  Stop();
  // Set before the thread starts, as Run reads both without a lock.
  params_ = params;
  count_ = count;
  abort_.store(false, std::memory_order_relaxed);
  ready_.store(false, std::memory_order_relaxed);
  try {
    thread_ = std::thread([this] { Run(); });
    held_ = true;
  } catch (const std::system_error& e) {
    // The level then builds its cloud on entry, as without a build ahead.
    VLOG("cannot start the thread that builds a level's arena ahead (" << e.what() << ")");
  }
}

void PreparedCloud::Run() {
  // Stepping changes the running point and box, so it works on a copy and params_ stays readable
  // by Holds meanwhile.
  GeneratorParams p = params_;
  result_.points.resize(static_cast<size_t>(count_));
  ProduceOrbit(
      p, result_.points, abort_, [] {}, [](int) {});
  result_.box_min = p.box_min;
  result_.box_max = p.box_max;
  // Quiet: the level it is for may never be entered.
  if (BuildWholeTree(result_.points, result_.nodes, p.box_min, p.box_max, abort_)) {
    ready_.store(true, std::memory_order_release);
  }
}

void PreparedCloud::Keep(const GeneratorParams& params, PreparedCloudResult&& cloud) {
  Stop();
  params_ = params;
  count_ = static_cast<int>(cloud.points.size());
  result_ = std::move(cloud);
  // No thread is left after Stop, so Take has nothing to join and hands this cloud over at once.
  ready_.store(true, std::memory_order_relaxed);
  held_ = true;
}

bool PreparedCloud::Take(PreparedCloudResult& out) {
  if (!held_) return false;
  if (thread_.joinable()) thread_.join();
  held_ = false;
  if (!ready_.load(std::memory_order_acquire)) return false;
  std::swap(out, result_);
  // After the swap result_ has out's former contents, which are dropped here.
  result_ = PreparedCloudResult();
  return true;
}

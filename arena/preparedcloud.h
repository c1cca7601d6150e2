// A cloud built ahead, on a thread of its own, for a level whose cloud is built at once on entry: its
// points in tree order, the tree and the orbit's box, handed over whole when that level is entered.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "arena/arenapoint.h"
#include "arena/generatorparams.h"
#include "arena/pointtree.h"
#include "utils/vec.h"

struct PreparedCloudResult {
  ArenaPoints points;
  std::vector<ArenaTreeNode> nodes;
  math3::Vec3d box_min;
  math3::Vec3d box_max;
};

class PreparedCloud {
 public:
  PreparedCloud() = default;
  ~PreparedCloud();
  PreparedCloud(const PreparedCloud&) = delete;
  PreparedCloud& operator=(const PreparedCloud&) = delete;

  // Starts building the orbit of params at count points, dropping any other build; a build of the same
  // orbit and count, running or done, is kept.
  void Prepare(const GeneratorParams& params, int count);
  // Whether the build held, running or done, is of this orbit and count.
  bool Holds(const GeneratorParams& params, int count) const;
  // Waits for the build held and swaps it into out; false (out unchanged) when none is held or it was
  // stopped. Nothing is held afterwards.
  bool Take(PreparedCloudResult& out);
  // Holds a finished build of params at cloud's point count, dropping any other.
  void Keep(const GeneratorParams& params, PreparedCloudResult&& cloud);
  // Stops and drops the build held (shut-down).
  void Stop();

 private:
  void Run();

  GeneratorParams params_;
  int count_ = 0;
  bool held_ = false;
  PreparedCloudResult result_;
  std::atomic<bool> abort_{false};
  std::atomic<bool> ready_{false};
  std::thread thread_;
};

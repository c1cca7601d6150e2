// The arena cloud's orbit: the run of a generator map that fills the cloud's points, shared by the
// cloud's own build thread and the build made ahead for a level built at once.
#pragma once

#include <atomic>

#include "arena/arenapoint.h"
#include "arena/generatorparams.h"
#include "utils/rgbe.h"

// Whether two maps give the same orbit (the running point and box are reset by each build).
bool SameOrbit(const GeneratorParams& a, const GeneratorParams& b);

// Runs p's warm-up (two rounds of 1000 steps, the box reset before each), calls warmed(), then fills
// points with the orbit, coloured by each point's place in the box so far, calling filled(k) after
// point k. Stops early once abort is set.
template <class Warmed, class Filled>
void ProduceOrbit(GeneratorParams& p, ArenaPoints& points, const std::atomic<bool>& abort, Warmed warmed,
                  Filled filled) {
  auto aborted = [&abort] { return abort.load(std::memory_order_relaxed); };
  p.Restart();
  p.ResetBox();
  for (int i = 0; i < 1000 && !aborted(); ++i) p.Step();
  p.ResetBox();
  for (int i = 0; i < 1000 && !aborted(); ++i) p.Step();
  warmed();

  const int n = static_cast<int>(points.size());
  for (int k = 0; k < n && !aborted(); ++k) {
    p.Step();
    ArenaPoint& q = points[static_cast<size_t>(k)];
    q.x = static_cast<float>(p.point.x);
    q.y = static_cast<float>(p.point.y);
    q.z = static_cast<float>(p.point.z);
    const math3::Vec3d c = p.NormalizedPoint();
    q.colour = PackColorRGBE(
        {static_cast<float>(c.x + 0.005), static_cast<float>(c.y + 0.005), static_cast<float>(c.z + 0.005)});
    filled(k);
  }
}

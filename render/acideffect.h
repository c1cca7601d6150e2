// The music-driven background behind the scene. Minimal stand-in: it keeps the points the world
// adds; the renderer's feedback steps that draw and empty the queue complete it.
#pragma once

#include <vector>

#include "utils/vec.h"

class AcidEffect {
 public:
  virtual ~AcidEffect() {}

  // Queues a direction from the player for the next feedback step.
  void AddPoint(const math3::Vec3<float>& point) { points.push_back(point); }

  std::vector<math3::Vec3<float>> points;
};

AcidEffect* GetAcidEffect();

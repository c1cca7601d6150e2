// A glowing point of a firework burst: it flies, leaves a trail of sparks and, when it burns out,
// releases its child fragments where it is.
#pragma once

#include <vector>

#include "world/gameobject.h"

class FireworkFragment : public GameObject {
  GAME_OBJECT_CLASS(FireworkFragment)

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView*, bool) override {}
  void Update(World* world, double dt) override;
  void AddToCollisionDetector(World*, CollisionDetector*) override {}
  bool IsEffectObject() override { return true; }

  // Released into the world's objects when this fragment burns out.
  std::vector<PGameObject> children;
  // Seconds left; also the brightness of the point and its trail.
  float lifetime = 1.0f;
};

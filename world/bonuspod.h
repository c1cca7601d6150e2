// Bonus pods: flying through one gives the player one of three timed bonuses. BonusPod is the plain
// pod, a globe that a player bullet destroys; SimpleBonusPod, the one the world spawns, is a picture
// facing the camera that bullets leave alone and that expires.
#pragma once

#include <cstdint>
#include <string>

#include "world/gameobject.h"

class BonusPod : public GameObject {
  GAME_OBJECT_CLASS(BonusPod)

  BonusPod();

  // Pickup: the player's path in this step comes within 1.0 of the pod. Any pickup uses the pod up.
  bool Collide(GameObject* other) override;
  // The pod image of the bonus; an unknown id logs itself and shows a question mark.
  std::string IconName() override;
  bool IsEffectObject() override { return false; }
  int GetHUDCategory() override { return 2; }

  // 0 fast bullets, 1 aim assistance, 2 fuel; other values give nothing.
  int32_t bonus_id = 0;
  // Seconds left; only SimpleBonusPod counts it down.
  float lifetime = 120.0f;
  // Seconds of bonus a pickup adds.
  float bonus_lifetime = 20.0f;
};

class SimpleBonusPod : public BonusPod {
  GAME_OBJECT_CLASS(SimpleBonusPod)

  // A 2 by 2 picture of the bonus facing the camera.
  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView* drawer, bool flag) override;
  // Does not move, ignores bullets, dies when its lifetime runs out.
  void Update(World* world, double dt) override;
};

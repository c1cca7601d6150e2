// A small glowing ball for levels to place: it absorbs the player's bullets that strike it (with a
// blip and a fan of sparks), is pushed and heated by them, glows by its temperature while cooling
// back, and drifts with drag. It never dies by itself.
#pragma once

#include "world/gameobject.h"

class BouncyBall : public RotatableObject {
  GAME_OBJECT_CLASS(BouncyBall)

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView* drawer, bool flag) override;
  // Takes the player's bullets itself, not through the collision pass.
  void Update(World* world, double dt) override;
  bool IsAimbotTarget(Player*) override { return false; }
  int GetHUDCategory() override { return 0; }

  // Also the collision radius and the drawing scale.
  float radius = 0.2f;
  // Kelvin, for the glow; the ball cools toward min_temperature.
  float min_temperature = 3000.0f;
  float temperature = 3000.0f;

 private:
  // The bullet's push, blip, sparks and heat.
  void Absorb(World* world, const Bullets::Bullet& bullet);
};

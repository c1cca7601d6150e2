// A ring that boosts the player's bullets flying through it along its axis: pulled to the axis,
// sideways motion damped, sped up, given a long life and a colour by speed. Bullets crossing against
// the axis wear it; it recovers slowly, and worn out it neither acts nor shows.
#pragma once

#include "world/gameobject.h"

class AcceleratorSegment : public RotatableObject {
  GAME_OBJECT_CLASS(AcceleratorSegment)

  // Draws the animation phase from the second program-wide generator.
  AcceleratorSegment();

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView*, bool) override {}
  void Update(World* world, double dt) override;
  // Takes part only while it uses the collision pass and is not worn out.
  void AddToCollisionDetector(World* world, CollisionDetector* detector) override;
  // Treats any bullet within the outer radius; true then.
  bool TestCollision(Bullets::Bullet* bullet, int kind) override;
  bool IsAimbotTarget(Player*) override { return false; }
  int GetHUDCategory() override { return 0; }

  // What one bullet at its position gets in a step of dt, the same from the collision pass and from
  // the ring's own scan.
  void TreatBullet(Bullets::Bullet& bullet, double dt);

  // Wear: recovers to 1; at 0.1 or less it stops acting, below 0 it is not drawn.
  float health = 1.0f;
  // Speed of the shader animation.
  float speed = 3.0f;
  // Animation phase, so that rings do not pulse in step.
  float time_delta;
  // False: the ring scans the player bullets itself instead of using the collision pass.
  bool use_coldet = true;
  // World-space local z axis, refreshed every step.
  math3::Vec3<float> axis{1, 0, 0};
  // The pull is full inside inner_radius and fades to nothing at outer_radius.
  float inner_radius = 1.5f;
  float outer_radius = 3.0f;
  float scale = 1.0f;
  float brightness = 1.0f;
};

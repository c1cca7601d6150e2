// A friendly, stationary decoration: a generated point shape drawn once per face frame of a regular
// solid, each copy spinning. Flying through it stuns the guns, tops up the fuel, heals and now and then
// scores; bullets passing through are bent outward.
#pragma once

#include <cstdint>
#include <vector>

#include "arena/halfedgemesh.h"
#include "arena/shape.h"
#include "world/gameobject.h"

class Flower : public RotatableObject {
  GAME_OBJECT_CLASS(Flower)

  // Draws the spin phase from the second program-wide generator and the solid from the first.
  Flower();

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView* drawer, bool flag) override;
  void Update(World* world, double dt) override;
  // A player inside the flower: guns stunned, fuel topped up, health restored, a score at most once
  // per interval.
  bool Collide(GameObject* other) override;
  // Deflects the bullet outward and leaves a spark; never a hit.
  bool TestCollision(Bullets::Bullet* bullet, int kind) override;
  bool IsAimbotTarget(Player*) override { return false; }
  int GetHUDCategory() override { return 0; }

  // Seconds a flower waits before it scores again.
  static constexpr float kMeetupInterval = 180.0f;

  float health = 1.0f;
  // Phase of the spin, so that flowers do not spin in step.
  float time_delta;
  // Radius; the collision radius follows it every step.
  float size = 2.0f;
  float speed_factor = 1.0f;
  float brightness = 1.0f;
  // Also draw the bounding globe.
  bool draw_bv = false;
  // Grown from the world's seed pool on first drawing.
  StrongPtr<Shape> shape;
  int32_t seed_id = -1;
  // The solid whose symmetry the flower shows: 0 tetrahedron, 1 cube, 2 octahedron, 3 dodecahedron,
  // 4 icosahedron.
  int32_t poly_n;
  // Seconds until the flower can score again.
  float meetup_time = 0;
  // Factor of the point budget.
  float quality = 1.0f;
  // One per half-edge of the solid, filled on first drawing.
  std::vector<FaceFrame> frames;
};

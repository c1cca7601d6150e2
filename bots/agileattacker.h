// The agile attacker: a hostile bot that leads its aim at the player, turns onto the aim point with
// three jerk-limited servos, flies along its nose at constant speed, fires from alternating wing sides
// when its nose is on target and lays a light trail from its wing tips.
#pragma once

#include <cstdint>

#include "arena/trailsbuffer.h"
#include "utils/servo.h"
#include "world/chaser.h"

class AgileAttacker : public Chaser {
  GAME_OBJECT_CLASS(AgileAttacker)

  // Draws fire_phase from the second generator and time_offset from the first, after Chaser's health.
  AgileAttacker();

  void Draw3D(ObjectView* drawer) override;
  void DrawDepth3D(ObjectView*) override {}
  void DrawHUD(ObjectView* drawer, bool flag) override;
  void Update(World* world, double dt) override;
  bool TestCollision(Bullets::Bullet* bullet, int kind) override;
  int GetHUDCategory() override { return 3; }
  // Scripts may take the death over through on_AgileAttacker_death.
  virtual void OnDeath(World* world);
  // Copies the player's position and velocity; a dead player is let go and keeps the last copy.
  virtual void UpdateTarget(World* world);

  // Neither turns, fires, moves nor lays trail.
  bool locked = false;
  // Vertices of the trail ring; 0 turns the trail off.
  int32_t trail_length = 1024;
  // Steps between two trail segments.
  int32_t trail_interval = 1;
  int32_t trail_counter = 0;
  math3::Color<float> color{0.1f, 1.0f, 4.0f};
  math3::Color<float> trail_color{4.0f, 1.0f, 0.1f};
  // For scripts only.
  float time_offset = 0;
  // Steps counted since creation, from a random start; every sixth one may fire.
  int32_t fire_phase = 0;
  // World coordinates, radians per second.
  math3::Vec3<float> angular_vel;
  Servo roll_servo;
  Servo pitch_servo;
  Servo yaw_servo;
  StrongPtr<GameObject> target;
  math3::Vec3<float> target_pos;
  math3::Vec3<float> target_vel;
  // The nose points within 5 degrees of the aim point.
  bool aimed = false;
  // For scripts only.
  float deceleration = 5.0f;
  // Row of the state-limits table; a value outside it reads as the nearest row.
  int32_t state = 0;
  float state_attacking_speed_limit = 20.0f;
  float state_attacking_accel_limit = 5.0f;
  // For scripts only: the built-in firing is exact.
  float gun_inaccuracy = 0.0008f;
  math3::Vec3<float> body_scale{1, 1, 1};
  StrongPtr<TrailsBuffer> trail;
  // Left and right wing tip of the previous segment; x = 1e20 in the first: none yet.
  TrailVertex last_trail_vertices[2] = {};

 private:
  // Turns and moves the bot, fires and lays its trail; s is the bullet speed, t the lead time.
  void Fly(World* world, double dt, float s, double t);
  void LayTrail(World* world, double dt, const math3::Matrix3<float>& m);
  void Fire(World* world, const math3::Matrix3<float>& m, const math3::Vec3<float>& nose, float s);
};

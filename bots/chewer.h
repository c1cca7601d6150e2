// The chewer: a bot that hunts the player's allies. It searches ahead for objects of its prey classes,
// stalks them and sprints at them, bites one within its kill radius and chews it in its mouth, fires
// bursts at the player through its opening mouth and turns on whatever shoots it. Without prey it
// wanders between random points of the arena.
#pragma once

#include <cstdint>
#include <set>

#include "utils/servo.h"
#include "world/chaser.h"

class Chewer : public Chaser {
  GAME_OBJECT_CLASS(Chewer)

  static constexpr int32_t kExploring = 0;
  static constexpr int32_t kStalking = 1;
  static constexpr int32_t kSprinting = 2;
  static constexpr int32_t kChewing = 3;

  // Draws time_offset from the first generator, after Chaser's health.
  Chewer();

  void Draw3D(ObjectView* drawer) override;
  void DrawDepth3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView* drawer, bool flag) override;
  void Update(World* world, double dt) override;
  // Bites prey within the kill radius and bounces off other chewers; true for every touch.
  bool Collide(GameObject* other) override;
  bool TestCollision(Bullets::Bullet* bullet, int kind) override;
  int GetHUDCategory() override { return 3; }
  // Scripts may take the death over through on_chewer_death; runs once.
  virtual void OnDeath(World* world);
  // Prey and goal selection; counts time in the world's step length.
  virtual void UpdateTarget(World* world, double dt);
  // Fires through the open mouth at the player, or reloads.
  virtual void UpdateGun(World* world, const StrongPtr<Player>& player);

  // The state a script may have set out of range, read as the nearest one.
  int32_t State() const;

  // Neither turns nor moves.
  bool locked = false;
  // Seconds: the phase of the mouth's opening cycle.
  float time_offset = 0;
  // World coordinates, radians per second.
  math3::Vec3<float> angular_vel;
  // Per second, while faster than the speed limit.
  float deceleration = 5.0f;
  int32_t state = kExploring;
  // Seconds during which the prey stays whatever its class and no new prey is searched.
  float revenge_time = 0;
  // Seconds of sprinting available.
  float sprint_charge = 0;
  float sprint_charge_rate = 0.2f;
  float max_sprint_charge = 10.0f;
  // Length of the search box laid ahead.
  float target_search_distance = 220.79999f;
  float target_loss_distance = 441.59998f;
  // Seconds until the next random goal.
  float goal_change_t = 0;
  float goal_change_interval = 60.0f;
  // Centre distance below which prey is bitten.
  float kill_radius = 1.0f;
  float gun_inaccuracy = 0.0008f;
  // The speed and acceleration limits of each state, in state order.
  float state_exploring_speed_limit = 4.0f;
  float state_exploring_accel_limit = 5.0f;
  float state_stalking_speed_limit = 8.0f;
  float state_stalking_accel_limit = 5.0f;
  float state_sprinting_speed_limit = 16.0f;
  float state_sprinting_accel_limit = 10.0f;
  float state_chewing_speed_limit = 2.0f;
  float state_chewing_accel_limit = 4.4f;

  StrongPtr<GameObject> prey;
  // The point steered to, and its velocity.
  math3::Vec3<float> target_pos;
  math3::Vec3<float> target_vel;
  // The prey's position relative to the chewer while chewing.
  math3::Vec3<float> chew_offset;
  // Heading within 10 degrees of the aim point.
  bool goal_aligned = false;
  // Type indices of the classes hunted.
  std::set<int> prey_types;
  // Opening of the mouth in this and the previous step; closed below 0.
  float mouth = 0;
  float old_mouth = 0;
  Servo roll_servo;
  Servo pitch_servo;
  Servo yaw_servo;
  math3::Vec3<float> body_scale{1, 1, 1};

 private:
  void Steer(double dt);
  void Chew(World* world);
  void SearchPrey(World* world);
  // The other chewer b touches this one at the offset d.
  void Bounce(World* world, Chewer& b, const math3::Vec3<float>& d);
};

// The fighter: a friendly bot that drifts towards the player at constant speed, turning with three
// jerk-limited servos, and never fires. Meeting it heals and refuels the player; shooting it or
// letting a bot eat it costs score statistics. It is drawn as a wiggling, mirrored point cloud.
#pragma once

#include <cstdint>

#include "utils/servo.h"
#include "world/chaser.h"

class Fighter : public Chaser {
  GAME_OBJECT_CLASS(Fighter)

  // Draws the speed factor and seed_id from the first generator, after Chaser's health.
  Fighter();
  ~Fighter() override;

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView* drawer, bool flag) override;
  void Update(World* world, double dt) override;
  // Bullets of every owner but the fighter itself count.
  bool TestCollision(Bullets::Bullet* bullet, int kind) override;
  bool IsAimbotTarget(Player*) override { return false; }
  // A bite: a little damage and a blip; eaten to death it vanishes without an explosion.
  void OnEatenBy(GameObject* eater) override;
  int GetHUDCategory() override { return 0; }
  // Scripts may take the death over through on_chaser_death; runs once.
  void OnDeath(World* world);

  // Neither turns nor moves; still ages, meets, takes damage and dies.
  bool locked = false;
  // Seed of the point-cloud shape.
  int32_t seed_id = 0;
  // World coordinates, radians per second.
  math3::Vec3<float> angular_vel;
  Servo roll_servo;
  Servo pitch_servo;
  Servo yaw_servo;
  // For scripts only.
  float bullet_brightness = 1.0f;
  // Phase clock of the wiggle, and its value before the last step.
  float wiggle_time = 0;
  float old_wiggle_time = 0;
  float wiggle_depth = 1.0f;
  // Health restored on a meeting.
  float max_health = 100.0f;
  // Id of the last object that hit or bit the fighter.
  int32_t last_hitter = -1;
  // Seconds until a meeting scores again.
  float meetup_time = 0;

 private:
  void MeetPlayer(World* world, double dt);
  void Steer(World* world, double dt);
};

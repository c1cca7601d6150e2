// The basic enemy: it pursues the player on an intercept course, fires magazines of bullets with a
// lead, may spawn small fast copies of itself, takes damage from player bullets and explosion fronts
// and dies with an explosion or a bonus pod. Hits and deaths go to Lua hooks first. Also the base of
// the bots, which replace its behaviour but keep its members.
#pragma once

#include <cstdint>

#include "arena/shape.h"
#include "world/gameobject.h"

class Chaser : public RotatableObject {
  GAME_OBJECT_CLASS(Chaser)

  // Draws health from the first program-wide generator.
  Chaser();

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView* drawer, bool flag) override;
  void Update(World* world, double dt) override;
  bool TestCollision(Bullets::Bullet* bullet, int kind) override;
  bool IsAimbotTarget(Player*) override { return true; }
  // Left alive, but the next hit kills.
  void OnEatenBy(GameObject*) override { health = 0.001f; }
  bool IsEffectObject() override { return false; }
  int GetHUDCategory() override { return 3; }

  // Radius of the body, the collision radius and the drawing scale.
  float size = 0.6f;
  float max_speed = 4.0f;
  float acceleration = 0.2f;
  // 0 or less: immune to explosion fronts.
  float shockwave_damage_scale = 1.0f;
  // Seconds; below 0 the chaser vanishes without a death.
  float lifetime = 1e38f;
  // Bullets left in the magazine.
  int32_t bullet_counter = 0;
  // Counts down while the magazine is empty.
  float reload_timer = 5.0f;
  // A bullet left in this step.
  bool shooting = false;
  // While shooting, the sound's gain over the squared distance to the player (at most the largest
  // float); -1 while silent or without a player.
  void UpdateSoundPriority(const World* world);
  // For scripts and the bots; the chaser's own death has a fixed rule.
  float death_bonus_spawn_probability = 0.3f;
  // The point-cloud body; a bot may set one.
  StrongPtr<Shape> shape;
  // Below 0 the chaser dies.
  float health;
  float spawn_interval = 1e38f;
  float spawn_countdown = 1e38f;

 private:
  void TakeShockwaves(World* world, double dt);
  void Pursue(const math3::Vec3<float>& target, const math3::Vec3<float>& target_vel, double dt);
  void Fire(World* world, const math3::Vec3<float>& target, const math3::Vec3<float>& target_vel, double dt);
  void Spawn(World* world, double dt);
  // Turns the body's axis onto the velocity; a chaser at rest keeps its orientation.
  void Orient();
  // True when it made the fancy death sound (which logs like the click).
  bool LeaveExplosionOrPod(World* world);
};

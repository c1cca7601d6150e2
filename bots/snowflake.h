// A six-armed snowflake grown from its seed: it drifts, spins, fades out with its lifetime and is
// collected when the player flies through it.
#pragma once

#include <cstdint>
#include <vector>

#include "bots/linemesh.h"
#include "world/gameobject.h"

class Snowflake : public RotatableObject {
  GAME_OBJECT_CLASS(Snowflake)

  // Draws seed_id from the first program-wide generator.
  Snowflake();

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView*, bool) override {}
  void Update(World* world, double dt) override;
  // The player's last flight segment passing within three collision radii collects the flake.
  bool Collide(GameObject* other) override;
  int GetHUDCategory() override { return -1; }

  // Builds and uploads the mesh at the first draw.
  void PrepareMesh();
  // Six equal arms in the plane z = 0.
  void MakeMesh();
  void AddBranch(uint32_t seed, const math3::Vec3<float>& start, float scale,
                 const math3::Vec3<float>& direction, float s);
  // The uniform scale that makes the arms reach draw_size; 1 for a mesh that was never built.
  float DrawScale() const;

  // Written by every draw.
  math3::Vec3<float> draw_pos;
  int32_t seed_id;
  float width = 50;
  float height = 170;
  float brightness = 1;
  float lifetime = 1e20f;
  // Seconds; -1 takes the time of the first draw.
  float start_time = -1;
  float speed_factor = 10;
  float draw_size = 1.0f;
  // Radians per second about world axes.
  math3::Vec3<float> angular_vel;
  LineMesh mesh;
  // The largest distance of a branch tip from the centre.
  float mesh_radius = 0;

 private:
  // A fork's two generator outputs: the first two of MT19937 seeded with the branch's seed.
  struct ForkDraws {
    uint32_t seed, first, second;
  };
  ForkDraws DrawsFor(uint32_t seed);
  // The arms repeat a few seeds hundreds of times: each seeding is drawn once per build.
  std::vector<ForkDraws> fork_draws_;
};

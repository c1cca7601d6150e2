// A fixed Christmas tree: 19 rings of five drooping, three-way branching boughs around a trunk.
#pragma once

#include <cstdint>

#include "bots/linemesh.h"
#include "world/gameobject.h"

class ChristmasTree : public RotatableObject {
  GAME_OBJECT_CLASS(ChristmasTree)

  // Draws seed_id from the first program-wide generator, like the snowflake, though the shape ignores it.
  ChristmasTree();

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView*, bool) override {}
  void Update(World*, double) override {}
  int GetHUDCategory() override { return -1; }

  // Builds and uploads the mesh at the first draw.
  void PrepareMesh();
  // Always 11,889 segments, whatever width and height.
  void MakeMesh();
  void AddBranch(const math3::Vec3<float>& start, float scale, const math3::Vec3<float>& direction, float s);

  // Written by every draw.
  math3::Vec3<float> draw_pos;
  int32_t seed_id;
  float width = 50;
  float height = 170;
  float brightness = 1;
  // Seconds; -1 takes the time of the first draw.
  float start_time = -1;
  float speed_factor = 10;
  LineMesh mesh;
};

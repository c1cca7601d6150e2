// Portals that move the player between levels: a disc that writes its level and music visualizer into
// the settings when the player flies through it, drawn as glowing point clouds (LevelPortal) or as a
// sphere of hexagonal cells (LevelPortal2), and the one-shot spark burst of an arrival (LevelPortalExit).
#pragma once

#include <cstdint>

#include "glhelper/gl/shaders.h"
#include "world/gameobject.h"

class LevelPortal : public RotatableObject {
  GAME_OBJECT_CLASS(LevelPortal)

  // A level or visualizer of this value is left as it is.
  static constexpr int32_t kNoTarget = -1024;

  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView* drawer, bool flag) override;
  // Fades in and tests whether the player crossed the disc during the step.
  void Update(World* world, double dt) override;
  // A portal collides with nothing.
  void AddToCollisionDetector(World*, CollisionDetector*) override {}
  bool IsAimbotTarget(Player*) override { return false; }
  int GetHUDCategory() override { return 1; }

  // Seconds of the drawing's animation: the view's clock plus time_delta.
  double AnimationTime(const ObjectView& drawer) const;

  float time_delta = 0;
  // Radius of the disc, drawing scale and HUD box size factor.
  float size = 1.0f;
  int32_t level = kNoTarget;
  int32_t visualizer = kNoTarget;
  float fade_in_time = 1.0f;
  // Seconds of updates; only scripts read it.
  double time = 0;
  // 0 to 1, scales the drawing's brightness.
  float fade = 0;
};

class LevelPortal2 : public LevelPortal {
  GAME_OBJECT_CLASS(LevelPortal2)

  void Draw3D(ObjectView* drawer) override;
};

class LevelPortalExit : public RotatableObject {
  GAME_OBJECT_CLASS(LevelPortalExit)

  void Draw3D(ObjectView*) override {}
  void DrawHUD(ObjectView*, bool) override {}
  // Bursts into sparks and dies.
  void Update(World* world, double dt) override;
  void AddToCollisionDetector(World*, CollisionDetector*) override {}
  bool IsAimbotTarget(Player*) override { return false; }
  int GetHUDCategory() override { return 0; }
};

// Built on the first call and never destroyed.
ProgramObject* GetLevelPortalShader();
ProgramObject* GetLevelPortal2Shader();

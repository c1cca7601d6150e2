// The one owner of the program's world: enters levels when the chosen arena or music visualizer
// changes, runs the replay hooks and the world step, and runs the commands queued for after the step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "utils/autopointers.h"
#include "world/command.h"

class ObjectView;
class World;

class WorldHolder {
 public:
  // An id that no level or visualizer has, so the next check enters the level.
  static constexpr int32_t kNone = -1000000;

  WorldHolder();
  ~WorldHolder();
  WorldHolder(const WorldHolder&) = delete;
  WorldHolder& operator=(const WorldHolder&) = delete;

  // Built on first call.
  World* GetWorld();
  // game/arena or game/music_visualizer differs from what was entered last.
  bool LevelChanged() const;
  // Enters the level game/arena names (wrapped into the list and written back) when LevelChanged. A
  // call made while a call runs in the program's Lua state (CoreLuaRunning), as while a level's script
  // draws the view during its entry, enters nothing: the change waits.
  bool ApplyLevelChange();
  void ForceReenterLevel();
  // One fixed step at the game time step_clock (microseconds).
  void Update(int64_t step_clock, double dt);
  void Draw3D(ObjectView* view);
  void DrawDepth3D(ObjectView* view);
  void DrawHUD(ObjectView* context, bool flag);
  // Runs once after the next world step, then is released.
  void AddCommand(const StrongPtr<Command>& command);
  // A world from the world-factory registry, or a plain one for an empty name; none keeps the old.
  void SetWorld(const std::string& name, void* argument);

  std::unique_ptr<World> world;
  std::vector<StrongPtr<Command>> commands;
  int32_t last_level = kNone;
  int32_t last_music = kNone;
  // The sum of the step lengths.
  float time = 0;
};

// Created on first call, never destroyed.
WorldHolder* GlobWorldHolder();
// The holder's world.
World* GetWorld();

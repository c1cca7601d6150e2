// The program's current world.
#pragma once

#include <cstdint>

class World;

// Minimal stand-in: the world holder with level changes is built later; until then one world is
// made on first use and lives until the process ends.
World* GetWorld();

// Minimal stand-in: of the holder only the ids of the level and music visualizer entered last,
// which a death clears so that the level is entered again.
class WorldHolder {
 public:
  static constexpr int32_t kNone = -1000000;

  void ForceReenterLevel() {
    last_level = kNone;
    last_music = kNone;
  }

  int32_t last_level = kNone;
  int32_t last_music = kNone;
};

// Minimal stand-in: created on first call, never destroyed.
WorldHolder* GlobWorldHolder();

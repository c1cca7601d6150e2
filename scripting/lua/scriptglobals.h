// The script globals the program writes or reads.
// controller, game_paused, audio_visualizer_in and audio_visualizer_out. Each access does its Lua work in
// protected calls: when that fails (the script filled its memory), the error is logged and the access
// skipped (a read gives its defaults).
#pragma once

#include "utils/vec.h"

class LuaMachine;

// The six flight inputs as the table `controller` carries them to on_game_frame and back.
struct ControllerState {
  float yaw = 0;
  float pitch = 0;
  float roll = 0;
  float throttle = 0;
  int shoot = 0;
  int zoom = 0;
};
// Writes the six fields as numbers into the global table `controller`, created when missing.
void ExportControllerToLua(LuaMachine& lua, const ControllerState& state);
// Reads them back from the same table (created when missing); a nil field keeps its value.
void ImportControllerFromLua(LuaMachine& lua, ControllerState& state);

// Sets the global `game_paused` (a raw set in the globals table).
void SetGamePaused(LuaMachine& lua, bool paused);

// Puts an empty table under `audio_visualizer_in` when that global is not a table.
void EnsureAudioVisualizerIn(LuaMachine& lua);

// The number fields of `audio_visualizer_out`; missing or non-numeric fields read as 0.
struct AudioVisualizerOut {
  double background_update_speed = 0;
  double background_offset_x = 0;
  double background_offset_y = 0;
};
// Reads the table, putting an empty one there when the global is not a table.
AudioVisualizerOut ReadAudioVisualizerOut(LuaMachine& lua);
// Entries 1 to 3 of `audio_visualizer_out.background_phase`; either table is created empty when
// missing, and missing entries read as 0.
math3::Vec3<double> ReadBackgroundPhase(LuaMachine& lua);

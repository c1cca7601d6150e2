// Writing and reading the script globals the program shares with the scripts.
#include "scripting/lua/scriptglobals.h"

#include "scripting/lua/luamachine.h"
#include "scripting/lua/luatablescope.h"

void ExportControllerToLua(LuaMachine& lua, const ControllerState& state) {
  LuaTableScope globals(lua, "", false);
  LuaTableScope controller(lua, "controller", true);
  lua.SetField("yaw", static_cast<double>(state.yaw));
  lua.SetField("pitch", static_cast<double>(state.pitch));
  lua.SetField("roll", static_cast<double>(state.roll));
  lua.SetField("throttle", static_cast<double>(state.throttle));
  lua.SetField("shoot", static_cast<double>(state.shoot ? 1 : 0));
  lua.SetField("zoom", static_cast<double>(state.zoom ? 1 : 0));
}

void ImportControllerFromLua(LuaMachine& lua, ControllerState& state) {
  LuaTableScope globals(lua, "", false);
  LuaTableScope controller(lua, "controller", true);
  lua.GetField("yaw", state.yaw);
  lua.GetField("pitch", state.pitch);
  lua.GetField("roll", state.roll);
  lua.GetField("throttle", state.throttle);
  lua.GetField("shoot", state.shoot);
  lua.GetField("zoom", state.zoom);
}

void SetGamePaused(LuaMachine& lua, bool paused) {
  LuaTableScope globals(lua, "", false);
  lua.SetField("game_paused", paused);
}

void EnsureAudioVisualizerIn(LuaMachine& lua) {
  LuaTableScope globals(lua, "", false);
  LuaTableScope in(lua, "audio_visualizer_in", true);
}

AudioVisualizerOut ReadAudioVisualizerOut(LuaMachine& lua) {
  LuaTableScope globals(lua, "", false);
  LuaTableScope out(lua, "audio_visualizer_out", true);
  AudioVisualizerOut values;
  values.background_update_speed = lua.GetNumber("background_update_speed");
  values.background_offset_x = lua.GetNumber("background_offset_x");
  values.background_offset_y = lua.GetNumber("background_offset_y");
  return values;
}

math3::Vec3<double> ReadBackgroundPhase(LuaMachine& lua) {
  LuaTableScope globals(lua, "", false);
  LuaTableScope out(lua, "audio_visualizer_out", true);
  LuaTableScope phase(lua, "background_phase", true);
  return {lua.GetNumber(1), lua.GetNumber(2), lua.GetNumber(3)};
}

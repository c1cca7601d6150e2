// Writing and reading the script globals the program shares with the scripts.
#include "scripting/lua/scriptglobals.h"

#include "scripting/limits/luaprotected.h"
#include "scripting/lua/luamachine.h"
#include "scripting/lua/luatablescope.h"
#include "scripting/lua/scriptlog.h"

namespace {

// Runs the access of a global; the error of its Lua work (the script filled its memory, or made the
// table it reaches need more) is logged naming the global, and the access is skipped.
template <class Access>
void Guard(LuaMachine& lua, const char* function, const char* verb, const char* global,
           const Access& access) {
  try {
    // Scopes opened inside the access pop their tables while the exception unwinds, so the stack
    // is balanced again before the handler logs.
    access();
  } catch (const LuaRaised& raised) {
    LogLuaRaised(function, raised, verb, std::string("global '") + global + "'", lua.State());
  }
}

}  // namespace

void ExportControllerToLua(LuaMachine& lua, const ControllerState& state) {
  Guard(lua, __FUNCTION__, "writing", "controller", [&] {
    // This scope puts the globals table at the stack top, where the next one looks up its name;
    // the two must open in this order.
    LuaTableScope globals(lua, "", false);
    LuaTableScope controller(lua, "controller", true);
    lua.SetField("yaw", static_cast<double>(state.yaw));
    lua.SetField("pitch", static_cast<double>(state.pitch));
    lua.SetField("roll", static_cast<double>(state.roll));
    lua.SetField("throttle", static_cast<double>(state.throttle));
    // Any nonzero count is written as 1. The cast is needed because an int would fit the bool and
    // double overloads equally well. Lua takes the number 0 as true, so a script has to compare
    // this field, not just test it.
    lua.SetField("shoot", static_cast<double>(state.shoot ? 1 : 0));
    lua.SetField("zoom", static_cast<double>(state.zoom ? 1 : 0));
  });
}

void ImportControllerFromLua(LuaMachine& lua, ControllerState& state) {
  Guard(lua, __FUNCTION__, "reading", "controller", [&] {
    LuaTableScope globals(lua, "", false);
    LuaTableScope controller(lua, "controller", true);
    // If one of these reads raises, the fields before it already hold the script's values and the
    // later ones keep the caller's.
    lua.GetField("yaw", state.yaw);
    lua.GetField("pitch", state.pitch);
    lua.GetField("roll", state.roll);
    lua.GetField("throttle", state.throttle);
    lua.GetField("shoot", state.shoot);
    lua.GetField("zoom", state.zoom);
  });
}

void SetGamePaused(LuaMachine& lua, bool paused) {
  Guard(lua, __FUNCTION__, "writing", "game_paused", [&] {
    LuaTableScope globals(lua, "", false);
    lua.SetField("game_paused", paused);
  });
}

void EnsureAudioVisualizerIn(LuaMachine& lua) {
  Guard(lua, __FUNCTION__, "writing", "audio_visualizer_in", [&] {
    LuaTableScope globals(lua, "", false);
    // Opening the scope does the whole job: it stores a new table when needed, and closing only
    // pops it from the stack, so the global stays. A table already there keeps its contents.
    LuaTableScope in(lua, "audio_visualizer_in", true);
  });
}

AudioVisualizerOut ReadAudioVisualizerOut(LuaMachine& lua) {
  // Lives outside the access, so fields read before an error are still returned and the others
  // stay 0.
  AudioVisualizerOut values;
  Guard(lua, __FUNCTION__, "reading", "audio_visualizer_out", [&] {
    LuaTableScope globals(lua, "", false);
    LuaTableScope out(lua, "audio_visualizer_out", true);
    values.background_update_speed = lua.GetNumber("background_update_speed");
    values.background_offset_x = lua.GetNumber("background_offset_x");
    values.background_offset_y = lua.GetNumber("background_offset_y");
  });
  return values;
}

math3::Vec3<double> ReadBackgroundPhase(LuaMachine& lua) {
  math3::Vec3<double> phase(0, 0, 0);
  Guard(lua, __FUNCTION__, "reading", "audio_visualizer_out", [&] {
    LuaTableScope globals(lua, "", false);
    LuaTableScope out(lua, "audio_visualizer_out", true);
    LuaTableScope background(lua, "background_phase", true);
    // Assigned only after all three numbers are read: an error at entry 2 leaves the phase at 0,
    // 0, 0, not half filled.
    phase = {lua.GetNumber(1), lua.GetNumber(2), lua.GetNumber(3)};
  });
  return phase;
}

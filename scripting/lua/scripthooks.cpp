// Calling the scripts' hooks by name, keeping the caller's default when one is missing or fails.
#include "scripting/lua/scripthooks.h"

#include "scripting/lua/luafunctioncaller.h"
#include "scripting/lua/luamachine.h"

namespace {

// The last value the hook returned, as a Lua truth value; false when it returned none.
template <class... Args>
bool Handled(LuaMachine& lua, const char* hook, const Args&... args) {
  // Stays false when the stream is empty, as >> then leaves its target alone. Otherwise Lua's
  // truth rule decides: a hook returning 0 counts as handled, one returning nil does not.
  bool handled = false;
  lua.CallGlobal(hook, args...) >> handled;
  return handled;
}

}  // namespace

// Each row pairs the names of two global functions, so CallOnDeath and CallSoundOnDeath need no
// code per kind. The names are looked up at run time, so a spelling that differs from the script's
// shows only when the hook is called.
const DeathHooks kChaserDeathHooks = {"on_chaser_death", "sound_on_chaser_death"};
const DeathHooks kChewerDeathHooks = {"on_chewer_death", "sound_on_chewer_death"};
const DeathHooks kAgileAttackerDeathHooks = {"on_AgileAttacker_death", "sound_on_AgileAttacker_death"};

bool CallOnGameStart(LuaMachine& lua) {
  return Handled(lua, "on_game_start");
}

void CallOnGameFrame(LuaMachine& lua, double dt) {
  // The returned stream is dropped at once, and its destructor discards whatever the hook
  // returned.
  lua.CallGlobal("on_game_frame", dt);
}

void CallOnObjectCreated(LuaMachine& lua, int id) {
  lua.CallGlobal("on_object_created", id);
}

void CallOnObjectDeath(LuaMachine& lua, int id) {
  lua.CallGlobal("on_object_death", id);
}

void CallOnObjectErased(LuaMachine& lua, int id) {
  lua.CallGlobal("on_object_erased", id);
}

void CallOnObjectCollision(LuaMachine& lua, int id_a, int id_b) {
  lua.CallGlobal("on_object_collision", id_a, id_b);
}

bool CallOnDeath(LuaMachine& lua, const DeathHooks& hooks, const math3::Vec3<double>& pos,
                 const math3::Vec3<float>& vel) {
  // The vectors are spread into six numbers, position first, because a Vec3<double> passed whole
  // would arrive as one table and shift the hook's parameters.
  return Handled(lua, hooks.on_death, pos.x, pos.y, pos.z, vel.x, vel.y, vel.z);
}

bool CallSoundOnDeath(LuaMachine& lua, const DeathHooks& hooks, const math3::Vec3<double>& pos,
                      const math3::Vec3<float>& vel) {
  return Handled(lua, hooks.sound_on_death, pos.x, pos.y, pos.z, vel.x, vel.y, vel.z);
}

bool CallSoundOnChaserHit(LuaMachine& lua, float health, const math3::Vec3<float>& hit_point,
                          const math3::Vec3<float>& velocity, const math3::Vec3<float>& bullet_velocity) {
  // Scripts receive these ten numbers by position: health, then three each for the hit point, the
  // velocity and the bullet velocity. Inserting one in the middle would shift all that follow.
  return Handled(lua, "sound_on_chaser_hit", health, hit_point.x, hit_point.y, hit_point.z, velocity.x,
                 velocity.y, velocity.z, bullet_velocity.x, bullet_velocity.y, bullet_velocity.z);
}

void CallLoadScenefractalShader(LuaMachine& lua, float brightness, double time,
                                const math3::Vec3<double>& bounds_min, const math3::Vec3<double>& bounds_max,
                                const math3::Vec3<double>& offset, double scale) {
  // Here the vectors are passed whole, so the hook gets six arguments, the third to fifth being
  // tables {x, y, z}. LuaArg holds only a pointer to each vector, which the caller keeps alive
  // during the call.
  lua.CallGlobal("load_scenefractal_shader", brightness, time, bounds_min, bounds_max, offset, scale);
}

void CallOnPreDraw(LuaMachine& lua, double dt, double interpolation) {
  LuaFunctionCaller(lua.State(), "on_pre_draw") << dt << interpolation;
}

void CallOnScreenFrame(LuaMachine& lua, double dt, double interpolation) {
  LuaFunctionCaller(lua.State(), "on_screen_frame") << dt << interpolation;
}

void CallOverrideFieldOfView(LuaMachine& lua, double target_fov, double& fov) {
  // A hook that returns nothing leaves fov at the caller's value, but one that returns an explicit
  // nil sets it to 0, since a result is there and converts to 0.
  lua.CallGlobal("override_field_of_view", target_fov) >> fov;
}

bool CallDrawHUD(LuaMachine& lua, int width, int height, bool flag) {
  return Handled(lua, "draw_HUD", width, height, flag);
}

bool CallDrawAudioOntoBackground(LuaMachine& lua, int width, int height) {
  return Handled(lua, "draw_audio_onto_background", width, height);
}

void CallOnAudioFrame(LuaMachine& lua, double dt) {
  lua.CallGlobal("on_audio_frame", dt);
}

void CallOnKey(LuaMachine& lua, int key, int action) {
  lua.CallGlobal("on_key", key, action);
}

void CallOnChar(LuaMachine& lua, const std::string& text) {
  // LuaArg keeps just the pointer from c_str(), not the length; the caller's string outlives the
  // call, so the pointer stays valid.
  lua.CallGlobal("on_char", text);
}

void CallOnExitGame(LuaMachine& lua) {
  lua.CallGlobal("on_exit_game");
}

// The hooks the program calls in the scripts.
// Each is looked up by name at every call, so scripts may define, replace or remove it at any time; a
// hook that is missing or fails logs its error at every call (and aborts under the command-line setting
// `debug`, except the two draw hooks called through LuaFunctionCaller) and leaves the caller's default,
// as if it had returned nothing.
#pragma once

#include <string>

#include "utils/vec.h"

class LuaMachine;

// True when the script has populated the level itself, so the default start is skipped.
bool CallOnGameStart(LuaMachine& lua);
void CallOnGameFrame(LuaMachine& lua, double dt);
void CallOnObjectCreated(LuaMachine& lua, int id);
void CallOnObjectDeath(LuaMachine& lua, int id);
void CallOnObjectErased(LuaMachine& lua, int id);
void CallOnObjectCollision(LuaMachine& lua, int id_a, int id_b);

// The death hooks of one class: its own, or the ones the bots share with the Chaser.
struct DeathHooks {
  const char* on_death;
  const char* sound_on_death;
};
extern const DeathHooks kChaserDeathHooks;
extern const DeathHooks kChewerDeathHooks;
extern const DeathHooks kAgileAttackerDeathHooks;
// True: no built-in death effects, no death sound hook and no built-in death sound.
bool CallOnDeath(LuaMachine& lua, const DeathHooks& hooks, const math3::Vec3<double>& pos,
                 const math3::Vec3<float>& vel);
// True: no built-in death sound.
bool CallSoundOnDeath(LuaMachine& lua, const DeathHooks& hooks, const math3::Vec3<double>& pos,
                      const math3::Vec3<float>& vel);
// True: no built-in hit sound. health is the hit object's health before this hit's damage.
bool CallSoundOnChaserHit(LuaMachine& lua, float health, const math3::Vec3<float>& hit_point,
                          const math3::Vec3<float>& velocity, const math3::Vec3<float>& bullet_velocity);

// Binds and feeds the arena's shader program right before its points are drawn.
void CallLoadScenefractalShader(LuaMachine& lua, float brightness, double time,
                                const math3::Vec3<double>& bounds_min, const math3::Vec3<double>& bounds_max,
                                const math3::Vec3<double>& offset, double scale);
// Looked up in the table at the stack top; errors are logged and never abort.
void CallOnPreDraw(LuaMachine& lua, double dt, double interpolation);
void CallOnScreenFrame(LuaMachine& lua, double dt, double interpolation);
// A value the hook returns replaces fov (nil and non-numbers give 0); with none fov is unchanged.
void CallOverrideFieldOfView(LuaMachine& lua, double target_fov, double& fov);
// True skips the built-in HUD.
bool CallDrawHUD(LuaMachine& lua, int width, int height, bool flag);
// True skips the built-in oscilloscope of the music-driven background.
bool CallDrawAudioOntoBackground(LuaMachine& lua, int width, int height);
void CallOnAudioFrame(LuaMachine& lua, double dt);
void CallOnKey(LuaMachine& lua, int key, int action);
// The typed character as a one-byte text.
void CallOnChar(LuaMachine& lua, const std::string& text);
void CallOnExitGame(LuaMachine& lua);

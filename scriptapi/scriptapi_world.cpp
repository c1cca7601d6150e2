// Script API: the music's band energies, sounds and objects of the current world, and the synced
// random numbers.
#include <lua.hpp>
#include <stdexcept>
#include <string>

#include "audio/audio.h"
#include "audio/soundbuffers.h"
#include "scriptapi/scriptapi.h"
#include "scripting/limits/filepaths.h"
#include "scripting/lua/luamachine.h"
#include "utils/mt19937.h"
#include "utils/regularfile.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace scriptapi {

namespace {

constexpr int kA440Entry = 241;
constexpr int kStepsPerOctave = 48;

// Throws the refusal naming fn when the world is full for scripts.
void CheckWorldRoom(const char* fn) {
  if (GetWorld()->objects->Count() >= kMaxScriptWorldObjects) {
    throw std::invalid_argument(std::string(fn) + " : the world holds at most " +
                                std::to_string(kMaxScriptWorldObjects) + " objects a script adds to");
  }
}

// What NewSound reads of its table before anything is built.
struct SoundRequest {
  float pos[3] = {0, 0, 0};
  float vel[3] = {0, 0, 0};
  const char* file = nullptr;
  double lifetime = 0;
  bool has_priority = false, has_flags = false, has_gain = false, has_pitch = false, has_filter = false;
  double priority = 0, gain = 0, pitch = 0;
  lua_Integer flags = 0, filter = 0;
};

// Entries 1 to 3 of the vector field that are not nil.
void ReadVector(lua_State* L, const char* name, float* out) {
  lua_getfield(L, 1, name);
  if (lua_istable(L, -1)) {
    for (int i = 0; i < 3; ++i) {
      lua_rawgeti(L, -1, i + 1);
      if (!lua_isnil(L, -1)) out[i] = static_cast<float>(lua_tonumber(L, -1));
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
}

bool ReadNumber(lua_State* L, const char* name, double& out) {
  lua_getfield(L, 1, name);
  bool present = !lua_isnil(L, -1);
  if (present) out = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return present;
}

bool ReadInteger(lua_State* L, const char* name, lua_Integer& out) {
  lua_getfield(L, 1, name);
  bool present = !lua_isnil(L, -1);
  if (present) out = lua_tointeger(L, -1);
  lua_pop(L, 1);
  return present;
}

// The sound cache keeps every name it is asked for until the program ends: it is asked for the files of
// the data folder alone, each under one name however a script spells its path (data_name). A name that
// leads nowhere is read and kept nowhere: its sound is silent.
void AddSound(const SoundRequest& r, const std::string& data_name) {
  const bool found = !data_name.empty();
  StrongPtr<SoundObject> sound(new SoundObject({r.pos[0], r.pos[1], r.pos[2]},
                                               found ? GetSoundBuffer(data_name) : 0,
                                               {r.vel[0], r.vel[1], r.vel[2]}, r.lifetime));
  sound->sound_length = found ? GetSoundSeconds(data_name) : ReadSoundSeconds(r.file);
  if (r.has_priority) sound->sound_priority = static_cast<float>(r.priority);
  if (r.has_flags) sound->sound_flags = static_cast<int32_t>(r.flags);
  if (r.has_gain) sound->sound_gain = static_cast<float>(r.gain);
  if (r.has_pitch) sound->sound_pitch = static_cast<float>(r.pitch);
  if (r.has_filter) sound->al_sound_filter_id = static_cast<uint32_t>(r.filter);
  GetWorld()->objects->Add(sound);
}

// The world's call on the object's table, which is the stack top.
template <bool (World::*Access)(int32_t, LuaMachine*)>
int ObjectState(lua_State* L, const char* count_error, const char* table_error) {
  if (lua_gettop(L) != 2) return luaL_error(L, "%s", count_error);
  if (!lua_istable(L, 2)) return luaL_error(L, "%s", table_error);
  int32_t id = static_cast<int32_t>(lua_tointeger(L, 1));
  bool ok;
  {
    LuaMachine table(L);
    ok = (GetWorld()->*Access)(id, &table);
  }
  lua_pushboolean(L, ok);
  return 1;
}

}  // namespace

int GetMusicNotes(lua_State* L) {
  AudioManager* audio = GetAudioManager();
  if (!audio->HasMusicStream()) return 0;
  lua_createtable(L, AudioAnalyzer::kBands, 2);
  for (int i = 0; i < AudioAnalyzer::kBands; ++i) {
    lua_pushnumber(L, audio->analyzer.BandEnergy(i));
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushinteger(L, kA440Entry);
  lua_setfield(L, -2, "A440");
  lua_pushinteger(L, kStepsPerOctave);
  lua_setfield(L, -2, "steps_per_octave");
  return 1;
}

int NewSound(lua_State* L) {
  if (lua_gettop(L) != 1)
    return luaL_error(L, "NewSound has 1 argument: the table with parameters of the sound object");
  SoundRequest r;
  // Anything but a table has no fields, and so no file.
  if (lua_istable(L, 1)) {
    ReadVector(L, "pos", r.pos);
    lua_getfield(L, 1, "file");
    r.file = lua_tostring(L, -1);  // stays on the stack, so the text lives until the call ends
    ReadNumber(L, "lifetime", r.lifetime);
    ReadVector(L, "vel", r.vel);
    r.has_priority = ReadNumber(L, "sound_priority", r.priority);
    r.has_flags = ReadInteger(L, "sound_flags", r.flags);
    r.has_gain = ReadNumber(L, "sound_gain", r.gain);
    r.has_pitch = ReadNumber(L, "sound_pitch", r.pitch);
    r.has_filter = ReadInteger(L, "al_sound_filter_id", r.filter);
  }
  if (!r.file || !*r.file) return luaL_error(L, "NewSound: sound file must be specified");
  const std::string why = ScriptReadRefusal(r.file, utils::kSoundFileLimit);
  if (!why.empty()) throw std::invalid_argument("NewSound : " + why);
  CheckWorldRoom("NewSound");
  AddSound(r, ScriptDataName(r.file));
  return 0;
}

int NewGameObject(lua_State* L) {
  if (lua_gettop(L) != 1) return luaL_error(L, "wrong number of arguments to NewGameObject");
  CheckWorldRoom("NewGameObject");
  int id;
  {
    LuaMachine table(L);
    id = GetWorld()->NewGameObject(&table);
  }
  lua_pushinteger(L, id);
  return 1;
}

int SetObjectState(lua_State* L) {
  return ObjectState<&World::SetObjectState>(L, "wrong number of arguments to SetObjectState",
                                             "SetObjectState : second argument must be a table");
}

int GetObjectState(lua_State* L) {
  return ObjectState<&World::GetObjectState>(L, "wrong number of arguments to GetObjectState",
                                             "GetObjectState : second argument must be a table");
}

int SyncedRandom(lua_State* L) {
  lua_pushnumber(L, FirstRandomGenerator()() * (1.0 / 4294967295.0));
  return 1;
}

int RandomPoint(lua_State* L) {
  math3::Vec3<float> p = GetWorld()->RandomPosition();
  lua_pushnumber(L, p.x);
  lua_pushnumber(L, p.y);
  lua_pushnumber(L, p.z);
  return 3;
}

}  // namespace scriptapi

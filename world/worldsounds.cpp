// The listener on the player and the effect sources handed to the loudest objects.
#include <AL/al.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/audio.h"
#include "audio/efx.h"
#include "audio/soundbuffers.h"
#include "settings/settings.h"
#include "utils/log.h"
#include "world/world.h"

namespace {

// 0 at volume 0, 4 at volume 1, exponential between.
float SoundVolumeFactor() {
  if (!sound_sound_volume.data) return 0;
  const double v = sound_sound_volume.Get();
  return static_cast<float>((std::exp((v - 1) * 5) - 0.006737946999085467) * 4.027134619625217);
}

// The source record the object holds, or null. Scripts can write any number into al_source, so an
// index past the records names none.
EffectSource* HeldSource(AudioManager* audio, const GameObject& object) {
  if (object.al_source < 0 || object.al_source >= static_cast<int32_t>(audio->effect_sources.size()))
    return nullptr;
  return &audio->effect_sources[static_cast<size_t>(object.al_source)];
}

void ReleaseSource(AudioManager* audio, GameObject* object) {
  if (object->al_source < 0) return;
  if (EffectSource* source = HeldSource(audio, *object)) {
    source->in_use = false;
    alSourceStop(source->id);
  }
  object->al_source = -1;
}

// Where in the buffer a sound started `elapsed` seconds ago is now: a looping sound wraps round, a
// one-shot stays within it. An offset past the buffer's end is an OpenAL error, so the last sample is
// as far as it goes.
float PlaybackOffset(ALuint buffer, double elapsed, bool looping) {
  const SoundLength sound = GetSoundLength(buffer);
  if (sound.frames < 1) return 0;
  const double length = sound.Seconds();
  double offset = elapsed;
  if (looping) {
    offset = std::fmod(elapsed, length);
    if (offset < 0) offset += length;
  }
  if (!(offset >= 0)) offset = 0;  // also not a number
  return static_cast<float>(std::min(offset, (sound.frames - 1) / sound.frequency));
}

}  // namespace

void World::UpdateSounds(double) {
  AudioManager* audio = GetAudioManager();
  const float gain_factor = SoundVolumeFactor();

  const math3::Vec3<float> listener_pos(player->pos);
  alListener3f(AL_POSITION, listener_pos.x, listener_pos.y, listener_pos.z);
  alListener3f(AL_VELOCITY, player->vel.x, player->vel.y, player->vel.z);
  alSource3f(audio->music_source, AL_POSITION, listener_pos.x, listener_pos.y, listener_pos.z);
  alSource3f(audio->music_source, AL_VELOCITY, player->vel.x, player->vel.y, player->vel.z);
  const math3::Matrix3<double> r = QuatToMatrix3(player->flight_view.current.orientation);
  // At: minus the third column; up: the second column.
  const float orientation[6] = {static_cast<float>(-r(0, 2)), static_cast<float>(-r(1, 2)),
                                static_cast<float>(-r(2, 2)), static_cast<float>(r(0, 1)),
                                static_cast<float>(r(1, 1)),  static_cast<float>(r(2, 1))};
  alListenerfv(AL_ORIENTATION, orientation);

  std::vector<PGameObject> list;
  list.reserve(objects->objects.size());
  for (const auto& entry : objects->objects)
    if (entry.second) list.push_back(entry.second);
  std::stable_sort(list.begin(), list.end(), [](const PGameObject& a, const PGameObject& b) {
    return a->sound_priority > b->sound_priority;
  });

  const size_t n = audio->effect_sources.size();
  for (size_t i = n; i < list.size(); ++i) ReleaseSource(audio, list[i].get());

  const bool efx = EFXAvailable();
  size_t cursor = 0;
  for (size_t i = 0; i < std::min(n, list.size()); ++i) {
    GameObject* object = list[i].get();
    if (!(object->sound_priority > 0) || !object->alive) {
      ReleaseSource(audio, object);
      continue;
    }
    EffectSource* source = HeldSource(audio, *object);
    if (!source) {
      size_t j = cursor;
      while (j < n && audio->effect_sources[j].in_use) ++j;
      if (j == n) {
        utils::ErrLine("Internal audio bug: no unused AL source to assign");
        continue;
      }
      object->al_source = static_cast<int32_t>(j);
      cursor = j;
      source = &audio->effect_sources[j];
      alSourcei(source->id, AL_BUFFER, static_cast<ALint>(object->al_buffer));
      alSourcef(source->id, AL_SEC_OFFSET,
                PlaybackOffset(object->al_buffer, time - object->playback_start, object->sound_flags & 1));
    }
    const math3::Vec3<float> pos(object->pos);
    alSource3f(source->id, AL_POSITION, pos.x, pos.y, pos.z);
    alSource3f(source->id, AL_VELOCITY, object->vel.x, object->vel.y, object->vel.z);
    alSourcef(source->id, AL_PITCH, object->sound_pitch);
    alSourcef(source->id, AL_GAIN, gain_factor * object->sound_gain);
    alSourcei(source->id, AL_LOOPING, object->sound_flags & 1);
    if (efx)
      alSource3i(source->id, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(object->al_sound_filter_id), 0,
                 AL_FILTER_NULL);
    if (!source->in_use) {
      source->in_use = true;
      alSourcePlay(source->id);
    }
  }
}

/*
 * Owns the OpenAL device, context, sources and reverb, and drives music, capture and analysis once
 * per Update. Open builds everything in dependency order, and the destructor takes it down again.
 * The analyzer listens to the music player's stream unless SetCaptureDevice has switched it to a
 * capture stream. If no device or context can be had, audio_enabled stays false and player_stream
 * null, which the per-frame and pause methods test for.
 */
#include "audio/audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstring>

#include "audio/alcdatastream.h"
#include "audio/efx.h"
#include "audio/mpg123loader.h"
#include "audio/soundbuffers.h"
#include "glhelper/config/globalsmanager.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scriptglobals.h"
#include "scripting/lua/scripthooks.h"
#include "settings/settings.h"
#include "utils/log.h"

CmdOption<std::string> openal_device("", "openal_device", GetCmdOptions());

namespace {

bool audio_enabled = false;
bool no_sound = false;

struct ReverbParameter {
  ALenum parameter;
  float value;
};
// AL_REVERB_GAIN and AL_REVERB_LATE_REVERB_DELAY lie above what EFX accepts; those two calls fail
// and the reverb keeps their defaults.
const ReverbParameter kReverb[] = {
    {AL_REVERB_DENSITY, 0.6f},
    {AL_REVERB_DIFFUSION, 0.5f},
    {AL_REVERB_GAIN, 2.0f},
    {AL_REVERB_GAINHF, 0.9f},
    {AL_REVERB_DECAY_TIME, 4.0f},
    {AL_REVERB_DECAY_HFRATIO, 0.1f},
    {AL_REVERB_REFLECTIONS_GAIN, 0.95f},
    {AL_REVERB_REFLECTIONS_DELAY, 0.01f},
    {AL_REVERB_LATE_REVERB_GAIN, 2.0f},
    {AL_REVERB_LATE_REVERB_DELAY, 0.3f},
};

}  // namespace

bool AudioEnabled() {
  return audio_enabled;
}

void CheckNoSoundSwitch(int argc, char** argv) {
  // Each call decides afresh from its own arguments. The AudioManager constructor reads the flag,
  // so this has to run before the first GetAudioManager.
  no_sound = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--nosound") == 0) no_sound = true;
}

AudioManager* GetAudioManager() {
  static GlobalObjectHolder<AudioManager> holder;
  return holder.Get();
}

AudioManager::AudioManager() {
  if (no_sound) return;
  Open();
}

void AudioManager::Open() {
  VLOG("AudioManager::AudioManager()");
  alGetError();
  const ALCchar* devices = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  if (!devices) VLOG("[null pointer from alcGetString]");
  VLOG("OpenAL devices : { ");
  // OpenAL returns the names one after another, each ended by a zero byte, with an empty name
  // closing the list; the step of strlen + 1 lands on the next name. A null list skips the loop.
  for (const ALCchar* d = devices; d && *d; d += std::strlen(d) + 1) VLOG(" '" << d << "'");
  VLOG("}");
  const ALCchar* default_device = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
  VLOG("OpenAL default device: " << (default_device ? default_device : ""));

  std::string name = openal_device.Get();
  if (name.empty()) {
    VLOG("Opening default device");
    device = alcOpenDevice(nullptr);
  } else {
    VLOG("Opening device '" << name << "'");
    device = alcOpenDevice(name.c_str());
  }
  if (!device) {
    VLOG("Failed to open device");
    return;
  }
  context = alcCreateContext(device, nullptr);
  if (!context) return;
  alcMakeContextCurrent(context);
  if (alGetError() != AL_NO_ERROR) VLOG("Failed to set current context");

  alGetError();
  VLOG("OpenAL: version " << alGetString(AL_VERSION) << " renderer " << alGetString(AL_RENDERER) << " vendor "
                          << alGetString(AL_VENDOR));
  // Needs the current context set above; its result decides whether a reverb is made.
  bool efx = LoadEFX();
  audio_enabled = true;
  InitMPG123();
  // The reverb comes before the sources because CreateSources connects each effect source to
  // reverb_slot.
  if (efx) CreateReverb();
  CreateSources();

  player_stream = new AudioPlayerStream();
  // The music source exists only after CreateSources.
  player_stream->source = music_source;
  analyzer.SetStream(player_stream);
  // Far below OpenAL's default of 343.3, so the same source velocity gives a much stronger Doppler
  // shift.
  alSpeedOfSound(40.0f);
  GetCaptureDevicesList();
}

void AudioManager::CreateReverb() {
  alGetError();
  ALuint effect = 0;
  efx::alGenEffects(1, &effect);
  if (alGetError() != AL_NO_ERROR) return;
  // Stored before the type is set, so the destructor deletes the effect even if the next check
  // returns early.
  reverb_effect = effect;
  efx::alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
  if (alGetError() != AL_NO_ERROR) return;
  VLOG("creating reverb");
  for (const ReverbParameter& p : kReverb) efx::alEffectf(effect, p.parameter, p.value);
  ALuint slot = 0;
  efx::alGenAuxiliaryEffectSlots(1, &slot);
  // A slot takes over the effect's settings at the moment of attaching, so the parameters have to
  // be set before this call.
  efx::alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
  reverb_slot = slot;
}

void AudioManager::CreateSources() {
  effect_sources.resize(kEffectSources);
  alGetError();
  alGenSources(1, &music_source);
  if (ALenum error = alGetError(); error != AL_NO_ERROR)
    utils::ErrLine("OpenAL error " + std::to_string(error) + " making music source");
  for (int i = 0; i < kEffectSources; ++i) {
    ALuint id = 0;
    alGenSources(1, &id);
    if (ALenum error = alGetError(); error != AL_NO_ERROR) {
      utils::ErrLine("OpenAL error " + std::to_string(error) + " making source #" + std::to_string(i));
      // Cuts the list to the sources that were made: a failure at i = 20 leaves entries 0 to 19,
      // so later loops meet no entry without a source.
      effect_sources.resize(i);
      break;
    }
    effect_sources[i].id = id;
    alSourcei(id, AL_LOOPING, 1);
    // If CreateReverb gave up early, reverb_slot is 0, which OpenAL takes as no effect slot.
    if (EFXAvailable())
      alSource3i(id, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(reverb_slot), 0, AL_FILTER_NULL);
  }
}

// Every OpenAL object goes while the context still lives; then the context, then the device.
AudioManager::~AudioManager() {
  utils::ErrLine("AudioManager::~AudioManager()");
  if (context) {
    // The effect sources go before the sound buffers and the effect slot, because OpenAL refuses
    // to delete a buffer or a slot that a source still uses.
    for (const EffectSource& e : effect_sources) alDeleteSources(1, &e.id);
    if (player_stream) player_stream->DeleteBuffers();
    DeleteSoundBuffers();
    if (music_source) alDeleteSources(1, &music_source);
    if (reverb_slot) efx::alDeleteAuxiliaryEffectSlots(1, &reverb_slot);
    if (reverb_effect) efx::alDeleteEffects(1, &reverb_effect);
    // A context must not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
  }
  if (device) alcCloseDevice(device);
  audio_enabled = false;
  // The analyzer lets go of its stream before the manager drops its own references.
  analyzer.SetStream(nullptr);
  capture_stream = nullptr;
  player_stream = nullptr;
}

void AudioManager::GetCaptureDevicesList() {
  // The list starts with the entry that SetCaptureDevice understands as no capture, so real
  // devices begin at index 1.
  capture_device_names.push_back("None");
  const ALCchar* devices = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
  if (!devices) VLOG("[null pointer from alcGetString]");
  VLOG("OpenAL capture devices : { ");
  for (const ALCchar* d = devices; d && *d; d += std::strlen(d) + 1) {
    capture_device_names.push_back(d);
    VLOG(" " << d);
  }
  VLOG("}");
  const ALCchar* default_device = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
  VLOG("OpenAL default capture device: " << (default_device ? default_device : ""));
}

// Switches the analyzer to the named device, or back to the music for an empty name, "None" or a
// device that fails to open. After a failure the stored name is empty, so asking for the same
// device again makes a new attempt.
void AudioManager::SetCaptureDevice(std::string name) {
  if (name == capture_device_name) return;
  VLOG("SetCaptureDevice " << name);
  if (!name.empty() && name != "None") {
    if (!capture_stream) capture_stream = new AudioCaptureStream();
    // Destroys the previous data stream, and with it an open capture device, before the next one
    // is opened.
    capture_stream->data_stream.reset();
    capture_stream->data_stream = NewCaptureDataStream();
    bool opened = capture_stream->data_stream->OpenFile(name);
    // Read after OpenFile, since ALCDataStream reports rate 0 until then.
    capture_stream->sample_rate = capture_stream->data_stream->GetSampleRate();
    capture_stream->channel_count = 1;
    if (opened) {
      capture_device_name = name;
      analyzer.SetStream(capture_stream);
      return;
    }
  }
  capture_device_name.clear();
  // The analyzer moves to the music before the capture stream is dropped.
  analyzer.SetStream(player_stream);
  capture_stream = nullptr;
}

// Both curves are exponentials shifted and scaled to begin at 0: the subtracted constants are e^-5
// and e^-10. Volume 1 gives 0.1 and volume 0.5 about 0.0076; fade 1 gives 1 and fade 0.5 about
// 0.0067. The gain is their product, so full volume at full fade is 0.1.
float AudioManager::MusicGain(float volume, float fade) {
  float loudness =
      static_cast<float>((std::exp(5.0 * (volume - 1.0)) - 0.006737946999085467) * 0.10067836549063043);
  double curve = (std::exp(10.0 * (fade - 1.0)) - 4.5399929762484854e-05) * 1.0000454019910097;
  return static_cast<float>(curve * loudness);
}

void AudioManager::Update(double dt) {
  // Starting from 0, the fade is complete once the dt values add up to 5. It goes on rising while
  // the music is paused.
  if (music_fade < 1)
    music_fade += static_cast<float>(0.2 * dt);
  else
    music_fade = 1;
  // The data test guards against a setting that is not bound. While paused, the player stream is
  // not updated and the gain is left as it was.
  if (pause_music_button.data && pause_music_button.Get() != 0) {
    PauseMusic();
  } else if (player_stream) {
    music_paused = false;
    player_stream->Update(dt);
    alSourcef(music_source, AL_GAIN, MusicGain(sound_music_volume.Get(), music_fade));
  }
  // Capture is drained before the analyzer runs, and the analyzer before the Lua callback.
  // Analysis and callback also run when no audio device was opened.
  if (capture_stream) capture_stream->Drain();
  analyzer.Update();
  CoreLua* lua = GetCoreLua();
  EnsureAudioVisualizerIn(*lua);
  CallOnAudioFrame(*lua, dt);
}

void AudioManager::PauseAll() {
  // The paused flag makes repeated calls harmless; the music source is not touched here.
  if (!audio_enabled || paused) return;
  paused = true;
  for (const EffectSource& e : effect_sources) alSourcePause(e.id);
}

void AudioManager::ResumeAll() {
  // Without the paused test, a second call would restart sounds from their beginning, as
  // alSourcePlay does for a source already playing.
  if (!audio_enabled || !paused) return;
  paused = false;
  for (const EffectSource& e : effect_sources)
    if (e.in_use) alSourcePlay(e.id);
}

void AudioManager::PauseMusic() {
  if (!player_stream) return;
  alSourcePause(music_source);
  music_paused = true;
}

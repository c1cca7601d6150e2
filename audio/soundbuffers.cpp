#include "audio/soundbuffers.h"

#include <AL/al.h>

#include <cmath>
#include <memory>

#include "audio/audio.h"
#include "audio/audiodatastream.h"
#include "audio/wavreader.h"
#include "glhelper/config/globalsmanager.h"
#include "glhelper/config/vfs.h"
#include "utils/log.h"
#include "utils/paths.h"

namespace {

constexpr int kEffectRate = 44100;
constexpr int kOggChunk = 8192;
// The store while it exists, for the manager's shut-down (the holder hides it first).
BuffersStore* live_store = nullptr;

const ALenum kWavFormats[] = {AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_STEREO8, AL_FORMAT_STEREO16};

void Fill(unsigned buffer, const std::vector<int16_t>& samples) {
  alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2),
               kEffectRate);
}

}  // namespace

ALBuffer::ALBuffer() {
  if (!AudioEnabled()) return;
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) {
    VLOG("Failed to create AL buffer");
    return;
  }
  name = id;
}

ALBuffer::~ALBuffer() {
  if (name) alDeleteBuffers(1, &name);
}

BuffersStore::BuffersStore() {
  live_store = this;
}

BuffersStore::~BuffersStore() {
  DeleteBuffers();
  live_store = nullptr;
}

void BuffersStore::DeleteBuffers() {
  for (auto& entry : buffers) {
    if (entry.second) alDeleteBuffers(1, &entry.second);
    entry.second = 0;
  }
}

BuffersStore* GetBuffersStore() {
  static GlobalObjectHolder<BuffersStore> holder;
  return holder.Get();
}

void DeleteSoundBuffers() {
  if (live_store) live_store->DeleteBuffers();
}

SoundLength GetSoundLength(unsigned buffer) {
  SoundLength length;
  if (buffer == 0 || !alIsBuffer(buffer)) return length;
  ALint size = 0, channels = 0, bits = 0, frequency = 0;
  alGetBufferi(buffer, AL_SIZE, &size);
  alGetBufferi(buffer, AL_CHANNELS, &channels);
  alGetBufferi(buffer, AL_BITS, &bits);
  alGetBufferi(buffer, AL_FREQUENCY, &frequency);
  if (channels <= 0 || bits < 8 || frequency <= 0) return length;
  length.frames = static_cast<double>(size / (channels * (bits / 8)));
  length.frequency = frequency;
  return length;
}

unsigned GetSoundBuffer(std::string name) {
  BuffersStore* store = GetBuffersStore();
  auto found = store->buffers.find(name);
  if (found != store->buffers.end()) return found->second;
  ALuint buffer = 0;
  if (AudioEnabled()) alGenBuffers(1, &buffer);
  store->buffers[name] = buffer;
  LoadToOpenALBuffer(GetVFS()->Translate(name).c_str(), buffer);
  return buffer;
}

unsigned GetClickSoundBuffer() {
  static ALBuffer click;
  static const bool loaded =
      click.name && LoadWavToOpenALBuffer(GetVFS()->Translate("$$data/click1.wav").c_str(), click.name);
  (void)loaded;
  return click.name;
}

unsigned GetBlipSoundBuffer() {
  static ALBuffer blip;
  static const bool filled = blip.name && (Fill(blip.name, BlipSamples()), true);
  (void)filled;
  return blip.name;
}

unsigned GetEngineSoundBuffer() {
  static ALBuffer engine;
  static const bool filled = engine.name && (Fill(engine.name, EngineSamples()), true);
  (void)filled;
  return engine.name;
}

bool LoadToOpenALBuffer(const char* path, unsigned buffer) {
  if (GetExtensionLower(path) == "wav") return LoadWavToOpenALBuffer(path, buffer);
  if (!AudioEnabled() || buffer == 0) return false;
  VLOG("Loading OGG file at once: " << path);
  std::unique_ptr<AudioDataStream> stream = OpenAudioDataStream(path);
  if (!stream) return false;
  std::vector<char> data;
  size_t total = 0;
  for (;;) {
    data.resize(total + kOggChunk);
    int got = stream->Read(kOggChunk, data.data() + total);
    if (got <= 0) break;
    total += static_cast<size_t>(got);
  }
  alBufferData(buffer, stream->GetALFormat(), data.data(), static_cast<ALsizei>(total),
               stream->GetSampleRate());
  return true;
}

bool LoadWavToOpenALBuffer(const char* path, unsigned buffer) {
  if (!AudioEnabled() || buffer == 0) return false;
  VLOG("loading wav file " << path);
  WavSound sound;
  std::string error = ReadWavFile(path, sound);
  if (!error.empty()) {
    utils::ErrLine("error loading '" + std::string(path) + "': " + error);
    return false;
  }
  VLOG("fmt:" << sound.format_index << " size:" << sound.data.size());
  alGetError();
  alBufferData(buffer, kWavFormats[sound.format_index], sound.data.data(),
               static_cast<ALsizei>(sound.data.size()), sound.sample_rate);
  ALenum code = alGetError();
  VLOG("al error= " << code);
  // A buffer OpenAL refused is no loaded sound.
  if (code != AL_NO_ERROR) {
    utils::ErrLine("error loading '" + std::string(path) + "': OpenAL error " + std::to_string(code));
    return false;
  }
  return true;
}

std::vector<int16_t> BlipSamples() {
  std::vector<int16_t> samples(480);
  for (int i = 0; i < 480; ++i) {
    double t = i / 480.0;
    samples[i] = static_cast<int16_t>(t * t * std::sin(i * M_PI / 16) * 32766);
  }
  return samples;
}

std::vector<int16_t> EngineSamples() {
  std::vector<int16_t> samples(kEffectRate);
  double phase = 0;
  for (int i = 0; i < kEffectRate; ++i) {
    phase += 0.035 - 0.015 * std::cos(static_cast<float>(i) * 2 * M_PI / 1470);
    samples[i] = static_cast<int16_t>(2000 * std::sin(2 * M_PI * phase));
  }
  return samples;
}

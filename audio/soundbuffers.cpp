/*
 * Gets sounds from files or formulas into OpenAL buffers and pairs each with its length in
 * seconds. A request by name goes through FileSound, which caches what the WAV or OGG loader gave,
 * failures included, while the built-in sounds sit in function statics made on first request.
 * Lengths come from the decoded data, not from OpenAL, so they are known with audio off too.
 * DeleteSoundBuffers leaves cached entries in place with buffer 0, so later requests for those
 * names get 0 and no reload.
 */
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
#include "utils/pi.h"

namespace {

constexpr int kEffectRate = 44100;
constexpr int kOggChunk = 8192;
// The store while it exists, for the manager's shut-down (the holder hides it first).
BuffersStore* live_store = nullptr;

const ALenum kWavFormats[] = {AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_STEREO8, AL_FORMAT_STEREO16};

// Indexed by format_index like kWavFormats, so both must keep one order: index 3, stereo 16-bit,
// is 2 channels of 2 bytes, 4.
const int kWavFrameBytes[] = {1, 2, 2, 4};

// A synthesised sound of samples into buffer, if any.
EffectSound Fill(unsigned buffer, const std::vector<int16_t>& samples) {
  if (buffer)
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2),
                 kEffectRate);
  return {buffer, static_cast<double>(samples.size()) / kEffectRate};
}

// What loading an effect file gave: whether its samples reached the buffer, and their length, known
// from the file whether or not there is a buffer (0 when it could not be read).
struct Loaded {
  bool ok = false;
  double seconds = 0;
};

// Reads a WAV file whole and, given a buffer, fills it.
Loaded LoadWav(const char* path, unsigned buffer) {
  VLOG_AS("LoadWavToOpenALBuffer", "loading wav file " << path);
  WavSound sound;
  std::string error = ReadWavFile(path, sound);
  if (!error.empty()) {
    utils::ErrLine("error loading '" + std::string(path) + "': " + error);
    return {};
  }
  VLOG_AS("LoadWavToOpenALBuffer", "fmt:" << sound.format_index << " size:" << sound.data.size());
  Loaded loaded;
  // A rate of 0 passes the header check, so it is caught here before the division. Mono 16-bit
  // data of 88200 bytes at 44100 Hz is 44100 frames, 1 second.
  if (sound.sample_rate > 0)
    loaded.seconds =
        static_cast<double>(sound.data.size() / kWavFrameBytes[sound.format_index]) / sound.sample_rate;
  if (buffer == 0) return loaded;
  // Clears an error left by earlier calls, so the check below sees only what alBufferData raised.
  alGetError();
  alBufferData(buffer, kWavFormats[sound.format_index], sound.data.data(),
               static_cast<ALsizei>(sound.data.size()), sound.sample_rate);
  ALenum code = alGetError();
  VLOG_AS("LoadWavToOpenALBuffer", "al error= " << code);
  // A buffer OpenAL refused is no loaded sound.
  if (code != AL_NO_ERROR) {
    utils::ErrLine("error loading '" + std::string(path) + "': OpenAL error " + std::to_string(code));
    return loaded;
  }
  loaded.ok = true;
  return loaded;
}

// Decodes an OGG file whole and, given a buffer, fills it.
Loaded LoadOgg(const char* path, unsigned buffer) {
  VLOG_AS("LoadToOpenALBuffer", "Loading OGG file at once: " << path);
  std::unique_ptr<AudioDataStream> stream = OpenAudioDataStream(path);
  if (!stream) return {};
  std::vector<char> data;
  size_t total = 0;
  for (;;) {
    // Makes room for a full chunk before each read; total counts only the bytes delivered, so data
    // ends up longer than the sound and its size must not be used as the length.
    data.resize(total + kOggChunk);
    int got = stream->Read(kOggChunk, data.data() + total);
    if (got <= 0) break;
    total += static_cast<size_t>(got);
  }
  const int channels = stream->GetALFormat() == AL_FORMAT_STEREO16 ? 2 : 1;
  Loaded loaded;
  if (stream->GetSampleRate() > 0)
    loaded.seconds = static_cast<double>(total / (2 * channels)) / stream->GetSampleRate();
  if (buffer == 0) return loaded;
  alBufferData(buffer, stream->GetALFormat(), data.data(), static_cast<ALsizei>(total),
               stream->GetSampleRate());
  loaded.ok = true;
  return loaded;
}

Loaded Load(const char* path, unsigned buffer) {
  return GetExtensionLower(path) == "wav" ? LoadWav(path, buffer) : LoadOgg(path, buffer);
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
  for (auto& entry : sounds) {
    if (entry.second.buffer) alDeleteBuffers(1, &entry.second.buffer);
    // Zero marks the buffer as gone, so the destructor running after the manager's shut-down does
    // not delete it twice.
    entry.second.buffer = 0;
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
  // Fewer than 8 bits would make bits / 8 zero and the division below fail. 1764 bytes of 16-bit
  // stereo give 1764 / 4 = 441 frames.
  if (channels <= 0 || bits < 8 || frequency <= 0) return length;
  length.frames = static_cast<double>(size / (channels * (bits / 8)));
  length.frequency = frequency;
  return length;
}

namespace {

// The reference stays valid as the cache grows, since std::map does not move its entries. The key
// is the untranslated name, so two spellings of one file get a buffer each.
const EffectSound& FileSound(const std::string& name) {
  BuffersStore* store = GetBuffersStore();
  auto found = store->sounds.find(name);
  if (found != store->sounds.end()) return found->second;
  EffectSound sound;
  if (AudioEnabled()) alGenBuffers(1, &sound.buffer);
  // Also without a buffer: an effect lasts as long with and without a device.
  sound.seconds = Load(GetVFS()->Translate(name).c_str(), sound.buffer).seconds;
  return store->sounds[name] = sound;
}

const EffectSound& Click() {
  // Must come before sound, whose initialiser fills this buffer.
  static ALBuffer click;
  static const EffectSound sound{
      click.name, LoadWav(GetVFS()->Translate("$$data/click1.wav").c_str(), click.name).seconds};
  return sound;
}

const EffectSound& Blip() {
  static ALBuffer blip;
  static const EffectSound sound = Fill(blip.name, BlipSamples());
  return sound;
}

}  // namespace

unsigned GetSoundBuffer(const std::string& name) {
  return FileSound(name).buffer;
}

unsigned GetClickSoundBuffer() {
  return Click().buffer;
}

unsigned GetBlipSoundBuffer() {
  return Blip().buffer;
}

unsigned GetEngineSoundBuffer() {
  static ALBuffer engine;
  static const unsigned buffer = Fill(engine.name, EngineSamples()).buffer;
  return buffer;
}

double GetSoundSeconds(const std::string& name) {
  return FileSound(name).seconds;
}

double ReadSoundSeconds(const std::string& name) {
  // Buffer 0 makes the loaders return once the length is known, before they fill anything.
  return Load(GetVFS()->Translate(name).c_str(), 0).seconds;
}

double GetClickSoundSeconds() {
  return Click().seconds;
}

double GetBlipSoundSeconds() {
  return Blip().seconds;
}

bool LoadToOpenALBuffer(const char* path, unsigned buffer) {
  if (!AudioEnabled() || buffer == 0) return false;
  return Load(path, buffer).ok;
}

bool LoadWavToOpenALBuffer(const char* path, unsigned buffer) {
  if (!AudioEnabled() || buffer == 0) return false;
  return LoadWav(path, buffer).ok;
}

std::vector<int16_t> BlipSamples() {
  std::vector<int16_t> samples(480);
  for (int i = 0; i < 480; ++i) {
    double t = i / 480.0;
    // The sine repeats every 32 samples, about 1378 Hz, for 15 cycles in some 11 ms, while t * t
    // swells it from silence: at i = 456, t is 0.95 and the sample 29571.
    samples[i] = static_cast<int16_t>(t * t * std::sin(i * kPi / 16) * 32766);
  }
  return samples;
}

std::vector<int16_t> EngineSamples() {
  std::vector<int16_t> samples(kEffectRate);
  double phase = 0;
  for (int i = 0; i < kEffectRate; ++i) {
    // Phase counts cycles and is summed, so the pitch glides without jumps in the wave. Each step
    // lies between 0.02 and 0.05 cycles, 882 to 2205 Hz, and swings once per 1470 samples, 30
    // times in the one second made.
    phase += 0.035 - 0.015 * std::cos(static_cast<float>(i) * 2 * kPi / 1470);
    samples[i] = static_cast<int16_t>(2000 * std::sin(2 * kPi * phase));
  }
  return samples;
}

// The sound pass: effect sources handed to the loudest objects, the listener on the player, gains,
// the reverb send and where a sound resumes in its buffer.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/efx.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "world/world.h"

namespace {

constexpr size_t kSources = AudioManager::kEffectSources;

class WorldSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    audio = GetAudioManager();
    ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
    ASSERT_EQ(audio->effect_sources.size(), kSources);
    for (EffectSource& e : audio->effect_sources) {
      alSourceStop(e.id);
      alSourcei(e.id, AL_BUFFER, 0);
      e.in_use = false;
    }
    std::vector<int16_t> samples(22050, 0);
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), 22050);
    alGetError();
  }
  void TearDown() override {
    w.objects->objects.clear();  // frees their sources
    sound_sound_volume.ResetToDefault();
    for (EffectSource& e : audio->effect_sources) {
      alSourceStop(e.id);
      alSourcei(e.id, AL_BUFFER, 0);
      e.in_use = false;
    }
    alDeleteBuffers(1, &buffer);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
  }

  // Stored straight under the id, so no script hook runs; a looping second of silence.
  GameObject* Add(int32_t id, float priority) {
    PGameObject o = new GameObject();
    o->id = id;
    o->al_buffer = buffer;
    o->sound_flags = 1;
    o->sound_priority = priority;
    w.objects->objects[id] = o;
    return o.get();
  }
  // Ids of the objects that hold a source, with the source index of each.
  std::vector<std::pair<int32_t, int32_t>> Holders() const {
    std::vector<std::pair<int32_t, int32_t>> held;
    for (const auto& entry : w.objects->objects)
      if (entry.second->al_source >= 0) held.emplace_back(entry.first, entry.second->al_source);
    return held;
  }
  ALint State(int32_t source) const {
    ALint state = 0;
    alGetSourcei(audio->effect_sources[static_cast<size_t>(source)].id, AL_SOURCE_STATE, &state);
    return state;
  }
  AudioManager* audio = nullptr;
  // One second at 22050 Hz, mono.
  ALuint buffer = 0;
  World w;
};

TEST_F(WorldSounds, EqualPrioritiesGoToTheLowestIdsInRisingSourceOrder) {
  for (int32_t id = 1; id <= 40; ++id) Add(id, 1.0f);
  w.UpdateSounds(0.014285);
  std::vector<std::pair<int32_t, int32_t>> expected;
  for (int32_t id = 1; id <= 31; ++id) expected.emplace_back(id, id - 1);
  EXPECT_EQ(Holders(), expected);
  for (size_t i = 0; i < kSources; ++i) {
    EXPECT_TRUE(audio->effect_sources[i].in_use) << i;
    EXPECT_EQ(State(static_cast<int32_t>(i)), AL_PLAYING) << i;
  }
  // Nothing changed: every object keeps its source.
  w.UpdateSounds(0.014285);
  EXPECT_EQ(Holders(), expected);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(WorldSounds, SourcesFollowThePriorities) {
  for (int32_t id = 1; id <= 40; ++id) Add(id, 1.0f);
  w.UpdateSounds(0.014285);

  // Object 5 falls silent and sorts last; object 7 dies but keeps its place. Only object 32 moves
  // up into the first 31, and takes the lowest free source.
  w.objects->objects[5]->sound_priority = 0;
  w.objects->objects[7]->alive = false;
  w.UpdateSounds(0.014285);
  EXPECT_EQ(w.objects->objects[5]->al_source, -1);
  EXPECT_EQ(w.objects->objects[7]->al_source, -1);
  EXPECT_EQ(w.objects->objects[32]->al_source, 4);
  EXPECT_EQ(w.objects->objects[33]->al_source, -1);
  EXPECT_FALSE(audio->effect_sources[6].in_use);
  EXPECT_EQ(State(6), AL_STOPPED);

  // A louder object with a high id pushes the last of the equal ones out.
  w.objects->objects[40]->sound_priority = 2;
  w.UpdateSounds(0.014285);
  EXPECT_EQ(w.objects->objects[32]->al_source, -1);
  EXPECT_EQ(w.objects->objects[40]->al_source, 4);
  EXPECT_EQ(State(4), AL_PLAYING);
  EXPECT_EQ(Holders().size(), kSources - 1);
}

TEST_F(WorldSounds, ReleasedSourceStops) {
  GameObject* o = Add(1, 1.0f);
  w.UpdateSounds(0.014285);
  ASSERT_EQ(o->al_source, 0);
  EXPECT_EQ(State(0), AL_PLAYING);
  o->sound_priority = -1;
  w.UpdateSounds(0.014285);
  EXPECT_EQ(o->al_source, -1);
  EXPECT_FALSE(audio->effect_sources[0].in_use);
  EXPECT_EQ(State(0), AL_STOPPED);
}

TEST_F(WorldSounds, ListenerAndMusicSourceSitOnThePlayer) {
  w.player->pos = {1, 2, 3};
  w.player->vel = {4, 5, 6};
  // A quarter turn about y: the view's -z axis turns to -x.
  const double h = std::sqrt(0.5);
  w.player->flight_view.current.orientation = {h, 0, h, 0};
  w.UpdateSounds(0.014285);

  float x, y, z;
  alGetListener3f(AL_POSITION, &x, &y, &z);
  EXPECT_EQ(math3::Vec3<float>(x, y, z), math3::Vec3<float>(1, 2, 3));
  alGetListener3f(AL_VELOCITY, &x, &y, &z);
  EXPECT_EQ(math3::Vec3<float>(x, y, z), math3::Vec3<float>(4, 5, 6));
  alGetSource3f(audio->music_source, AL_POSITION, &x, &y, &z);
  EXPECT_EQ(math3::Vec3<float>(x, y, z), math3::Vec3<float>(1, 2, 3));
  alGetSource3f(audio->music_source, AL_VELOCITY, &x, &y, &z);
  EXPECT_EQ(math3::Vec3<float>(x, y, z), math3::Vec3<float>(4, 5, 6));
  float o[6];
  alGetListenerfv(AL_ORIENTATION, o);
  const float expected[6] = {-1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(o[i], expected[i], 1e-6) << i;
}

TEST_F(WorldSounds, SourceTakesTheObjectsMotionPitchGainAndLooping) {
  struct Case {
    float volume;
    float gain;
  } cases[] = {{0, 0}, {0.5f, 0.5f * 0.30343f}, {1, 4 * 0.5f}};
  GameObject* o = Add(1, 1.0f);
  o->pos = {7, 8, 9};
  o->vel = {-1, -2, -3};
  o->sound_pitch = 1.5f;
  o->sound_gain = 0.5f;
  o->sound_flags = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    sound_sound_volume.Set(c.volume);
    w.UpdateSounds(0.014285);
    const ALuint id = audio->effect_sources[0].id;
    float gain, pitch, x, y, z;
    alGetSourcef(id, AL_GAIN, &gain);
    EXPECT_NEAR(gain, c.gain, 1e-4);
    alGetSourcef(id, AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 1.5f);
    alGetSource3f(id, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(math3::Vec3<float>(x, y, z), math3::Vec3<float>(7, 8, 9));
    alGetSource3f(id, AL_VELOCITY, &x, &y, &z);
    EXPECT_EQ(math3::Vec3<float>(x, y, z), math3::Vec3<float>(-1, -2, -3));
    ALint looping = 0;
    alGetSourcei(id, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);
  }
  o->sound_flags = 2;
  w.UpdateSounds(0.014285);
  ALint looping = 1;
  alGetSourcei(audio->effect_sources[0].id, AL_LOOPING, &looping);
  EXPECT_EQ(looping, AL_FALSE);
}

TEST_F(WorldSounds, NoVolumeValueIsSilence) {
  GameObject* o = Add(1, 1.0f);
  o->sound_gain = 1;
  StrongPtr<gu::DataAbstract, true> value = sound_sound_volume.data;
  sound_sound_volume.data = nullptr;
  w.UpdateSounds(0.014285);
  sound_sound_volume.data = value;
  float gain = 1;
  alGetSourcef(audio->effect_sources[0].id, AL_GAIN, &gain);
  EXPECT_EQ(gain, 0);
}

// The send names the object's slot: the reverb's is accepted, one that does not exist is refused.
TEST_F(WorldSounds, ReverbSendGoesToTheObjectsSlot) {
  ASSERT_TRUE(EFXAvailable());
  ASSERT_NE(audio->reverb_slot, 0u);
  GameObject* o = Add(1, 1.0f);
  EXPECT_EQ(o->al_sound_filter_id, audio->reverb_slot);
  w.UpdateSounds(0.014285);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  o->al_sound_filter_id = audio->reverb_slot + 1000;
  w.UpdateSounds(0.014285);
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

TEST_F(WorldSounds, NoFreeSourceIsReported) {
  for (EffectSource& e : audio->effect_sources) e.in_use = true;
  GameObject* o = Add(1, 1.0f);
  testsupport::CaptureStreams cap;
  w.UpdateSounds(0.014285);
  EXPECT_EQ(cap.Err(), "Internal audio bug: no unused AL source to assign\n");
  EXPECT_EQ(o->al_source, -1);
  for (EffectSource& e : audio->effect_sources) e.in_use = false;
}

// Scripts can write any number into al_source; one that indexes no source counts as none.
TEST_F(WorldSounds, SourceIndexFromAScriptOutOfRangeGetsARealSource) {
  GameObject* loud = Add(1, 2.0f);
  GameObject* quiet = Add(2, 1.0f);
  loud->al_source = 1000;
  quiet->al_source = -5;
  w.UpdateSounds(0.014285);
  EXPECT_EQ(loud->al_source, 0);
  EXPECT_EQ(quiet->al_source, 1);
  loud->al_source = 1000;
  loud->sound_priority = 0;
  w.UpdateSounds(0.014285);
  EXPECT_EQ(loud->al_source, -1);
}

// A sound that gets a source late starts where it would be now: a looping one wraps round its
// buffer, a one-shot stays inside it. An offset past the end would be refused or ignored.
TEST_F(WorldSounds, LateSoundResumesInsideItsBuffer) {
  struct Case {
    bool looping;
    double elapsed;
    float min_offset;
    float max_offset;
  } cases[] = {
      {true, 2.3, 0.29f, 0.4f},  {true, -0.7, 0.29f, 0.4f}, {true, 3.0, 0.0f, 0.1f},
      {false, 0.4, 0.39f, 0.5f}, {false, -2.0, 0.0f, 0.1f},
  };
  w.time = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.looping) + " " + std::to_string(c.elapsed));
    GameObject* o = Add(1, 1.0f);
    o->sound_flags = c.looping ? 1 : 0;
    o->playback_start = w.time - c.elapsed;
    w.UpdateSounds(0.014285);
    ASSERT_EQ(o->al_source, 0);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    float offset = -1;
    alGetSourcef(audio->effect_sources[0].id, AL_SEC_OFFSET, &offset);
    EXPECT_GE(offset, c.min_offset);
    EXPECT_LE(offset, c.max_offset);
    w.objects->objects.clear();
  }
}

TEST_F(WorldSounds, OneShotPastItsEndPlaysNoMore) {
  GameObject* o = Add(1, 1.0f);
  o->sound_flags = 0;
  w.time = 100;
  o->playback_start = 95;
  w.UpdateSounds(0.014285);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  float offset = 0;
  alGetSourcef(audio->effect_sources[0].id, AL_SEC_OFFSET, &offset);
  // At its last sample, or already stopped there; not from the start.
  EXPECT_TRUE(State(0) == AL_STOPPED || offset > 0.9f) << offset;
}

}  // namespace

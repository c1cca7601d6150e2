// Sound objects: their priority in the sound pass, and the end of their life.
#include "world/soundobject.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "audio/audio.h"
#include "tests/scripting/lua_fixture.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace soundobject_test {

// Seconds per step, a little under 1/70: seventy steps make 0.99995 s, so a full second is reached
// only in step 71.
constexpr double kStep = 0.014285;

// Gives each test a world of its own, which is passed to Update by hand, so objects can be stepped
// without being added to it.
class SoundObjectTest : public luatest::LuaTest {
 protected:
  World w;
};

TEST_F(SoundObjectTest, StartsAtTheWorldsTimeWithItsBufferAndMotion) {
  // The constructor gets no world as an argument and reads its start time from GetWorld(). That
  // time is set back at the end so that it does not reach other tests.
  GetWorld()->time = 12.5;
  StrongPtr<SoundObject> s = new SoundObject({1, 2, 3}, 77, {0, 0, 4}, 2.0);
  EXPECT_EQ(s->al_buffer, 77u);
  // Until a length is set the sound cannot play out, and only the lifetime ends it.
  EXPECT_EQ(s->sound_length, std::numeric_limits<double>::infinity());
  EXPECT_EQ(s->lifetime, 2.0);
  EXPECT_EQ(s->pos, math3::Vec3<double>(1, 2, 3));
  EXPECT_EQ(s->old_pos, s->pos);
  EXPECT_EQ(s->vel, math3::Vec3<float>(0, 0, 4));
  EXPECT_EQ(s->playback_start, 12.5);
  EXPECT_EQ(s->sound_gain, 1.0f);
  EXPECT_EQ(s->sound_pitch, 1.0f);
  EXPECT_EQ(s->sound_flags, 0);
  EXPECT_TRUE(s->IsEffectObject());
  EXPECT_EQ(s->GetHUDCategory(), 4);
  GetWorld()->time = 0;
}

TEST_F(SoundObjectTest, AnEffectSoundJoinsTheWorldWithItsGainAndPitch) {
  // The numbers differ from one another, so a length, lifetime, gain or pitch stored in the wrong
  // field would show.
  AddEffectSound(&w, {1, 2, 3}, 77, 0.5, {0, 0, 4}, 2.0, 0.25f, 1.5f);
  // The world can hold objects of other classes, so the sounds are picked out by type.
  std::vector<SoundObject*> sounds;
  for (const auto& entry : w.objects->objects)
    if (auto* s = dynamic_cast<SoundObject*>(entry.second.get())) sounds.push_back(s);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]->al_buffer, 77u);
  EXPECT_EQ(sounds[0]->sound_length, 0.5);
  EXPECT_EQ(sounds[0]->pos, math3::Vec3<double>(1, 2, 3));
  EXPECT_EQ(sounds[0]->vel, math3::Vec3<float>(0, 0, 4));
  EXPECT_EQ(sounds[0]->lifetime, 2.0);
  EXPECT_EQ(sounds[0]->sound_gain, 0.25f);
  EXPECT_EQ(sounds[0]->sound_pitch, 1.5f);
}

// The expected numbers follow 5 * gain / distance²: 5 / 100 = 0.05 at distance 10, and 2.5 / 4 =
// 0.625 at distance 2 with half the gain.
TEST_F(SoundObjectTest, PriorityFallsWithTheSquaredDistanceToThePlayer) {
  struct Case {
    double distance;
    float gain;
    float priority;
  } cases[] = {{10, 1, 0.05f}, {1, 1, 5}, {2, 0.5f, 0.625f}};
  w.player->pos = {5, 5, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    StrongPtr<SoundObject> s = new SoundObject({5, 5, static_cast<float>(5 + c.distance)}, 0, {}, 1.0);
    s->sound_gain = c.gain;
    s->Update(&w, kStep);
    EXPECT_TRUE(s->alive);
    EXPECT_FLOAT_EQ(s->sound_priority, c.priority);
    EXPECT_DOUBLE_EQ(s->lifetime, 1.0 - kStep);
  }
}

TEST_F(SoundObjectTest, DiesWhenItsTimeRunsOut) {
  // Two steps leave half a step of life, and the third takes it below zero. A dead sound has
  // priority -1, lower than that of a sound still playing.
  StrongPtr<SoundObject> s = new SoundObject({0, 0, 10}, 0, {}, 2.5 * kStep);
  s->Update(&w, kStep);
  s->Update(&w, kStep);
  EXPECT_TRUE(s->alive);
  s->Update(&w, kStep);
  EXPECT_FALSE(s->alive);
  EXPECT_EQ(s->sound_priority, -1);
}

struct PlayOutCase {
  const char* name;
  bool buffer;     // an OpenAL buffer, as a device gives, or none
  double seconds;  // the length of the sound's data
  float pitch;
  bool looping;
  bool source;
  // The number of the Update call in which the object is expected to die, counted from 1.
  int last_step;
};

// Adds a real OpenAL buffer to the fixture, so that cases with and without one run through the
// same loop. It needs an audio device and fails at once in SetUp if there is none.
class SoundPlayOut : public SoundObjectTest, public ::testing::WithParamInterface<PlayOutCase> {
 protected:
  void SetUp() override {
    SoundObjectTest::SetUp();
    GetAudioManager();
    ASSERT_TRUE(AudioEnabled()) << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
    // One second of silence: 22050 samples at 22050 Hz. The size passed below is in bytes, two for
    // each 16-bit sample.
    const std::vector<int16_t> samples(22050, 0);
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), 22050);
  }
  void TearDown() override {
    alDeleteBuffers(1, &buffer);
    SoundObjectTest::TearDown();
  }
  ALuint buffer = 0;
};

// The object ends in the first step at which its sound has played out since playback_start at its
// pitch, counted in world time, with or without a source or a buffer; what the device's source does
// plays no part (it is stopped from the start here). Otherwise its lifetime of 3 s runs out in step 211.
TEST_P(SoundPlayOut, EndsInTheStepItsBufferHasPlayedOut) {
  const PlayOutCase& c = GetParam();
  // A reference to the manager's own record, so the check at the end sees the change made when the
  // object is destroyed.
  EffectSource& record = GetAudioManager()->effect_sources[3];
  alSourcePlay(record.id);
  alSourceStop(record.id);
  StrongPtr<SoundObject> s = new SoundObject({0, 0, 10}, c.buffer ? buffer : 0, {}, 3.0);
  s->sound_length = c.seconds;
  s->playback_start = 0;
  s->sound_pitch = c.pitch;
  s->sound_flags = c.looping ? 1 : 0;
  if (c.source) {
    // Ties the object to record 3 by hand, from both sides: the record is marked as taken and the
    // object holds its index.
    record.in_use = true;
    s->al_source = 3;
  }
  int step = 0;
  // The limit turns an object that never dies into a failed comparison instead of an endless loop.
  while (s->alive && step < 1000) {
    ++step;
    // The time is computed from the step number, not summed up, so rounding errors do not pile up
    // near the expected step. It is set before Update, which compares it with playback_start.
    w.time = step * kStep;
    s->Update(&w, kStep);
  }
  EXPECT_EQ(step, c.last_step);
  EXPECT_EQ(s->sound_priority, -1);
  s = nullptr;  // frees the record
  EXPECT_FALSE(record.in_use);
}

// The last step is the first one whose time reaches length / pitch. Double pitch needs 0.5 s: 35
// steps give 0.499975, so it is 36. Half the pitch needs 2 s: 140 steps give 1.9999, so it is 141.
// No data ends in step 1. Looping sounds and a pitch of 0 never play out and last until the
// lifetime ends in step 211.
INSTANTIATE_TEST_SUITE_P(Sounds, SoundPlayOut,
                         ::testing::Values(PlayOutCase{"OneSecond", true, 1, 1, false, true, 71},
                                           PlayOutCase{"TwiceThePitch", true, 1, 2, false, true, 36},
                                           PlayOutCase{"HalfThePitch", true, 1, 0.5f, false, true, 141},
                                           PlayOutCase{"NoData", false, 0, 1, false, true, 1},
                                           PlayOutCase{"NoDataNoSource", false, 0, 1, false, false, 1},
                                           PlayOutCase{"Looping", true, 1, 1, true, true, 211},
                                           PlayOutCase{"ZeroPitch", true, 1, 0, false, true, 211},
                                           PlayOutCase{"NoSource", true, 1, 1, false, false, 71},
                                           PlayOutCase{"NoDevice", false, 1, 1, false, false, 71},
                                           PlayOutCase{"NoDeviceHalfThePitch", false, 1, 0.5f, false, false,
                                                       141}),
                         luatest::CaseName());

TEST_F(SoundObjectTest, MadeByClassNameItEndsInItsFirstStepUnlessGivenALifetime) {
  PGameObject o = GlobGameObjectFactory()->New("SoundObject");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->GetClassName(), "SoundObject");
  EXPECT_EQ(static_cast<SoundObject*>(o.get())->lifetime, 0);
  // A lifetime of 0 falls below zero in the very first step.
  o->Update(&w, kStep);
  EXPECT_FALSE(o->alive);
  PGameObject given = GlobGameObjectFactory()->New("SoundObject");
  static_cast<SoundObject*>(given.get())->lifetime = 1;
  // Half a second has passed by the world's clock, yet the object lives on, because it was given a
  // lifetime and no sound length.
  w.time = 0.5;
  given->Update(&w, kStep);
  EXPECT_TRUE(given->alive);
  w.time = 0;
}

}  // namespace soundobject_test

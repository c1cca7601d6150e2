// Sound objects: their priority in the sound pass, and the end of their life.
#include "world/soundobject.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "tests/scripting/lua_fixture.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace soundobject_test {

constexpr double kStep = 0.014285;

class SoundObjectTest : public luatest::LuaTest {
 protected:
  World w;
};

TEST_F(SoundObjectTest, StartsAtTheWorldsTimeWithItsBufferAndMotion) {
  GetWorld()->time = 12.5;
  StrongPtr<SoundObject> s = new SoundObject({1, 2, 3}, 77, {0, 0, 4}, 2.0);
  EXPECT_EQ(s->al_buffer, 77u);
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
  StrongPtr<SoundObject> s = new SoundObject({0, 0, 10}, 0, {}, 2.5 * kStep);
  s->Update(&w, kStep);
  s->Update(&w, kStep);
  EXPECT_TRUE(s->alive);
  s->Update(&w, kStep);
  EXPECT_FALSE(s->alive);
  EXPECT_EQ(s->sound_priority, -1);
}

TEST_F(SoundObjectTest, DiesWhenItsSourceHasPlayedOut) {
  AudioManager* audio = GetAudioManager();
  EffectSource& record = audio->effect_sources[3];
  record.in_use = true;
  StrongPtr<SoundObject> s = new SoundObject({0, 0, 10}, 0, {}, 60.0);
  s->al_source = 3;
  alSourceRewind(record.id);  // initial: not played out yet
  s->Update(&w, kStep);
  EXPECT_TRUE(s->alive);
  // A source with nothing queued plays out at once.
  alSourcePlay(record.id);
  alSourceStop(record.id);
  s->Update(&w, kStep);
  EXPECT_FALSE(s->alive);
  EXPECT_EQ(s->sound_priority, -1);
  s = nullptr;  // frees the record
  EXPECT_FALSE(record.in_use);
}

TEST_F(SoundObjectTest, MadeByClassNameItEndsInItsFirstStepUnlessGivenALifetime) {
  PGameObject o = GlobGameObjectFactory()->New("SoundObject");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->GetClassName(), "SoundObject");
  EXPECT_EQ(static_cast<SoundObject*>(o.get())->lifetime, 0);
  o->Update(&w, kStep);
  EXPECT_FALSE(o->alive);
}

}  // namespace soundobject_test

// The base game objects: defaults, the default answers of the virtual operations, the draw pose.
#include "world/gameobject.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "tests/world/test_view.h"
#include "world/collisiondetector.h"

namespace {

TEST(GameObject, StartsWithItsDefaults) {
  PGameObject o = new GameObject();
  EXPECT_EQ(o->id, -1);
  EXPECT_EQ(o->faction, 0);
  EXPECT_EQ(o->pos.x, 0);
  EXPECT_EQ(o->collision_radius, 0);
  EXPECT_TRUE(o->alive);
  EXPECT_TRUE(o->radar_visible);
  EXPECT_FALSE(o->no_hud);
  EXPECT_EQ(o->hud_label, "");
  EXPECT_EQ(o->al_buffer, 0u);
  // -1 indexes no source record, so an object that has not played a sound releases nothing when
  // destroyed.
  EXPECT_EQ(o->al_source, -1);
  EXPECT_EQ(o->playback_start, 0);
  EXPECT_EQ(o->sound_priority, 0);
  EXPECT_EQ(o->sound_flags, 0);
  EXPECT_EQ(o->sound_gain, 1.0f);
  EXPECT_EQ(o->sound_pitch, 1.0f);
  EXPECT_EQ(o->al_sound_filter_id, GetAudioManager()->reverb_slot);
}

// Marks the records as taken before each test, so that a release shows up as the one record that
// changed. TearDown frees them again because the audio manager is shared.
class EffectSourceRelease : public ::testing::Test {
 protected:
  void SetUp() override {
    audio = GetAudioManager();
    ASSERT_EQ(audio->effect_sources.size(), static_cast<size_t>(AudioManager::kEffectSources));
    for (EffectSource& e : audio->effect_sources) e.in_use = true;
  }
  void TearDown() override {
    for (EffectSource& e : audio->effect_sources) e.in_use = false;
  }

  AudioManager* audio = nullptr;
};

TEST_F(EffectSourceRelease, DestructionStopsAndFreesItsRecordOnly) {
  EffectSource& record = audio->effect_sources[5];
  // Gain zero keeps the test silent, and looping rules out that the source stops merely because
  // its sound has ended.
  alSourcef(record.id, AL_GAIN, 0.0f);
  alSourcei(record.id, AL_LOOPING, AL_TRUE);
  alSourcePlay(record.id);
  PGameObject o = new GameObject();
  o->al_source = 5;
  // Dropping the last reference destroys the object, and its destructor stops the source and frees
  // the record.
  o = nullptr;
  EXPECT_FALSE(record.in_use);
  ALint state = 0;
  alGetSourcei(record.id, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_STOPPED);
  for (int i = 0; i < AudioManager::kEffectSources; ++i) {
    EXPECT_EQ(audio->effect_sources[static_cast<size_t>(i)].in_use, i != 5) << i;
  }
}

TEST_F(EffectSourceRelease, NumberThatIndexesNoRecordTouchesNoSource) {
  // Covers the unset value, another negative, the first number past the end and a very large one.
  // Without a check on both ends, destruction would write outside the list of records.
  for (int32_t source : {-1, -7, AudioManager::kEffectSources, 1 << 30}) {
    PGameObject o = new RotatableObject();
    o->al_source = source;
    o = nullptr;
    for (const EffectSource& e : audio->effect_sources) EXPECT_TRUE(e.in_use) << source;
  }
}

TEST(GameObject, VirtualOperationsGiveTheirDefaultAnswers) {
  // Both base classes run through the same checks. Null is passed to TestCollision and
  // IsAimbotTarget, so their base versions must answer without looking at the argument.
  for (PGameObject o : {PGameObject(new GameObject()), PGameObject(new RotatableObject())}) {
    SCOPED_TRACE(o->GetClassName());
    o->hud_label = "label";
    PGameObject other = new GameObject();
    EXPECT_EQ(o->GetFactory()->kind_name, o->GetClassName());
    EXPECT_EQ(o->GetTypeID(), GlobGameObjectFactory()->GetTypeIndex(o->GetClassName()));
    EXPECT_FALSE(o->Collide(other.get()));
    EXPECT_FALSE(o->TestCollision(nullptr, 0));
    EXPECT_EQ(o->GetHUDLabel(), "label");
    EXPECT_EQ(o->IconName(), "");
    EXPECT_FALSE(o->IsAimbotTarget(nullptr));
    EXPECT_FALSE(o->IsEffectObject());
    EXPECT_EQ(o->GetHUDCategory(), 0);
    o->OnEatenBy(other.get());
    EXPECT_TRUE(o->alive);
  }
  EXPECT_EQ(PGameObject(new GameObject())->GetClassName(), "GameObject");
  EXPECT_EQ(PGameObject(new RotatableObject())->GetClassName(), "RotatableObject");
}

TEST(RotatableObject, DrawPoseInterpolatesAndNormalises) {
  StrongPtr<RotatableObject> o = new RotatableObject();
  EXPECT_EQ(o->orientation.w, 1.0f);
  EXPECT_EQ(o->old_orientation.x, 0.0f);
  o->old_pos = {0, 0, 0};
  o->pos = {2, 4, -6};
  // The two orientations are perpendicular as quaternions, so their halfway blend is (0.5, 0.5, 0,
  // 0) with length 0.707. The expected 0.707 in w and x shows that the result is normalised.
  o->old_orientation = {1, 0, 0, 0};
  o->orientation = {0, 1, 0, 0};
  worldtest::TestView drawer;
  drawer.interp_weight = 0.5;
  math3::Pose<float> pose = o->GetDrawPose(&drawer);
  EXPECT_FLOAT_EQ(pose.position.x, 1);
  EXPECT_FLOAT_EQ(pose.position.y, 2);
  EXPECT_FLOAT_EQ(pose.position.z, -3);
  EXPECT_NEAR(pose.orientation.w, 0.70710678f, 1e-6);
  EXPECT_NEAR(pose.orientation.x, 0.70710678f, 1e-6);
  EXPECT_EQ(pose.orientation.y, 0);

  // Without a drawer there is no weight to blend by, so the current pose comes back unblended.
  pose = o->GetDrawPose(nullptr);
  EXPECT_EQ(pose.position.y, 4);
  EXPECT_EQ(pose.orientation.x, 1);
}

TEST(GameObject, EntersTheDetectorAsASweptSphereOnlyWithARadius) {
  PGameObject o = new GameObject();
  o->id = 7;
  o->old_pos = {0, 0, 0};
  o->pos = {0.5, 0, 0};
  CollisionDetector d;
  o->AddToCollisionDetector(nullptr, &d);
  // The radius is still zero here, and such an object takes no part in collisions even though it
  // moved.
  EXPECT_TRUE(d.entries.empty());

  o->collision_radius = 0.1f;
  o->AddToCollisionDetector(nullptr, &d);
  CollisionDetector expected;
  // The reference is entered by hand with the new position first and the old one second. Comparing
  // the entries shows that the object passes its own id, positions and radius on.
  expected.AddSweptSphere(7, {0.5f, 0, 0}, {0, 0, 0}, 0.1f);
  ASSERT_EQ(d.entries.size(), expected.entries.size());
  for (size_t i = 0; i < d.entries.size(); ++i) {
    EXPECT_EQ(d.entries[i].code, expected.entries[i].code);
    EXPECT_EQ(d.entries[i].level, expected.entries[i].level);
    EXPECT_EQ(d.entries[i].id, 7);
  }
  // The sphere sweeps x from -0.1 to 0.6 and is 0.2 wide in y and z, so the long side of 0.7 is
  // the one that matters for the level.
  EXPECT_EQ(d.entries[0].level, 7u);  // 70 x 20 x 20 cells
}

}  // namespace

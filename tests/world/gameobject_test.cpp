// The base game objects: defaults, the default answers of the virtual operations, the draw pose.
#include "world/gameobject.h"

#include <gtest/gtest.h>

#include "render/drawer3d.h"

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
  EXPECT_EQ(o->al_source, -1);
  EXPECT_EQ(o->playback_start, 0);
  EXPECT_EQ(o->sound_priority, 0);
  EXPECT_EQ(o->sound_flags, 0);
  EXPECT_EQ(o->sound_gain, 1.0f);
  EXPECT_EQ(o->sound_pitch, 1.0f);
}

TEST(GameObject, VirtualOperationsGiveTheirDefaultAnswers) {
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
  o->old_orientation = {1, 0, 0, 0};
  o->orientation = {0, 1, 0, 0};
  Drawer3D drawer;
  drawer.interpolation = 0.5;
  math3::Pose<float> pose = o->GetDrawPose(&drawer);
  EXPECT_FLOAT_EQ(pose.position.x, 1);
  EXPECT_FLOAT_EQ(pose.position.y, 2);
  EXPECT_FLOAT_EQ(pose.position.z, -3);
  EXPECT_NEAR(pose.orientation.w, 0.70710678f, 1e-6);
  EXPECT_NEAR(pose.orientation.x, 0.70710678f, 1e-6);
  EXPECT_EQ(pose.orientation.y, 0);

  pose = o->GetDrawPose(nullptr);
  EXPECT_EQ(pose.position.y, 4);
  EXPECT_EQ(pose.orientation.x, 1);
}

}  // namespace

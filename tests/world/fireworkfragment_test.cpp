// Firework fragments: flight, their trail of sparks, burn-out with the release of their children, and
// both effect classes made from script tables.
#include "world/fireworkfragment.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/world/world_fixture.h"
#include "world/soundobject.h"
#include "world/world.h"

namespace fireworkfragment_test {

// Just under 1/70: 70 steps take 0.99995 off a lifetime of 1.0 and leave it barely above zero, so
// burn-out falls in step 71. A step of 0.0143 would already move it to step 70.
constexpr double kStep = 0.014285;

class FireworkFragmentTest : public luatest::LuaTest {
 protected:
  // A parent at (1, 2, 3) flying along x, with three children of their own velocities.
  StrongPtr<FireworkFragment> Parent() {
    // The children are held by the parent's list alone and enter the world when the parent
    // releases them. Their y speeds 0, 1 and 2 tell them apart; their positions stay unset because
    // the release overwrites them.
    StrongPtr<FireworkFragment> p = new FireworkFragment();
    p->pos = p->old_pos = {1, 2, 3};
    p->vel = {5, 0, 0};
    for (int i = 0; i < 3; ++i) {
      StrongPtr<FireworkFragment> c = new FireworkFragment();
      c->vel = {0, static_cast<float>(i), 0};
      c->lifetime = 0.5f;
      p->children.push_back(c);
    }
    return p;
  }
  World w;
};

TEST_F(FireworkFragmentTest, FliesAndLeavesTenSparksAStep) {
  StrongPtr<FireworkFragment> p = Parent();
  p->Update(&w, kStep);
  EXPECT_TRUE(p->alive);
  EXPECT_EQ(p->old_pos, math3::Vec3<double>(1, 2, 3));
  EXPECT_DOUBLE_EQ(p->pos.x, 1 + 5 * kStep);
  EXPECT_FLOAT_EQ(p->lifetime, static_cast<float>(1.0 - kStep));
  ASSERT_EQ(w.sparks->bullets.size(), 10u);
  // Spark i leaves at -5 * (1 + i / 9), from -5 for the first to -10 for the tenth, and starts at
  // the position after the move, not at old_pos.
  for (size_t i = 0; i < 10; ++i) {
    const Bullets::Bullet& s = w.sparks->bullets[i];
    EXPECT_EQ(s.lifetime, 180);
    EXPECT_FLOAT_EQ(s.pos.x, static_cast<float>(p->pos.x));
    // Thrown backwards at one to two times the fragment's speed, nearly straight.
    EXPECT_NEAR(s.vel.x, -5.0f * (1.0f + i / 9.0f), 0.01f) << i;
    EXPECT_NEAR(s.vel.y, 0, 0.01f);
  }
}

TEST_F(FireworkFragmentTest, BurnsOutInItsSeventyFirstStepAndReleasesItsChildrenThere) {
  StrongPtr<FireworkFragment> p = Parent();
  w.objects->Add(p);
  for (int step = 1; step <= 70; ++step) w.objects->Update(&w, kStep);
  EXPECT_TRUE(p->alive);
  EXPECT_EQ(w.objects->Count(), 1u);
  // The children must appear where step 70 ended, so the burn-out step may not move the parent
  // first.
  const math3::Vec3<double> last = p->pos;
  const size_t sparks = w.sparks->bullets.size();
  w.objects->Update(&w, kStep);
  EXPECT_FALSE(p->alive);
  EXPECT_TRUE(p->children.empty());
  EXPECT_EQ(w.sparks->bullets.size(), sparks);  // burn-out leaves no trail
  // The dead parent is still counted in this step, next to its three children.
  ASSERT_EQ(w.objects->Count(), 4u);
  int k = 0;
  for (const auto& entry : w.objects->objects) {
    if (entry.second.get() == p.get()) continue;
    const GameObject& c = *entry.second;
    // The position passes through float on release, so the expected value is rounded the same way.
    EXPECT_EQ(c.pos, math3::Vec3<double>(math3::Vec3<float>(last)));
    EXPECT_EQ(c.old_pos, c.pos);
    // Counting with k relies on the container visiting the children in the order of the parent's
    // list.
    EXPECT_EQ(c.vel, math3::Vec3<float>(0, static_cast<float>(k++), 0));
  }
  // The children burn out in turn and release nothing further; the parent is erased.
  for (int step = 0; step < 40; ++step) w.objects->Update(&w, kStep);
  // A child's 0.5 lasts 35 steps and runs out in the 36th, so 40 steps are enough.
  EXPECT_EQ(w.objects->Count(), 0u);
}

TEST_F(FireworkFragmentTest, DeadFragmentOnlyCountsDown) {
  StrongPtr<FireworkFragment> p = Parent();
  p->alive = false;
  p->Update(&w, kStep);
  EXPECT_EQ(p->pos, math3::Vec3<double>(1, 2, 3));
  EXPECT_TRUE(w.sparks->bullets.empty());
  EXPECT_EQ(p->children.size(), 3u);
}

TEST_F(FireworkFragmentTest, NullChildIsABrokenInvariant) {
  StrongPtr<FireworkFragment> p = Parent();
  p->children.push_back(PGameObject());
  // A spent lifetime sends the first Update straight to the release, where the null entry is met.
  p->lifetime = 0;
  EXPECT_THROW(p->Update(&w, kStep), std::runtime_error);
}

using EffectTables = worldtest::LuaTableTest;

TEST_F(EffectTables, ScriptsMakeBothClassesWithTheirLifetime) {
  Push("{type = 'SoundObject', lifetime = 3, sound_gain = 0.5}");
  PGameObject s = GlobGameObjectFactory()->NewFromLua(&m);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(static_cast<SoundObject*>(s.get())->lifetime, 3.0);
  EXPECT_EQ(s->sound_gain, 0.5f);
  lua_pop(L, 1);
  Push("{type = 'FireworkFragment'}");
  PGameObject f = GlobGameObjectFactory()->NewFromLua(&m);
  ASSERT_NE(f, nullptr);
  // The table gives no lifetime, so this is the default.
  EXPECT_EQ(static_cast<FireworkFragment*>(f.get())->lifetime, 1.0f);
  EXPECT_TRUE(f->IsEffectObject());
  EXPECT_EQ(f->GetHUDCategory(), 0);
}

}  // namespace fireworkfragment_test

// Accelerator segments: the treatment of bullets passing through the ring, its wear and recovery, the
// two ways it meets bullets, and the class made from a script table.
#include "world/acceleratorsegment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/scripting/lua_fixture.h"
#include "tests/world/world_fixture.h"
#include "utils/colorramp.h"
#include "utils/rgbe.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace acceleratorsegment_test {

using Vec3f = math3::Vec3<float>;

// Checks how a ring steers, speeds up and recolours bullets, through two entry points: a collision
// test called for one bullet, and the ring's own scan during its update. Both work on the world
// from GetWorld(), which is shared between tests, so the fixture sets the step and empties the
// bullet lists before each test and puts the step back to zero afterwards. The axis comes from the
// orientation during an update, and the bullets are treated along that axis. Health decides
// whether the ring acts at all: bullets can lower it and updates raise it.
constexpr double kStep = 1.0 / 70;

class AcceleratorSegmentTest : public luatest::LuaTest {
 protected:
  AcceleratorSegmentTest() {
    // TestCollision takes no step argument, so the gain of 5 * kStep expected below depends on the
    // world's dt being set here.
    w->dt = kStep;
    w->player_bullets->Clear();
    w->enemy_bullets->Clear();
    // Axis along +x: the local z axis turned by 90 degrees about y.
    ring->orientation = {std::sqrt(0.5f), 0, std::sqrt(0.5f), 0};
    ring->Update(w, kStep);
  }
  ~AcceleratorSegmentTest() override { w->dt = 0; }

  // Lifetime 10 and color 123 serve as marks: a test can tell an untouched bullet by finding both
  // unchanged, while a treated one has lifetime 1400.
  static Bullets::Bullet At(Vec3f pos, Vec3f vel) {
    Bullets::Bullet b;
    b.pos = b.old_pos = pos;
    b.vel = vel;
    b.lifetime = 10;
    b.color = 123;
    return b;
  }

  World* w = GetWorld();
  StrongPtr<AcceleratorSegment> ring = new AcceleratorSegment();
};

TEST_F(AcceleratorSegmentTest, Defaults) {
  // The constructor draws one number from this shared generator. Seeding a separate MT19937 alike
  // predicts the draw, and 300 / 2^32 scales it to a time offset from 0 up to 300. The fixture's
  // own ring was built earlier, so it does not disturb the sequence.
  SecondRandomGenerator().seed(3);
  MT19937 expected(3);
  StrongPtr<AcceleratorSegment> r = new AcceleratorSegment();
  EXPECT_EQ(r->time_delta, static_cast<float>(expected() * 300.0 / 4294967296.0));
  EXPECT_EQ(r->health, 1.0f);
  EXPECT_EQ(r->speed, 3.0f);
  EXPECT_TRUE(r->use_coldet);
  EXPECT_EQ(r->axis, Vec3f(1, 0, 0));
  EXPECT_EQ(r->inner_radius, 1.5f);
  EXPECT_EQ(r->outer_radius, 3.0f);
  EXPECT_EQ(r->scale, 1.0f);
  EXPECT_EQ(r->brightness, 1.0f);
  EXPECT_FALSE(r->IsAimbotTarget(w->player.get()));
  EXPECT_EQ(r->GetHUDCategory(), 0);
  EXPECT_EQ(r->GetClassName(), "AcceleratorSegment");
}

TEST_F(AcceleratorSegmentTest, UpdateTakesTheAxisFromTheOrientation) {
  EXPECT_NEAR(ring->axis.x, 1, 1e-6);
  EXPECT_NEAR(ring->axis.z, 0, 1e-6);
  EXPECT_EQ(ring->collision_radius, 3.0f);
  // The identity rotation leaves the local z axis where it is, so the axis must change from +x to
  // +z, but only once Update has run.
  ring->orientation = {1, 0, 0, 0};
  ring->pos = {1, 2, 3};
  ring->Update(w, kStep);
  EXPECT_EQ(ring->axis, Vec3f(0, 0, 1));
  EXPECT_EQ(ring->old_pos, ring->pos);
}

TEST_F(AcceleratorSegmentTest, ABulletAlongTheAxisIsSpedUpAndGivenALongLife) {
  Bullets::Bullet b = At({0, 0, 0}, {50, 0, 0});
  EXPECT_TRUE(ring->TestCollision(&b, 0));
  // The gain is an acceleration of 5 per second over one step: 50 + 5 / 70 is about 50.071.
  EXPECT_NEAR(b.vel.x, 50 + 5 * kStep, 1e-4);
  EXPECT_EQ(b.vel.y, 0.0f);
  EXPECT_EQ(b.vel.z, 0.0f);
  EXPECT_EQ(b.lifetime, 1400);
  // The colour follows the speed before the gain: 50 * 500 gives a temperature of about 25000. The
  // channels are then weighted by 0.15, 0.5 and 1.25, which shifts the result towards blue.
  const math3::Color<float> k = BlackbodyColor(50 * 500.00003f);
  EXPECT_EQ(b.color, PackColorRGBE({0.3f * 0.5f * k.r, 0.5f * k.g, 2.5f * 0.5f * k.b}));
  EXPECT_EQ(ring->health, 1.0f);
}

TEST_F(AcceleratorSegmentTest, BulletsOffTheAxisArePulledInAndLoseTheirSideMotion) {
  // The pull has full weight within the inner radius 1.5 and fades with the squared distance to
  // zero at the outer radius 3. The divisor 6.75 is 9 - 2.25, so at y = 2.5 the weight is 2.75 /
  // 6.75, about 0.41.
  struct Case {
    float y;
    float weight;
  } cases[] = {{1.0f, 1.0f}, {2.5f, (9 - 6.25f) / 6.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    Bullets::Bullet b = At({0, c.y, 0}, {40, 0, 3});
    ring->TreatBullet(b, kStep);
    // One step keeps exp(-100 / 70), about 0.24, of the sideways velocity, so the 3 along z falls
    // to about 0.72.
    const float damping = static_cast<float>(std::exp(-100 * kStep));
    const float pull = static_cast<float>(kStep * 3333.3335) * c.weight;
    Vec3f v(40, -c.y * pull, 3 * damping);
    // Rescaling to the old speed, sqrt(40 * 40 + 3 * 3), means the pull turns the bullet without
    // adding speed. For y = 1 the vector (40, -47.6, 0.72) has length 62.2 and shrinks to about
    // (25.8, -30.7, 0.46). The gain along the axis comes after this, so it is not scaled away.
    v = v / v.Length() * std::sqrt(1609.0f);
    v.x += static_cast<float>(5 * kStep);
    EXPECT_NEAR(b.vel.x, v.x, 1e-3);
    EXPECT_NEAR(b.vel.y, v.y, 1e-3);
    EXPECT_NEAR(b.vel.z, v.z, 1e-3);
    EXPECT_EQ(b.lifetime, 1400);
  }
}

TEST_F(AcceleratorSegmentTest, BulletsOutsideOrAgainstTheAxisAreNotChanged) {
  struct Case {
    const char* name;
    Vec3f pos;
    Vec3f vel;
    bool tested;  // TestCollision's answer
    float wear;
  } cases[] = {
      {"outside", {0, 3, 0}, {50, 0, 0}, false, 0},
      {"against the axis", {0, 1, 0}, {-50, 0, 0}, true, static_cast<float>(0.12 * kStep)},
      {"across the axis", {0, 1, 0}, {0, 50, 0}, true, static_cast<float>(0.12 * kStep)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case measures its own wear, so the loss of the previous one must be undone first.
    ring->health = 1;
    Bullets::Bullet b = At(c.pos, c.vel);
    // A bullet exactly at the outer radius counts as outside and costs no health. The other two
    // are reported as tested and wear the ring by 0.12 / 70, about 0.0017, though their velocity
    // stays as it was.
    EXPECT_EQ(ring->TestCollision(&b, -1), c.tested);
    EXPECT_EQ(b.vel, c.vel);
    EXPECT_EQ(b.lifetime, 10);
    EXPECT_EQ(b.color, 123u);
    EXPECT_FLOAT_EQ(ring->health, 1 - c.wear);
  }
}

TEST_F(AcceleratorSegmentTest, WornOutItStopsActingAndRecoversSlowly) {
  ring->health = 0.1f;
  Bullets::Bullet b = At({0, 0, 0}, {50, 0, 0});
  ring->TreatBullet(b, kStep);
  EXPECT_EQ(b.vel, Vec3f(50, 0, 0));
  EXPECT_EQ(b.lifetime, 10);

  // It recovers by 0.1 per second up to 1.
  ring->health = -0.05f;
  for (int i = 0; i < 70; ++i) ring->Update(w, kStep);
  EXPECT_NEAR(ring->health, 0.05f, 1e-4);
  // The recovery is added whole while health is below 1, so 0.99 + 0.1 * 0.5 overshoots to 1.04.
  // The limit is applied by the next update, which brings it back to exactly 1.
  ring->health = 0.99f;
  ring->Update(w, 0.5);
  EXPECT_FLOAT_EQ(ring->health, 1.04f);
  ring->Update(w, 0.5);
  EXPECT_EQ(ring->health, 1.0f);
}

// With use_coldet off, Update itself walks the player's list. The second bullet lies on the axis
// but too far along it, and the enemy bullet sits in the ring's centre to show that its list is
// left alone.
TEST_F(AcceleratorSegmentTest, ItsOwnScanTreatsOnlyThePlayersBullets) {
  ring->use_coldet = false;
  w->player_bullets->bullets.push_back(At({0, 0, 0}, {50, 0, 0}));
  w->player_bullets->bullets.push_back(At({10, 0, 0}, {50, 0, 0}));
  w->enemy_bullets->bullets.push_back(At({0, 0, 0}, {50, 0, 0}));
  ring->Update(w, kStep);
  EXPECT_EQ(w->player_bullets->bullets[0].lifetime, 1400);
  EXPECT_EQ(w->player_bullets->bullets[1].lifetime, 10);
  EXPECT_EQ(w->enemy_bullets->bullets[0].lifetime, 10);
  EXPECT_EQ(w->enemy_bullets->bullets[0].vel, Vec3f(50, 0, 0));

  // Worn out, the scan stops.
  ring->health = -0.5f;
  // The bullet is moved to where the first one was treated, so only the low health can explain why
  // it stays unchanged. One step of recovery adds just 0.0014 to -0.5.
  w->player_bullets->bullets[1].pos = {0, 0, 0};
  ring->Update(w, kStep);
  EXPECT_EQ(w->player_bullets->bullets[1].lifetime, 10);
}

TEST_F(AcceleratorSegmentTest, JoinsTheCollisionPassOnlyWithColdetAndHealth) {
  struct Case {
    bool use_coldet;
    float health;
    bool joins;
  } cases[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use_coldet);
    ring->id = 5;
    ring->use_coldet = c.use_coldet;
    ring->health = c.health;
    CollisionDetector objects, bullets;
    ring->AddToCollisionDetector(w, &objects);
    // A tiny resting sphere at the ring's centre stands for a player bullet, so a pair must appear
    // whenever the ring has entered itself.
    bullets.AddSweptSphere(kPlayerBulletsIdBase, {0, 0, 0}, {0, 0, 0}, 0.01f);
    CollisionPairs pairs;
    objects.Cross(bullets, &pairs);
    // Duplicates are removed before counting, so the size is the number of distinct pairs.
    pairs.SortUnique();
    EXPECT_EQ(pairs.pairs.size(), c.joins ? 1u : 0u);
  }
}

using AcceleratorSegmentTables = worldtest::LuaTableTest;

TEST_F(AcceleratorSegmentTables, ScriptsSetAndReadEveryMember) {
  Push(
      "{type = 'AcceleratorSegment', health = 0.5, speed = 2, time_delta = 7, use_coldet = false, "
      "scale = 3, brightness = 4}");
  PGameObject o = GlobGameObjectFactory()->NewFromLua(&m);
  lua_pop(L, 1);
  AcceleratorSegment* r = dynamic_cast<AcceleratorSegment*>(o.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->health, 0.5f);
  EXPECT_EQ(r->speed, 2.0f);
  EXPECT_EQ(r->time_delta, 7.0f);
  EXPECT_FALSE(r->use_coldet);
  EXPECT_EQ(r->scale, 3.0f);
  EXPECT_EQ(r->brightness, 4.0f);
  Push("{get_all = true}");
  ASSERT_TRUE(o->GetDataMembers(&m));
  lua_setglobal(L, "got");
  // The axis reads as nil even with get_all, because it is derived from the orientation and not
  // offered to scripts.
  EXPECT_EQ(Eval("got.type .. ' ' .. tostring(got.use_coldet) .. ' ' .. tostring(got.axis)"),
            "AcceleratorSegment false nil");
}

}  // namespace acceleratorsegment_test

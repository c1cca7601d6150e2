// Bullet, spark and explosion records: stepping, expiry with swap-with-last removal, the spark cap,
// the collision entry of bullets and record lookup by id.
#include "world/bullets.h"

#include <gtest/gtest.h>

#include <vector>

#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "utils/rgbe.h"
#include "world/collisiondetector.h"
#include "world/world.h"

namespace bullets_test {

// Checks the plain record lists behind bullets, sparks and explosions. Each step walks a list by
// index, removes a finished record by moving the last one into its place, and then handles that
// slot again, so order is not kept but no record misses a step. Bullet ids are a list's base plus
// the record's index, which means an id holds only until the list changes. Steps such as 0.5 or
// 1.0 are used where exact results are compared, and the short kStep where a fade is followed to
// its end.
constexpr double kStep = 0.014285;

static Bullets::Bullet MakeBullet(float x, int32_t lifetime, float vx = 0) {
  Bullets::Bullet b;
  b.pos = b.old_pos = {x, 0, 0};
  b.vel = {vx, 0, 0};
  b.lifetime = lifetime;
  return b;
}

// Lists the x positions in storage order, so a comparison checks both which records survive and
// which slot each one ended up in.
static std::vector<float> Xs(const Bullets& list) {
  std::vector<float> out;
  for (const Bullets::Bullet& b : list.bullets) out.push_back(b.pos.x);
  return out;
}

TEST(Bullets, StepMovesAndKeepsThePreviousPosition) {
  Bullets list;
  Bullets::Bullet b = MakeBullet(1, 2, 0);
  b.vel = {10, -20, 5};
  list.bullets.push_back(b);
  // The old position is saved before the move: x goes from 1 to 1 + 10 * 0.5 = 6, and old_pos
  // keeps the 1.
  list.Advance(0.5, {});
  ASSERT_EQ(list.bullets.size(), 1u);
  const Bullets::Bullet& s = list.bullets[0];
  EXPECT_EQ(s.lifetime, 1);
  EXPECT_EQ(s.old_pos.x, 1);
  EXPECT_EQ(s.pos.x, 6);
  EXPECT_EQ(s.pos.y, -10);
  EXPECT_EQ(s.pos.z, 2.5f);
}

TEST(Bullets, ExpiredRecordIsReplacedByTheLastWhichIsSteppedTheSameStep) {
  Bullets list;
  // Lifetime 0 moves no step; the two expiring records are filled by the last ones.
  list.bullets = {MakeBullet(1, 0, 1), MakeBullet(2, 3, 1), MakeBullet(3, 0, 1), MakeBullet(4, 1, 1),
                  MakeBullet(5, 0, 1)};
  // Slot 0 has expired and takes the record at 5, which has expired as well, then the one at 4,
  // which moves to 5. Slot 1 moves from 2 to 3. The record at 3 is now last and is simply dropped.
  list.Advance(1.0, {});
  EXPECT_EQ(Xs(list), (std::vector<float>{5, 3}));
  EXPECT_EQ(list.bullets[0].old_pos.x, 4);
  EXPECT_EQ(list.bullets[0].lifetime, 0);
  EXPECT_EQ(list.bullets[1].lifetime, 2);

  // A lifetime of n gives n moves and removal on the step after. The bullet that began at 2 with
  // lifetime 3 reaches 5 and is gone on the fourth step.
  list.Advance(1.0, {});
  EXPECT_EQ(Xs(list), (std::vector<float>{4}));
  list.Advance(1.0, {});
  EXPECT_EQ(Xs(list), (std::vector<float>{5}));
  list.Advance(1.0, {});
  EXPECT_TRUE(list.bullets.empty());
}

TEST(Bullets, RecordsEnterTheDetectorAsSegmentsUnderTheirIds) {
  Bullets list;
  list.id_base = kEnemyBulletsIdBase;
  list.bullets = {MakeBullet(0, 5), MakeBullet(1, 5)};
  // The second bullet spans 0.9 units in this step while the first has not moved. The longer
  // segment goes to a coarser level: 2^7 = 128 is the first power of two that covers its 90 cells.
  list.bullets[1].old_pos = {0.1f, 0, 0};
  CollisionDetector d;
  list.AddToCollisionDetector(nullptr, &d);
  ASSERT_EQ(d.entries.size(), 2u);
  EXPECT_EQ(d.entries[0].id, 0x02000000);
  EXPECT_EQ(d.entries[0].level, 0u);
  EXPECT_EQ(d.entries[1].id, 0x02000001);
  EXPECT_EQ(d.entries[1].level, 7u);  // 90 cells long
}

TEST(Bullets, GetBulletFindsOnlyTheCurrentRecords) {
  Bullets list;
  list.id_base = kPlayerBulletsIdBase;
  list.bullets = {MakeBullet(0, 5), MakeBullet(1, 5)};
  // The result points into the list itself, not at a copy, so a later removal can put a different
  // record behind it.
  EXPECT_EQ(list.GetBullet(0x01000001), &list.bullets[1]);
  EXPECT_EQ(list.GetBullet(0x01000000), &list.bullets[0]);
  // With two records only the base and base + 1 are valid. The ids tried here lie just past the
  // end, just below the base, in the enemy range and below zero, and each must give null instead
  // of an access outside the list.
  EXPECT_EQ(list.GetBullet(0x01000002), nullptr);
  EXPECT_EQ(list.GetBullet(0x00FFFFFF), nullptr);
  EXPECT_EQ(list.GetBullet(0x02000000), nullptr);
  EXPECT_EQ(list.GetBullet(-1), nullptr);
  list.Clear();
  EXPECT_EQ(list.GetBullet(0x01000000), nullptr);
}

TEST(Sparks, AddFillsTheRecordAndStopsAtTheCap) {
  Sparks sparks;
  sparks.Add({1, 2, 3}, {4, 5, 6}, {0.5f, 1, 2}, 7);
  ASSERT_EQ(sparks.bullets.size(), 1u);
  const Bullets::Bullet& s = sparks.bullets[0];
  EXPECT_EQ(s.pos, (math3::Vec3<float>{1, 2, 3}));
  EXPECT_EQ(s.old_pos, s.pos);
  EXPECT_EQ(s.vel, (math3::Vec3<float>{4, 5, 6}));
  EXPECT_EQ(s.color, PackColorRGBE({0.5f, 1, 2}));
  EXPECT_EQ(s.lifetime, 7);
  EXPECT_EQ(s.owner, 1);
  EXPECT_EQ(s.power, 1.0f);
  EXPECT_EQ(s.reserved0, 0);
  EXPECT_EQ(s.reserved1, 0);
  EXPECT_EQ(s.reserved2, 0);

  while (sparks.bullets.size() < Sparks::kMaxSparks) sparks.Add({}, {}, {1, 1, 1}, 1);
  // A full list drops the new spark and keeps the old ones, so the last record still has x = 0. As
  // soon as one place is free, adding works again.
  sparks.Add({9, 9, 9}, {}, {1, 1, 1}, 1);
  EXPECT_EQ(sparks.bullets.size(), 80000u);
  EXPECT_EQ(sparks.bullets.back().pos.x, 0);
  sparks.bullets.pop_back();
  sparks.Add({9, 9, 9}, {}, {1, 1, 1}, 1);
  EXPECT_EQ(sparks.bullets.back().pos.x, 9);
}

// The radius is left at its default, so after one update it equals growth * dt, as in 2 * 0.1 =
// 0.2 below.
static Explosions::Explosion Blast(float energy, float decay, float growth = 1) {
  Explosions::Explosion x;
  x.pos = {1, 2, 3};
  x.growth = growth;
  x.energy = energy;
  x.min_energy = 4000;
  x.decay = decay;
  return x;
}

TEST(Explosions, GrowAndFadeWithTheCubeOfTheirEnergyUntilBelowTheMinimum) {
  Explosions list;
  ASSERT_TRUE(list.Add(Blast(30000, 3, 2)));
  list.Update(nullptr, 0.1);
  ASSERT_EQ(list.explosions.size(), 1u);
  EXPECT_FLOAT_EQ(list.explosions[0].radius, 0.2f);
  EXPECT_FLOAT_EQ(list.explosions[0].energy, 30000 - 3 * 30000 * 0.1f);  // (e / 30000)^2 = 1

  // At 6000 the energy drops by decay * 6000 * dt / 25 each step.
  list.explosions[0].energy = 6000;
  // (6000 / 30000)^2 is 1 / 25, so a decay of 25 cancels it and the step takes 6000 * 0.1 = 600,
  // leaving 5400.
  list.explosions[0].decay = 25;
  list.Update(nullptr, 0.1);
  EXPECT_FLOAT_EQ(list.explosions[0].energy, 6000 - 25 * 6000 * 0.1 / 25);
  int steps = 0;
  float last = list.explosions[0].energy;
  while (!list.explosions.empty() && steps < 10000) {
    // This keeps the energy from before the update that removes the record. It must still be at
    // least 4000, so a record goes in the same update that takes it below the minimum and is not
    // left faded until the next one.
    last = list.explosions[0].energy;
    list.Update(nullptr, kStep);
    ++steps;
  }
  EXPECT_TRUE(list.explosions.empty());
  EXPECT_GE(last, 4000);
}

TEST(Explosions, FadedRecordIsReplacedByTheLastWhichIsUpdatedTheSameStep) {
  Explosions list;
  list.explosions = {Blast(3999, 1), Blast(20000, 1, 4)};
  // The record at 3999 goes at once and the second takes slot 0. Its radius of 4 * 0.25 = 1 shows
  // that it was also grown in this update.
  list.Update(nullptr, 0.25);
  ASSERT_EQ(list.explosions.size(), 1u);
  EXPECT_EQ(list.explosions[0].radius, 1.0f);
  EXPECT_LT(list.explosions[0].energy, 20000);
}

// One decay value, whether Add must accept it, and the name that labels the case.
struct DecayCase {
  const char* name;
  float decay;
  bool added;
};

class ExplosionDecay : public ::testing::TestWithParam<DecayCase> {};

// One that would never fade is refused: it would stay in the world (and on screen) for ever.
TEST_P(ExplosionDecay, OnlyFadingExplosionsAreAdded) {
  Explosions list;
  testsupport::CaptureStreams cap;
  EXPECT_EQ(list.Add(Blast(30000, GetParam().decay)), GetParam().added);
  EXPECT_EQ(list.explosions.size(), GetParam().added ? 1u : 0u);
  // The source line number in the log is replaced by N, so the comparison does not depend on where
  // the message is written in the code.
  const std::string out = luatest::WithoutLineNumbers(cap.Out());
  if (GetParam().added)
    EXPECT_EQ(out, "");
  else
    EXPECT_EQ(out, "(N:Add) Explosion refused: decay " + std::to_string(static_cast<int>(GetParam().decay)) +
                       " would keep it forever\n");
}

// Zero is the boundary: the energy would never drop, and with a negative decay it would even rise,
// so neither could reach the minimum that removes a record.
INSTANTIATE_TEST_SUITE_P(Explosions, ExplosionDecay,
                         ::testing::Values(DecayCase{"Zero", 0, false}, DecayCase{"Negative", -2, false},
                                           DecayCase{"Positive", 3, true}),
                         luatest::CaseName());

}  // namespace bullets_test

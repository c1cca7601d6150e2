// Flowers: their random defaults, what a player flying through one gets, how bullets are bent, and the
// class made from a script table.
#include "world/flower.h"

#include <gtest/gtest.h>

#include "tests/scripting/lua_fixture.h"
#include "tests/world/world_fixture.h"
#include "utils/rgbe.h"
#include "world/player.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace flower_test {

constexpr double kStep = 1.0 / 70;

class FlowerTest : public luatest::LuaTest {
 protected:
  // The world is shared between tests, so bullets and sparks left by others are cleared. Collide
  // and TestCollision take no step length and depend on the dt set here. The player at distance 1
  // is inside the flower, whose default size is 2.
  FlowerTest() {
    w->dt = kStep;
    w->sparks->Clear();
    w->player_bullets->Clear();
    flower->pos = flower->old_pos = {0, 0, 0};
    player->pos = {1, 0, 0};
  }
  // Puts the shared step length back to zero for whatever uses the world next.
  ~FlowerTest() override { w->dt = 0; }

  int FlowersMet() const { return player->score_keeper.windows[0].current[kScoreFlowersMet]; }

  World* w = GetWorld();
  StrongPtr<Flower> flower = new Flower();
  StrongPtr<Player> player = new Player();
};

TEST_F(FlowerTest, DefaultsAndTheDrawsOfBothGenerators) {
  // Building the fixture's own flower has already drawn from the shared generators, so they are
  // seeded here, directly before the flower under test. The two local generators repeat the same
  // draws.
  FirstRandomGenerator().seed(5);
  SecondRandomGenerator().seed(105);
  MT19937 first(5), second(105);
  StrongPtr<Flower> f = new Flower();
  EXPECT_EQ(f->time_delta, static_cast<float>(second() * 30000.0 / 4294967296.0));
  int32_t poly = 0;
  // Three bits give 0 to 7; 5, 6 and 7 are drawn again, which leaves the five solids equally
  // likely. A modulo would favour the low numbers.
  do poly = static_cast<int32_t>(first() & 7);
  while (poly > 4);
  EXPECT_EQ(f->poly_n, poly);
  EXPECT_EQ(f->health, 1.0f);
  EXPECT_EQ(f->size, 2.0f);
  EXPECT_EQ(f->speed_factor, 1.0f);
  EXPECT_EQ(f->brightness, 1.0f);
  EXPECT_FALSE(f->draw_bv);
  EXPECT_EQ(f->seed_id, -1);
  EXPECT_EQ(f->meetup_time, 0.0f);
  EXPECT_EQ(f->quality, 1.0f);
  EXPECT_EQ(f->shape, nullptr);
  EXPECT_TRUE(f->frames.empty());
  EXPECT_FALSE(f->IsAimbotTarget(player.get()));
  EXPECT_EQ(f->GetHUDCategory(), 0);
  EXPECT_EQ(f->GetClassName(), "Flower");

  // Every solid turns up, and nothing else.
  bool seen[5] = {};
  // With five equally likely values, the chance that 200 draws miss a given one is 0.8 to the
  // power 200, practically zero.
  for (int i = 0; i < 200; ++i) {
    StrongPtr<Flower> g = new Flower();
    ASSERT_GE(g->poly_n, 0);
    ASSERT_LE(g->poly_n, 4);
    ASSERT_GE(g->time_delta, 0.0f);
    // The upper end is included because the largest draw rounds up to 30000 as a float.
    ASSERT_LE(g->time_delta, 30000.0f);
    seen[g->poly_n] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

TEST_F(FlowerTest, UpdateKeepsItInPlaceAndCountsDownTheMeetup) {
  flower->pos = {1, 2, 3};
  flower->orientation = {0, 1, 0, 0};
  flower->size = 3;
  flower->meetup_time = 1;
  // A player bullet in its centre: flowers do not die by bullets.
  Bullets::Bullet b;
  b.pos = b.old_pos = {1, 2, 3};
  b.lifetime = 10;
  w->player_bullets->bullets.push_back(b);
  flower->Update(w, kStep);
  EXPECT_TRUE(flower->alive);
  EXPECT_EQ(flower->old_pos, flower->pos);
  EXPECT_EQ(flower->old_orientation.x, 1.0f);
  // Update copies the size into the collision radius, so a changed size takes effect for
  // collisions after the next step.
  EXPECT_EQ(flower->collision_radius, 3.0f);
  EXPECT_FLOAT_EQ(flower->meetup_time, static_cast<float>(1 - kStep));
  EXPECT_TRUE(w->sparks->bullets.empty());
}

TEST_F(FlowerTest, OnlyAPlayerInsideIsTouched) {
  // Well inside the flower but not a Player, so it is refused for its class and not for its
  // distance.
  StrongPtr<GameObject> other = new GameObject();
  other->pos = {0.5, 0, 0};
  EXPECT_FALSE(flower->Collide(other.get()));
  // The distance equals the size of 2, and the rim counts as outside.
  player->pos = {0, 2, 0};  // on the rim
  player->health = 0.5f;
  EXPECT_FALSE(flower->Collide(player.get()));
  EXPECT_EQ(player->gun_paralysis_timer, 0.0f);
  EXPECT_EQ(player->bonus_time[2], 0.0f);
  EXPECT_EQ(player->health, 0.5f);
  EXPECT_EQ(FlowersMet(), 0);
}

TEST_F(FlowerTest, TwoPassesStunAndFuelBothTimesAndScoreOnce) {
  EXPECT_TRUE(flower->Collide(player.get()));
  EXPECT_EQ(player->gun_paralysis_timer, 1.0f);
  EXPECT_EQ(player->bonus_time[2], 10.0f);
  EXPECT_EQ(flower->meetup_time, 180.0f);
  EXPECT_EQ(FlowersMet(), 1);

  player->gun_paralysis_timer = 0;
  player->bonus_time[2] = 3;
  // Leaves 0.1 of the 180, so the second pass stuns and refuels but does not score.
  flower->Update(w, 179.9);
  EXPECT_TRUE(flower->Collide(player.get()));
  EXPECT_EQ(player->gun_paralysis_timer, 1.0f);
  EXPECT_EQ(player->bonus_time[2], 10.0f);
  EXPECT_EQ(FlowersMet(), 1);

  // More fuel than the top-up is kept; once the interval is over the flower scores again.
  player->bonus_time[2] = 15;
  // 0.2 is enough to end the interval only because the second pass did not start it again at 180.
  flower->Update(w, 0.2);
  EXPECT_TRUE(flower->Collide(player.get()));
  EXPECT_EQ(player->bonus_time[2], 15.0f);
  EXPECT_EQ(FlowersMet(), 2);
}

TEST_F(FlowerTest, HealsByTheStepLengthUpToFull) {
  struct Case {
    float health;
    int steps;
    float expected;
  } cases[] = {{0.5f, 10, 0.5f + 10.0f / 70}, {0.999f, 1, 1.0f}, {1.0f, 3, 1.0f}, {1.5f, 1, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    player->health = c.health;
    for (int i = 0; i < c.steps; ++i) EXPECT_TRUE(flower->Collide(player.get()));
    EXPECT_NEAR(player->health, c.expected, 1e-6);
  }
}

TEST_F(FlowerTest, BulletsInsideAreBentOutwardAndLeaveASpark) {
  // The last factors, 15 at r = 0.5 and 3 at r = 1, equal (2 / r) squared minus 1, which falls to
  // zero at the rim. The velocity gained is x times push: 5.36 at 0.5, 2.14 at 1, and -2.14 at -1,
  // so the bend points away from the centre on both sides.
  struct Case {
    float x;
    float push;  // of the velocity per unit of r
    bool spark;
  } cases[] = {
      {0.5f, static_cast<float>(10 * kStep * 5 * 15), true},
      {1.0f, static_cast<float>(10 * kStep * 5 * 3), true},
      {-1.0f, static_cast<float>(10 * kStep * 5 * 3), true},
      {2.0f, 0, false},  // the rim
      {3.0f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    w->sparks->Clear();
    Bullets::Bullet b;
    b.pos = {c.x, 0, 0};
    b.vel = {0, 1, 0};
    b.lifetime = 100;
    b.power = 1;
    // False means the bullet is not stopped; it flies on with its lifetime and power unchanged.
    EXPECT_FALSE(flower->TestCollision(&b, 0));
    EXPECT_NEAR(b.vel.x, c.x * c.push, 1e-4);
    EXPECT_EQ(b.vel.y, 1.0f);
    EXPECT_EQ(b.lifetime, 100);
    EXPECT_EQ(b.power, 1.0f);
    ASSERT_EQ(w->sparks->bullets.size(), c.spark ? 1u : 0u);
    if (!c.spark) continue;
    const Bullets::Bullet& s = w->sparks->bullets[0];
    EXPECT_EQ(s.pos, b.pos);
    EXPECT_EQ(s.vel, math3::Vec3<float>(0, 0, 0));
    EXPECT_EQ(s.lifetime, 5);
    // Packing into a shared exponent rounds the channels, so the limits below leave one percent of
    // room.
    const math3::Color<float> colour = UnpackColorRGBE(s.color);
    EXPECT_GE(colour.b, 900 * 0.99f);
    EXPECT_LE(colour.b, 1000 * 1.01f);
    EXPECT_NEAR(colour.g / colour.b, 0.1f, 0.01f);
  }
}

TEST_F(FlowerTest, NullBulletIsABrokenInvariant) {
  // The call must end the process, not throw. The death test runs it in a child process and looks
  // for the word bullet in its error output.
  EXPECT_DEATH(flower->TestCollision(nullptr, 0), "bullet");
}

using FlowerTables = worldtest::LuaTableTest;

TEST_F(FlowerTables, ScriptsSetAndReadEveryMember) {
  Push(
      "{type = 'Flower', health = 0.25, size = 3, time_delta = 7, seed_id = 9, speed_factor = 2, "
      "brightness = 4, draw_bv = true, poly_n = 4, meetup_time = 5, quality = 0.5, pos = {1, 2, 3}, "
      "orientation = {0, 0, 1, 0}}");
  PGameObject o = GlobGameObjectFactory()->NewFromLua(&m);
  lua_pop(L, 1);
  ASSERT_NE(o, nullptr);
  Flower* f = dynamic_cast<Flower*>(o.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->health, 0.25f);
  EXPECT_EQ(f->size, 3.0f);
  EXPECT_EQ(f->time_delta, 7.0f);
  EXPECT_EQ(f->seed_id, 9);
  EXPECT_EQ(f->speed_factor, 2.0f);
  EXPECT_EQ(f->brightness, 4.0f);
  EXPECT_TRUE(f->draw_bv);
  EXPECT_EQ(f->poly_n, 4);
  EXPECT_EQ(f->meetup_time, 5.0f);
  EXPECT_EQ(f->quality, 0.5f);
  EXPECT_EQ(f->pos, math3::Vec3<double>(1, 2, 3));
  EXPECT_EQ(f->orientation.y, 1.0f);
  Push("{get_all = true}");
  ASSERT_TRUE(o->GetDataMembers(&m));
  // Takes the filled table off the stack and gives it a name that the Lua expression below can
  // read.
  lua_setglobal(L, "got");
  EXPECT_EQ(Eval("got.type .. ' ' .. got.poly_n .. ' ' .. tostring(got.draw_bv) .. ' ' .. got.quality"),
            "Flower 4 true 0.5");
}

}  // namespace flower_test

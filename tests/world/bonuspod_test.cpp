// Bonus pods: pickup along the player's path, what each bonus id gives, the expiry of the spawned pod
// and the bullets it ignores, and both classes made from script tables.
#include "world/bonuspod.h"

#include <gtest/gtest.h>

#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/world/world_fixture.h"
#include "world/player.h"
#include "world/world.h"

namespace bonuspod_test {

using luatest::WithoutLineNumbers;

// Checks pods that hand a timed bonus to a player whose path during the last step came close
// enough. Pickup runs through Collide, which compares the pod with the segment between the
// player's previous and current flight views, then credits the bonus time and score and marks the
// pod dead. Ageing and bullet hits run through Update instead, and there the two pod classes
// differ. The world and player are built anew for each test, so nothing carries over.
constexpr double kStep = 1.0 / 70;

class BonusPodTest : public luatest::LuaTest {
 protected:
  BonusPodTest() {
    // The path runs 10 units along x through the origin, where a pod with no position set is
    // expected to be, so such a pod is picked up although both end points are 5 units away.
    player->flight_view.previous.position = {-5, 0, 0};
    player->flight_view.current.position = {5, 0, 0};
  }

  // Reads the pickup counter of the first score window; the tests use it to see that a pickup is
  // scored once.
  int Bonuses() const { return player->score_keeper.windows[0].current[kScoreBonuses]; }

  World w;
  StrongPtr<Player> player = new Player();
};

TEST_F(BonusPodTest, Defaults) {
  StrongPtr<BonusPod> pod = new BonusPod();
  EXPECT_EQ(pod->bonus_id, 0);
  EXPECT_EQ(pod->lifetime, 120.0f);
  EXPECT_EQ(pod->bonus_lifetime, 20.0f);
  EXPECT_EQ(pod->collision_radius, 1.0f);
  EXPECT_FALSE(pod->IsEffectObject());
  EXPECT_EQ(pod->GetHUDCategory(), 2);
  StrongPtr<SimpleBonusPod> simple = new SimpleBonusPod();
  EXPECT_EQ(simple->collision_radius, 1.0f);
  EXPECT_EQ(simple->GetHUDCategory(), 2);
  EXPECT_EQ(simple->GetClassName(), "SimpleBonusPod");
  EXPECT_EQ(pod->GetClassName(), "BonusPod");
}

TEST_F(BonusPodTest, PickupGivesTheBonusOfItsId) {
  // The id is also the index into bonus_time. Ids without a bonus, 7 and -1, still use up the pod
  // and make Collide return true, but they give neither time nor score.
  struct Case {
    int32_t id;
    float aimbot_before;
    float fast, aimbot, fuel;
    int bonuses;
  } cases[] = {
      {0, 0, 20, 0, 0, 1},
      {1, 0, 0, 20, 0, 1},
      {2, 0, 0, 0, 20, 1},
      // A second aim pod in a row adds up.
      {1, 20, 0, 40, 0, 1},
      {7, 0, 0, 0, 0, 0},
      {-1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A new player for each case keeps the times and the score from adding up across cases.
    StrongPtr<Player> p = new Player();
    p->flight_view = player->flight_view;
    // Only index 1 is preset. With 20 already there, a pod worth 20 must give 40, which shows that
    // the time is added and not overwritten.
    p->bonus_time[1] = c.aimbot_before;
    StrongPtr<SimpleBonusPod> pod = new SimpleBonusPod();
    pod->bonus_id = c.id;
    EXPECT_TRUE(pod->Collide(p.get()));
    EXPECT_FALSE(pod->alive);
    EXPECT_EQ(p->bonus_time[0], c.fast);
    EXPECT_EQ(p->bonus_time[1], c.aimbot);
    EXPECT_EQ(p->bonus_time[2], c.fuel);
    EXPECT_EQ(p->score_keeper.windows[0].current[kScoreBonuses], c.bonuses);
    // A used pod gives nothing more.
    EXPECT_FALSE(pod->Collide(p.get()));
    EXPECT_EQ(p->bonus_time[1], c.aimbot);
  }
}

TEST_F(BonusPodTest, ThePathOfTheStepCountsNotOnlyItsEnd) {
  struct Case {
    math3::Vec3<double> at;
    bool picked;
  } cases[] = {
      {{0, 0.5, 0}, true},   // passed between the steps
      {{0, 0, 0.99}, true},  // just within 1.0
      {{0, 1.5, 0}, false},
      {{7, 0, 0}, false},  // beyond the end point
  };
  for (const Case& c : cases) {
    // The sum of the coordinates is just a label for failures; it differs for each case: 0.5,
    // 0.99, 1.5 and 7.
    SCOPED_TRACE(c.at.y + c.at.z + c.at.x);
    StrongPtr<BonusPod> pod = new BonusPod();
    pod->pos = c.at;
    pod->bonus_id = 2;
    EXPECT_EQ(pod->Collide(player.get()), c.picked);
    EXPECT_EQ(pod->alive, !c.picked);
  }
  // The player is shared by the loop, so the two picked pods of 20 each add up to 40, and the
  // score counts two.
  EXPECT_EQ(player->bonus_time[2], 40.0f);
  EXPECT_EQ(Bonuses(), 2);
}

TEST_F(BonusPodTest, OnlyTheLivingPodAndOnlyThePlayer) {
  StrongPtr<BonusPod> pod = new BonusPod();
  StrongPtr<GameObject> other = new GameObject();
  // An object that is not a player must leave the pod alive, so that it can still be picked up
  // later.
  EXPECT_FALSE(pod->Collide(other.get()));
  EXPECT_TRUE(pod->alive);
  // The player's path still crosses this pod, so the refusal can only come from the alive flag.
  pod->alive = false;
  EXPECT_FALSE(pod->Collide(player.get()));
  EXPECT_EQ(player->bonus_time[0], 0.0f);
  EXPECT_EQ(Bonuses(), 0);
}

TEST_F(BonusPodTest, ImagesByIdAndTheUnknownIdLogged) {
  struct Case {
    int32_t id;
    const char* image;
    const char* log;
  } cases[] = {
      {0, "$$data/fast_bullets_pod.png", ""},
      {1, "$$data/aimbot_pod.png", ""},
      {2, "$$data/fuel_pod.png", ""},
      {7, "$$data/question_mark_pod.png", "(N:IconName) 7\n"},
      {-3, "$$data/question_mark_pod.png", "(N:IconName) -3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    StrongPtr<BonusPod> pod = new SimpleBonusPod();
    pod->bonus_id = c.id;
    // The capture lives for one pass of the loop, so each case sees only its own log output. Known
    // ids must log nothing.
    testsupport::CaptureStreams cap;
    EXPECT_EQ(pod->IconName(), c.image);
    EXPECT_EQ(WithoutLineNumbers(cap.Out()), c.log);
  }
}

TEST_F(BonusPodTest, SpawnedPodExpiresAndIgnoresBullets) {
  StrongPtr<SimpleBonusPod> pod = new SimpleBonusPod();
  pod->pos = {1, 1, 1};
  pod->old_pos = {0, 0, 0};
  Bullets::Bullet b;
  // The bullet rests on the pod's own position, so any pod that tests bullets in its update is
  // certain to be hit.
  b.pos = b.old_pos = {1, 1, 1};
  b.lifetime = 10;
  w.player_bullets->bullets.push_back(b);
  pod->Update(&w, kStep);
  EXPECT_TRUE(pod->alive);
  EXPECT_EQ(pod->old_pos, pod->pos);
  EXPECT_TRUE(w.explosions->explosions.empty());
  // 120 s of steps, then it is gone.
  int steps = 1;
  while (pod->alive && steps < 20000) {
    pod->Update(&w, kStep);
    ++steps;
  }
  EXPECT_NEAR(steps, 8401, 2);
  EXPECT_EQ(pod->pos, math3::Vec3<double>(1, 1, 1));

  // The plain pod dies by the same bullet, with an explosion.
  StrongPtr<BonusPod> plain = new BonusPod();
  plain->pos = {1, 1, 1};
  plain->Update(&w, kStep);
  EXPECT_FALSE(plain->alive);
  EXPECT_EQ(w.explosions->explosions.size(), 1u);
}

using PodTables = worldtest::LuaTableTest;

TEST_F(PodTables, BothClassesFromScriptTablesWithTheirMembers) {
  for (const char* type : {"BonusPod", "SimpleBonusPod"}) {
    SCOPED_TRACE(type);
    Push(std::string("{type = '") + type +
         "', bonus_id = 2, lifetime = 3.5, bonus_lifetime = 7, "
         "pos = {1, 2, 3}}");
    PGameObject o = GlobGameObjectFactory()->NewFromLua(&m);
    lua_pop(L, 1);
    ASSERT_NE(o, nullptr);
    BonusPod* pod = dynamic_cast<BonusPod*>(o.get());
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->GetClassName(), type);
    EXPECT_EQ(pod->bonus_id, 2);
    EXPECT_EQ(pod->lifetime, 3.5f);
    EXPECT_EQ(pod->bonus_lifetime, 7.0f);
    EXPECT_EQ(pod->pos, math3::Vec3<double>(1, 2, 3));
    // Here the keys name the members wanted and their zeros are only placeholders: GetDataMembers
    // replaces them with the pod's values, as the result "2 1" shows.
    Push("{type = 0, bonus_id = 0, collision_radius = 0}");
    ASSERT_TRUE(o->GetDataMembers(&m));
    lua_setglobal(L, "got");
    EXPECT_EQ(Eval("got.type .. ' ' .. got.bonus_id .. ' ' .. got.collision_radius"),
              std::string(type) + " 2 1");
  }
}

}  // namespace bonuspod_test

// The world's containers and ids, its random draws, and the default object that a player bullet
// blows up.
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "world/worldrandom.h"

namespace {

// Checks a freshly built World, the random directions, and the base object update that reacts to
// player bullets. Each list has its own id base, 0x01000000 apart, while all_lists holds the lists
// in another order, with enemy bullets ahead of player bullets. The update tests call Update
// directly on an object that was never added to the world, so the effects seen come from that call
// and not from a whole step.
TEST(World, ContainersGetTheirIdBasesAndStepInOrder) {
  testsupport::CaptureStreams cap;
  World w;
  const std::string out = cap.Out();
  EXPECT_NE(out.find(":World) World::World\n"), std::string::npos) << out;
  EXPECT_EQ(w.objects->id_base, 0x00000000);
  EXPECT_EQ(w.player_bullets->id_base, 0x01000000);
  EXPECT_EQ(w.enemy_bullets->id_base, 0x02000000);
  EXPECT_EQ(w.sparks->id_base, 0x03000000);
  EXPECT_EQ(w.explosions->id_base, 0x04000000);
  EXPECT_EQ(w.enemy_bullets->enemy, 1);
  EXPECT_EQ(w.player_bullets->enemy, 0);
  EXPECT_EQ(w.sparks->enemy, 0);
  const std::vector<GameObjectList*> order = {w.objects.get(), w.enemy_bullets.get(), w.player_bullets.get(),
                                              w.sparks.get(), w.explosions.get()};
  ASSERT_EQ(w.all_lists->lists.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(w.all_lists->lists[i].get(), order[i]) << i;
  ASSERT_NE(w.player.get(), nullptr);
  EXPECT_EQ(w.frame_counter, 0);
  EXPECT_FALSE(w.started);
}

// The mean of 2000 independent, evenly spread unit vectors has a length of about 1 / sqrt(2000) =
// 0.022. The 0.05 limit leaves room for chance but catches a lean to one side.
TEST(World, RandomUnitVectorsAreUnitAndCoverTheSphere) {
  MT19937 random(3);
  math3::Vec3<double> sum;
  for (int i = 0; i < 2000; ++i) {
    const math3::Vec3<float> v = RandomUnitVector(random);
    EXPECT_NEAR(v.Length(), 1.0f, 1e-5f);
    sum += math3::Vec3<double>(v);
  }
  EXPECT_LT(sum.Length() / 2000, 0.05);
}

class DefaultObjectUpdate : public luatest::LuaTest {
 protected:
  Bullets::Bullet BulletAt(float x) {
    Bullets::Bullet b;
    b.pos = b.old_pos = {x, 0, 0};
    return b;
  }
  World w;
};

// The limit is strict: a bullet at 11.0 is exactly 1 away and does nothing, one at 10.99 kills.
// That case puts a far bullet first, so the search must go on past a miss.
TEST_F(DefaultObjectUpdate, PlayerBulletWithinOneBlowsTheObjectUp) {
  struct Case {
    const char* name;
    std::vector<float> bullets;  // x of player bullets; the object is at (10, 0, 0)
    bool enemy;
    bool dies;
  } cases[] = {
      {"none", {}, false, false},
      {"at 1.0", {11.0f}, false, false},
      {"just inside", {0, 10.99f}, false, true},
      {"enemy bullet", {10.0f}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one world, so what an earlier explosion left must go before the counts below
    // mean anything.
    w.player_bullets->Clear();
    w.enemy_bullets->Clear();
    w.explosions->explosions.clear();
    w.sparks->Clear();
    for (float x : c.bullets) (c.enemy ? w.enemy_bullets : w.player_bullets)->bullets.push_back(BulletAt(x));
    PGameObject o = new RotatableObject();
    o->pos = o->old_pos = {10, 0, 0};
    o->Update(&w, 0.014285);
    EXPECT_EQ(o->alive, !c.dies);
    EXPECT_EQ(o->pos, math3::Vec3<double>(10, 0, 0));
    EXPECT_EQ(w.explosions->explosions.size(), c.dies ? 1u : 0u);
    EXPECT_EQ(w.sparks->bullets.size(), c.dies ? 1000u : 0u);
    if (c.dies) {
      EXPECT_EQ(w.explosions->explosions[0].pos, math3::Vec3<float>(10, 0, 0));
    }
  }
}

// The bullet sits right on the object, so only the alive flag can hold the explosion back.
TEST_F(DefaultObjectUpdate, DeadObjectExplodesNoMore) {
  w.player_bullets->bullets.push_back(BulletAt(10));
  PGameObject o = new GameObject();
  o->pos = {10, 0, 0};
  o->alive = false;
  o->Update(&w, 0.014285);
  EXPECT_TRUE(w.explosions->explosions.empty());
}

}  // namespace

// Bouncy balls: bullets absorbed in the ball's own update (with the record moved into the hole tested
// in the same step), the push, blip and sparks of a hit, heating, cooling and drag.
#include "world/bouncyball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/soundbuffers.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/world/world_fixture.h"
#include "world/soundobject.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace bouncyball_test {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

// Checks a ball that swallows player bullets and turns each hit into a push, a short sound, sparks
// and heat. Everything happens inside the ball's update: hits are handled first, then the ball
// moves, slows down and cools, so expected values after a hit already contain one step of decay.
// Sounds and sparks land in the world from GetWorld(), which is shared between tests, so the
// fixture clears its lists beforehand and its objects afterwards.
constexpr double kStep = 1.0 / 70;

class BouncyBallTest : public luatest::LuaTest {
 protected:
  BouncyBallTest() {
    w->objects->Clear();
    w->sparks->Clear();
    w->player_bullets->Clear();
    w->enemy_bullets->Clear();
  }
  ~BouncyBallTest() override { w->objects->Clear(); }

  // A bullet crossing x = x0 along +z through the step.
  static Bullets::Bullet Crossing(float x0, float speed = 60) {
    Bullets::Bullet b;
    b.old_pos = {x0, 0, -1};
    b.pos = {x0, 0, 1};
    b.vel = {0, 0, speed};
    b.lifetime = 100;
    b.owner = 2;
    b.power = 1;
    return b;
  }
  // Picks the sounds out of the world's objects. The pointers are not owning, so they must not be
  // used after the objects are cleared.
  std::vector<SoundObject*> Sounds() const {
    std::vector<SoundObject*> found;
    for (const auto& entry : w->objects->objects)
      if (auto* s = dynamic_cast<SoundObject*>(entry.second.get())) found.push_back(s);
    return found;
  }

  World* w = GetWorld();
  StrongPtr<BouncyBall> ball = new BouncyBall();
};

TEST_F(BouncyBallTest, Defaults) {
  EXPECT_EQ(ball->radius, 0.2f);
  EXPECT_EQ(ball->min_temperature, 3000.0f);
  EXPECT_EQ(ball->temperature, 3000.0f);
  EXPECT_FALSE(ball->IsAimbotTarget(w->player.get()));
  EXPECT_EQ(ball->GetHUDCategory(), 0);
  EXPECT_EQ(ball->GetClassName(), "BouncyBall");
  Bullets::Bullet b = Crossing(0);
  // Both general collision hooks decline, even for a bullet through the centre, since the ball
  // absorbs bullets in Update.
  EXPECT_FALSE(ball->TestCollision(&b, 0));
  EXPECT_FALSE(ball->Collide(w->player.get()));
}

TEST_F(BouncyBallTest, AbsorbsHitsAndTestsTheMovedRecordInTheSameStep) {
  // Hit, miss, hit: the last one moves into the first one's place and is absorbed too.
  w->player_bullets->bullets = {Crossing(0), Crossing(1), Crossing(0.1f)};
  w->enemy_bullets->bullets = {Crossing(0)};
  // Slot 0 is hit and takes the record with x = 0.1; that one is hit too and the slot takes the
  // record with x = 1, which misses and stays. Moving on after the first removal would let the
  // second bullet through.
  ball->Update(w, kStep);
  ASSERT_EQ(w->player_bullets->bullets.size(), 1u);
  EXPECT_EQ(w->player_bullets->bullets[0].pos.x, 1.0f);
  EXPECT_EQ(w->enemy_bullets->bullets.size(), 1u);  // enemy bullets pass through
  // Two hits at 40 sparks each.
  EXPECT_EQ(w->sparks->bullets.size(), 80u);
  EXPECT_EQ(Sounds().size(), 2u);
}

TEST_F(BouncyBallTest, AHitPushesBlipsAndHeats) {
  w->player_bullets->bullets = {Crossing(0)};
  ball->Update(w, kStep);
  // Struck head-on at (0, 0, -0.2): pushed along +z by 0.0008 * 60.
  const float push = 0.0008f * 60;
  // The drag of exp(-0.1 / 70) is already in the velocity, but the position below moved by the
  // full push of 0.048, about 0.00069 in the step. So the move comes before the drag.
  EXPECT_NEAR(ball->vel.z, push * std::exp(-0.1 * kStep), 1e-6);
  EXPECT_NEAR(ball->pos.z, push * kStep, 1e-7);
  const std::vector<SoundObject*> sounds = Sounds();
  ASSERT_EQ(sounds.size(), 1u);
  // The sound sits on the surface where the bullet entered. The tolerance is smaller than the
  // ball's move in this step, so the point must be taken before the ball moves.
  EXPECT_NEAR(sounds[0]->pos.z, -0.2, 1e-6);
  EXPECT_EQ(sounds[0]->al_buffer, GetBlipSoundBuffer());
  EXPECT_NEAR(sounds[0]->vel.z, -6, 1e-5);
  EXPECT_DOUBLE_EQ(sounds[0]->lifetime, 1.0 / 70);
  EXPECT_EQ(sounds[0]->sound_gain, 0.5f);
  EXPECT_EQ(sounds[0]->sound_pitch, 2.0f);  // still cold at the blip
  ASSERT_EQ(w->sparks->bullets.size(), 40u);
  EXPECT_NEAR(w->sparks->bullets[0].pos.z, -0.2f, 1e-6);
  EXPECT_NEAR(w->sparks->bullets[0].vel.Length(), 30, 1e-3);
  // Heated by 60 * 5 / 6 = 50 kelvin, then one step of cooling.
  EXPECT_NEAR(ball->temperature, 3000 + 50 * std::exp(-kStep), 1e-2);
}

TEST_F(BouncyBallTest, CoolsWithATimeConstantOfOneSecond) {
  ball->temperature = 3050;
  for (int i = 0; i < 70; ++i) ball->Update(w, kStep);
  // Only the excess over min_temperature decays: after 70 steps, one second, 50 * exp(-1) leaves
  // about 18.4 above 3000.
  EXPECT_NEAR(ball->temperature, 3000 + 50 * std::exp(-1.0), 0.01);
}

TEST_F(BouncyBallTest, AtRestStaysAndPushedLosesTenPercentPerSecond) {
  ball->Update(w, kStep);
  EXPECT_EQ(ball->pos, Vec3d(0, 0, 0));
  EXPECT_EQ(ball->vel, Vec3f(0, 0, 0));
  ball->vel = {1, 0, 0};
  for (int i = 0; i < 70; ++i) ball->Update(w, kStep);
  EXPECT_NEAR(ball->vel.x, std::exp(-0.1), 1e-5);
  // Dividing by one step's drag recovers the velocity that the last move used, so the distance
  // from old_pos to pos is checked against the speed before slowing.
  EXPECT_NEAR(ball->old_pos.x, ball->pos.x - ball->vel.x / std::exp(-0.1 * kStep) * kStep, 1e-7);
  EXPECT_EQ(ball->collision_radius, 0.2f);
}

using BouncyBallTables = worldtest::LuaTableTest;

TEST_F(BouncyBallTables, ScriptsSetAndReadEveryMember) {
  Push("{type = 'BouncyBall', radius = 0.5, min_temperature = 2000, temperature = 4000}");
  PGameObject o = GlobGameObjectFactory()->NewFromLua(&m);
  lua_pop(L, 1);
  BouncyBall* b = dynamic_cast<BouncyBall*>(o.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->radius, 0.5f);
  EXPECT_EQ(b->min_temperature, 2000.0f);
  EXPECT_EQ(b->temperature, 4000.0f);
  // With get_all the members need not be named one by one in the request.
  Push("{get_all = true}");
  ASSERT_TRUE(o->GetDataMembers(&m));
  lua_setglobal(L, "got");
  EXPECT_EQ(Eval("got.type .. ' ' .. got.radius .. ' ' .. got.temperature"), "BouncyBall 0.5 4000");
}

}  // namespace bouncyball_test

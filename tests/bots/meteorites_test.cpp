// The meteorite swarm on its own: the random sequence of its steps, shedding, drag, deaths, the
// coupling of the object to its core, the safety limit on its growth, and what it stays out of.
#include "bots/meteorites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/world/world_fixture.h"
#include "utils/colorramp.h"
#include "utils/rgbe.h"
#include "world/collisiondetector.h"
#include "world/worldrandom.h"

namespace meteorites_test {

using Vec3f = math3::Vec3<float>;

constexpr double kStep = 1.0 / 70;

// The swarm's own sequence, as a reference.
struct Sequence {
  float Next() {
    b = b * 134775813u + 1u;
    return static_cast<float>(b) * 0x1p-32f;
  }
  uint32_t b;
};

static int32_t Countdown(float r, float plus) {
  return static_cast<int32_t>(std::log(r + 1e-6f) * -10.0f + plus);
}

static float Drag(float mass) {
  return static_cast<float>(1 - 0.01 * kStep / (static_cast<double>(mass) + 0.001));
}

static MeteoriteParticle Particle(const Vec3f& pos, const Vec3f& vel, float mass, int32_t countdown) {
  return {pos, pos, vel, PackColorRGBE({1, 1, 1}), mass, countdown};
}

class MeteoritesTest : public worldtest::LuaTableTest {
 protected:
  MeteoritesTest() { FirstRandomGenerator().seed(kSeed); }

  // Appends a head and its tail.
  void AddPair(const Vec3f& pos, const Vec3f& vel, float mass, int32_t countdown) {
    swarm->particles.push_back(Particle(pos, vel, mass, countdown));
    swarm->particles.push_back(Particle(pos, vel, mass, -1));
  }
  // The core pair, with the object's state to match, as a flying swarm has it.
  void AddCore(const Vec3f& vel, float mass, int32_t countdown) {
    swarm->vel = vel;
    swarm->mass = mass;
    AddPair(Vec3f(swarm->pos), vel, mass, countdown);
  }
  size_t Pairs() const { return swarm->particles.size() / 2; }

  static constexpr uint32_t kSeed = 21;
  StrongPtr<Meteorites> swarm = new Meteorites();
  MT19937 reference{kSeed};
};

TEST_F(MeteoritesTest, StaysOutOfCollisionsHUDAndRadar) {
  EXPECT_EQ(swarm->GetClassName(), "Meteorites");
  EXPECT_FALSE(swarm->radar_visible);
  EXPECT_EQ(swarm->GetHUDCategory(), -1);
  EXPECT_FALSE(swarm->IsAimbotTarget(nullptr));
  swarm->collision_radius = 5;
  CollisionDetector detector;
  swarm->AddToCollisionDetector(nullptr, &detector);
  EXPECT_TRUE(detector.entries.empty());
  // Scripts create it by name and see its members with their defaults.
  Push("{type = 'Meteorites', max_count = 1}");
  PGameObject o = GlobGameObjectFactory()->NewFromLua(&m);
  lua_pop(L, 1);
  ASSERT_NE(dynamic_cast<Meteorites*>(o.get()), nullptr);
  Push("{get_all = true}");
  ASSERT_TRUE(o->GetDataMembers(&m));
  lua_setglobal(L, "got");
  EXPECT_EQ(Eval("got.type .. ' ' .. got.max_count .. ' ' .. got.lifetime .. ' ' .. got.streak_len .. ' ' .. "
                 "got.mass .. ' ' .. got.min_speed .. ' ' .. tostring(got.core_erodes) .. ' ' .. "
                 "tostring(got.core_slows) .. ' ' .. got.brightness"),
            "Meteorites 1 10000 2 10 0.10000000149012 true true 1");
}

TEST_F(MeteoritesTest, TheCoreIsBornFromTheObjectWithOneDraw) {
  // A seed whose core waits 18 steps before it sheds.
  FirstRandomGenerator().seed(5);
  reference.seed(5);
  swarm->pos = {1, 2, 3};
  swarm->old_pos = {0, 2, 3};
  swarm->vel = {70, 0, 0};
  swarm->Update(nullptr, kStep);
  Sequence s{static_cast<uint32_t>(reference())};
  EXPECT_TRUE(FirstRandomGenerator() == reference);
  ASSERT_EQ(swarm->particles.size(), 2u);
  const MeteoriteParticle& head = swarm->particles[0];
  const MeteoriteParticle& tail = swarm->particles[1];
  EXPECT_EQ(head.countdown, Countdown(s.Next(), 0) - 1);
  EXPECT_EQ(tail.countdown, -1);
  EXPECT_EQ(head.colour, PackColorRGBE({1, 1, 1}));
  EXPECT_EQ(tail.colour, head.colour);
  EXPECT_FLOAT_EQ(head.mass, 10);
  EXPECT_FLOAT_EQ(head.pos.x, 2);
  EXPECT_FLOAT_EQ(head.old_pos.x, 1);
  EXPECT_FLOAT_EQ(head.vel.x, 70 * Drag(10));
  // The tail stayed where the head was; its offset grows towards the wanted streak by at most 10
  // units per second.
  EXPECT_FLOAT_EQ(head.pos.x - tail.pos.x, static_cast<float>(1 + 10 * kStep));
  // With the core alone the object keeps its own state.
  EXPECT_EQ(swarm->pos.x, 1);
  EXPECT_EQ(swarm->vel.x, 70);
  EXPECT_TRUE(swarm->alive);
}

TEST_F(MeteoritesTest, SheddingConservesMassAndKicksTheFragment) {
  swarm->max_count = 1;  // only reported
  AddCore({5, 0, 0}, 10, 1);
  swarm->Update(nullptr, kStep);

  Sequence s{static_cast<uint32_t>(reference())};
  const float u = static_cast<float>(0.1 * (reference() / 4294967295.0));
  const int32_t countdown = Countdown(s.Next(), 1);
  const float r1 = s.Next(), r2 = s.Next(), r3 = s.Next();
  const math3::Color<float> ramp = ColorRamp(s.Next());
  EXPECT_TRUE(FirstRandomGenerator() == reference);
  ASSERT_GT(countdown, 1) << "pick a seed whose fragment does not shed again at once";

  ASSERT_EQ(Pairs(), 2u);
  const MeteoriteParticle& core = swarm->particles[0];
  const MeteoriteParticle& fragment = swarm->particles[2];
  EXPECT_FLOAT_EQ(core.mass, (1 - u) * 10);
  EXPECT_FLOAT_EQ(fragment.mass, u * 10);
  EXPECT_FLOAT_EQ(core.mass + fragment.mass, 10);
  EXPECT_EQ(core.countdown, countdown);
  // The fragment was visited in the same step.
  EXPECT_EQ(fragment.countdown, countdown - 1);
  EXPECT_EQ(swarm->particles[3].countdown, -1);
  EXPECT_EQ(fragment.colour, PackColorRGBE({ramp.r + 0.5f, ramp.g + 0.5f, ramp.b + 0.5f}));
  const Vec3f kick = Vec3f(r1 - 0.5f, r2 - 0.5f, r3 - 0.5f) * 0.5f;
  const float k = Drag(fragment.mass);
  EXPECT_FLOAT_EQ(fragment.vel.x, (5 + kick.x) * k);
  EXPECT_FLOAT_EQ(fragment.vel.y, kick.y * k);
  EXPECT_FLOAT_EQ(fragment.vel.z, kick.z * k);
  EXPECT_FLOAT_EQ(core.vel.x, 5 * Drag(core.mass));
  // From now on the object follows its core.
  EXPECT_EQ(swarm->pos.x, static_cast<double>(core.pos.x));
  EXPECT_EQ(swarm->vel.x, core.vel.x);
  EXPECT_EQ(swarm->mass, core.mass);
}

TEST_F(MeteoritesTest, DragIsStrongerForLightParticlesAndTheStreakFollows) {
  AddCore({2, 0, 0}, 10, 1000);
  AddPair({0, 5, 0}, {2, 0, 0}, 0.01f, 1000);
  for (int i = 0; i < 200; ++i) swarm->Update(nullptr, kStep);
  const MeteoriteParticle& heavy = swarm->particles[0];
  const MeteoriteParticle& light = swarm->particles[2];
  EXPECT_NEAR(heavy.vel.x, 2 * std::pow(Drag(10), 200), 1e-4);
  EXPECT_NEAR(light.vel.x, 2 * std::pow(Drag(0.01f), 200), 1e-4);
  EXPECT_LT(light.vel.x, heavy.vel.x);
  // After long enough the tail rests at the head minus velocity times streak_len.
  EXPECT_NEAR(light.pos.x - swarm->particles[3].pos.x, light.vel.x * 2, 1e-4);
  EXPECT_EQ(swarm->particles[3].mass, light.mass);
}

TEST_F(MeteoritesTest, SwarmsThatDieAtTheirFirstUpdate) {
  struct Case {
    const char* name;
    float lifetime;
    Vec3f vel;
    int draws;
  } cases[] = {
      {"born still", 10000, {0, 0, 0}, 1},
      {"slower than min_speed", 10000, {0.09f, 0, 0}, 1},
      {"lifetime out", -1, {5, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FirstRandomGenerator().seed(kSeed);
    StrongPtr<Meteorites> s = new Meteorites();
    s->lifetime = c.lifetime;
    s->vel = c.vel;
    s->Update(nullptr, kStep);
    EXPECT_FALSE(s->alive);
    EXPECT_TRUE(s->particles.empty());
    MT19937 r(kSeed);
    r.discard(static_cast<unsigned long long>(c.draws));
    EXPECT_TRUE(FirstRandomGenerator() == r);
  }
}

TEST_F(MeteoritesTest, DyingPairsAreReplacedByTheLast) {
  swarm->min_mass = 0.5f;
  AddCore({3, 0, 0}, 10, 1000);
  AddPair({1, 0, 0}, {3, 0, 0}, 0.1f, 1000);   // too light
  AddPair({2, 0, 0}, {0.05f, 0, 0}, 5, 1000);  // too slow
  AddPair({3, 0, 0}, {3, 0, 0}, 5, 1000);
  swarm->Update(nullptr, kStep);
  ASSERT_EQ(Pairs(), 2u);
  EXPECT_TRUE(swarm->alive);
  // The last pair took the first dead one's place, was visited there and moved.
  EXPECT_FLOAT_EQ(swarm->particles[2].old_pos.x, 3);
  EXPECT_EQ(swarm->particles[3].countdown, -1);

  // A fragment lighter than min_mass dies in the step that sheds it.
  swarm->particles.resize(2);
  swarm->particles[0].countdown = 1;
  swarm->min_mass = 1.5f;
  swarm->Update(nullptr, kStep);
  EXPECT_EQ(Pairs(), 1u);

  // The core's death is the swarm's, though other pairs live on.
  AddPair({3, 0, 0}, {3, 0, 0}, 5, 1000);
  swarm->mass = 1;
  swarm->Update(nullptr, kStep);
  EXPECT_FALSE(swarm->alive);
  EXPECT_EQ(Pairs(), 1u);
}

TEST_F(MeteoritesTest, TheObjectFollowsItsCoreAsItsFlagsSay) {
  for (const bool follow : {true, false}) {
    SCOPED_TRACE(follow);
    StrongPtr<Meteorites> s = new Meteorites();
    s->core_slows = follow;
    s->core_erodes = follow;
    s->vel = {4, 0, 0};
    s->mass = 2;
    s->particles = {Particle({0, 0, 0}, {4, 0, 0}, 2, 1), Particle({0, 0, 0}, {4, 0, 0}, 2, -1),
                    Particle({0, 0, 0}, {4, 0, 0}, 0.01f, 1000), Particle({0, 0, 0}, {4, 0, 0}, 0.01f, -1)};
    s->Update(nullptr, kStep);
    s->Update(nullptr, kStep);
    EXPECT_FLOAT_EQ(static_cast<float>(s->pos.x), s->particles[0].pos.x);
    EXPECT_FLOAT_EQ(static_cast<float>(s->old_pos.x), s->particles[0].old_pos.x);
    EXPECT_EQ(s->vel.x == 4, !follow);
    EXPECT_EQ(s->vel.x == s->particles[0].vel.x, follow);
    // The core shed a fragment in the first step.
    EXPECT_EQ(s->mass < 2, follow);
  }
}

TEST_F(MeteoritesTest, AFullSwarmDropsFragmentsButKeepsItsDraws) {
  AddCore({1, 0, 0}, 1, 1000);
  swarm->particles.resize(Meteorites::kMaxElements, swarm->particles[0]);
  for (size_t i = 1; i < swarm->particles.size(); i += 2) swarm->particles[i].countdown = -1;
  swarm->particles[2].countdown = 1;
  testsupport::CaptureStreams capture;
  swarm->Update(nullptr, kStep);
  swarm->particles[4].countdown = 1;
  swarm->Update(nullptr, kStep);
  EXPECT_EQ(luatest::WithoutLineNumbers(capture.Out()),
            "(N:Shed) swarm of 1048576 elements is full: fragments dropped\n");
  EXPECT_EQ(swarm->particles.size(), Meteorites::kMaxElements);

  // Each of the two steps drew once, and each shedding once more, as an unlimited swarm does.
  Sequence s{static_cast<uint32_t>(reference())};
  reference.discard(3);
  EXPECT_TRUE(FirstRandomGenerator() == reference);
  EXPECT_EQ(swarm->particles[2].countdown, Countdown(s.Next(), 1) - 1);
  // The head keeps the mass of the fragment it could not shed.
  EXPECT_FLOAT_EQ(swarm->particles[2].mass, 1);
}

}  // namespace meteorites_test

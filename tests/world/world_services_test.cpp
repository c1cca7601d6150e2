// The world's services: random arena positions, explosions, pods, bots, firework bursts, objects made,
// read and written from script tables, and the position of any id.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/world/services_fixture.h"
#include "world/bonuspod.h"
#include "world/fireworkfragment.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace {

using luatest::WithoutLineNumbers;
using worldtest::ServicesTest;
using worldtest::Uniform;

// --- RandomPosition

// The shared fixture under this file's name.
using WorldServicesTest = ServicesTest;

// Neither case lacks points: ten exist, but one arena is unfinished and the other has a single
// uploaded point. Both must fall back to the cube of side 100 around the origin.
TEST_F(WorldServicesTest, RandomPositionOutsideAFinishedArenaIsInTheCubeFirstDrawGivingZ) {
  struct Case {
    const char* name;
    bool finished;
    int uploaded;
  } cases[] = {{"building", false, 10}, {"finished with one point", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.arena.points.resize(10);
    w.arena.finished = c.finished;
    w.arena.uploaded = c.uploaded;
    FirstRandomGenerator().seed(11);
    // The copy foretells the draws without using up the real generator. The first draw belongs to
    // z and the third to x; a draw of 0.75 becomes (0.75 - 0.5) * 100 = 25.
    MT19937 copy = FirstRandomGenerator();
    const double ua = Uniform(copy()), ub = Uniform(copy()), uc = Uniform(copy());
    const math3::Vec3<float> p = w.RandomPosition();
    EXPECT_EQ(p.x, static_cast<float>((uc - 0.5) * 100));
    EXPECT_EQ(p.y, static_cast<float>((ub - 0.5) * 100));
    EXPECT_EQ(p.z, static_cast<float>((ua - 0.5) * 100));
    // Equal states mean that the call took exactly three draws, so a seeded sequence elsewhere
    // stays in step.
    EXPECT_TRUE(FirstRandomGenerator() == copy);
  }
  // Each bound starts at the opposite face, so the first sample replaces it. The arena is still as
  // the last case left it, so these samples come from the cube too.
  math3::Vec3<float> lo(50, 50, 50), hi(-50, -50, -50);
  for (int i = 0; i < 500; ++i) {
    const math3::Vec3<float> p = w.RandomPosition();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // With 500 samples, the chance that none falls within 5 units of a given face is 0.95^500, about
  // 7e-12. Missing this band therefore means a wrong range, not bad luck.
  for (float v : {lo.x, lo.y, lo.z}) EXPECT_TRUE(v >= -50 && v < -45) << v;
  for (float v : {hi.x, hi.y, hi.z}) EXPECT_TRUE(v < 50 && v > 45) << v;
}

TEST_F(WorldServicesTest, RandomPositionInAFinishedArenaIsAnUploadedPoint) {
  // Point i lies at x = 10 i (scale 2); only the first five are uploaded.
  for (int i = 0; i < 8; ++i) w.arena.points.push_back({5.0f * i, 1, 0, 0});
  w.arena.offset = {0, 0, 0};
  // The scale applies to all three coordinates: a stored y of 1 comes back as 2, which the loop
  // below checks on every draw.
  w.arena.scale = 2;
  w.arena.uploaded = 5;
  w.arena.finished = true;
  FirstRandomGenerator().seed(3);
  std::map<float, int> hits;
  for (int i = 0; i < 200; ++i) {
    const math3::Vec3<float> p = w.RandomPosition();
    EXPECT_EQ(p.y, 2.0f);
    ++hits[p.x];
  }
  // Five different x values mean that points 5 to 7 were left out though they are in the list. An
  // even choice gives about 40 hits each, so the floor of 20 leaves room for chance. The products
  // are exact in float, which makes them usable as map keys.
  ASSERT_EQ(hits.size(), 5u);
  for (const auto& [x, n] : hits) {
    EXPECT_TRUE(x == 0 || x == 10 || x == 20 || x == 30 || x == 40) << x;
    EXPECT_GT(n, 20) << x;
  }
}

// --- Explosion

TEST_F(WorldServicesTest, ExplosionAddsOneBallAndItsSparks) {
  // Fixes the random sequence behind the sparks, so the count of long lifetimes below repeats from
  // run to run.
  SecondRandomGenerator().seed(7);
  w.Explosion({1, 2, 3}, 50, 2.0f, 4.0f);
  ASSERT_EQ(w.explosions->explosions.size(), 1u);
  const Explosions::Explosion& e = w.explosions->explosions[0];
  EXPECT_EQ(e.pos, math3::Vec3<float>(1, 2, 3));
  EXPECT_EQ(e.radius, 0);
  EXPECT_EQ(e.growth, 2.0f);
  EXPECT_EQ(e.energy, 30000);
  EXPECT_EQ(e.min_energy, 4000);
  EXPECT_EQ(e.decay, 1.5f);
  ASSERT_EQ(w.sparks->bullets.size(), 50u);
  int longer_than_mean = 0;
  for (const Bullets::Bullet& s : w.sparks->bullets) {
    EXPECT_EQ(s.pos, math3::Vec3<float>(1, 2, 3));
    EXPECT_LE(s.vel.Length(), 2.0f);
    EXPECT_GE(s.lifetime, 0);
    // Lifetimes are exponential around 210 * size / speed = 420 steps.
    longer_than_mean += s.lifetime > 420;
  }
  // In an exponential distribution a share of 1/e, about 37 %, lies above the mean: some 18 of 50
  // sparks. The wide limits reject a constant lifetime, where all or none would be longer.
  EXPECT_GT(longer_than_mean, 5);
  EXPECT_LT(longer_than_mean, 35);
  // The ball and the sparks live in their own lists and are not announced as created objects.
  EXPECT_EQ(Created(), "");
}

TEST_F(WorldServicesTest, ExplosionWithoutSparksAddsOnlyTheBall) {
  w.Explosion({0, 0, 0}, 0, 1.0f, 1.0f);
  EXPECT_EQ(w.explosions->explosions.size(), 1u);
  EXPECT_TRUE(w.sparks->bullets.empty());
  // A vanishing speed gives lifetimes beyond the range of a step count; they are capped.
  w.Explosion({0, 0, 0}, 10, 1e-30f, 1.0f);
  // Here 210 * size / speed is 2.1e32, far beyond a 32-bit integer. Converting such a value
  // without a cap is undefined in C++ and often yields a negative number, which the check below
  // would catch.
  ASSERT_EQ(w.sparks->bullets.size(), 10u);
  for (const Bullets::Bullet& s : w.sparks->bullets) EXPECT_GE(s.lifetime, 0);
}

TEST_F(WorldServicesTest, ExplosionWithoutPositiveSpeedOrSizeIsRefused) {
  struct Case {
    float speed;
    float size;
    const char* line;
  } cases[] = {
      {0, 1, "(N:Explosion) Explosion refused: speed 0 and size 1 must be above 0\n"},
      {-2, 1, "(N:Explosion) Explosion refused: speed -2 and size 1 must be above 0\n"},
      {1, 0, "(N:Explosion) Explosion refused: speed 1 and size 0 must be above 0\n"},
      {1, -0.5f, "(N:Explosion) Explosion refused: speed 1 and size -0.5 must be above 0\n"},
      {NAN, 1, "(N:Explosion) Explosion refused: speed nan and size 1 must be above 0\n"},
  };
  // All cases share one world, so anything a refused call had added would also show in the cases
  // after it. NaN compares false with everything: a test for "speed <= 0" would let it through,
  // while requiring "speed > 0" refuses it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testsupport::CaptureStreams cap;
    w.Explosion({0, 0, 0}, 10, c.speed, c.size);
    EXPECT_EQ(WithoutLineNumbers(cap.Out()), c.line);
    EXPECT_EQ(cap.Err(), "");
    EXPECT_TRUE(w.explosions->explosions.empty());
    EXPECT_TRUE(w.sparks->bullets.empty());
  }
}

// --- SpawnBonusPod

// Seeds the first generator so that the next pod is of kind 1.
void SeedForKind1() {
  // Repeats the pod's own choice on a probe: the low two bits give 0 to 3, and a 3 is drawn again,
  // leaving three equally likely kinds. Low bits of 3, 3, 1 thus give kind 1. If SpawnBonusPod
  // changes how it draws, this loop must change with it.
  for (uint32_t seed = 1;; ++seed) {
    MT19937 probe(seed);
    uint32_t kind = probe() & 3;
    while (kind == 3) kind = probe() & 3;
    if (kind == 1) {
      // Seeding the real generator afresh puts it before the draws that the probe has made, so the
      // next pod repeats them.
      FirstRandomGenerator().seed(seed);
      return;
    }
  }
}

TEST_F(WorldServicesTest, AimPodTimesFollowTheDifficulty) {
  struct Case {
    int difficulty;
    float lifetime;
    float bonus_lifetime;
    // The setting holds no difficulty beyond the Game page's: -1 is held as 0, 7 as 4.
  } cases[] = {{-1, 120, 20}, {0, 120, 20}, {1, 120, 20}, {2, 60, 15}, {3, 40, 8}, {4, 30, 5}, {7, 30, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difficulty);
    // With the previous pod gone, the first map entry below is the one just spawned.
    ClearObjects();
    game_difficulty.Set(c.difficulty);
    // Must come directly before the spawn, since any draw in between would shift the sequence and
    // could change the kind.
    SeedForKind1();
    w.SpawnBonusPod({1, 2, 3});
    ASSERT_EQ(w.objects->objects.size(), 1u);
    auto* pod = dynamic_cast<SimpleBonusPod*>(w.objects->objects.begin()->second.get());
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->bonus_id, 1);
    EXPECT_EQ(pod->lifetime, c.lifetime);
    EXPECT_EQ(pod->bonus_lifetime, c.bonus_lifetime);
    EXPECT_EQ(pod->pos, math3::Vec3<double>(1, 2, 3));
    EXPECT_EQ(pod->old_pos, math3::Vec3<double>(1, 2, 3));
    EXPECT_EQ(Created(), Ids());
  }
}

TEST_F(WorldServicesTest, PodKindsAreEvenlyDrawnAndOnlyKind1FollowsTheDifficulty) {
  game_difficulty.Set(3);
  FirstRandomGenerator().seed(5);
  int kinds[3] = {0, 0, 0};
  for (int i = 0; i < 600; ++i) w.SpawnBonusPod({0, 0, 0});
  ASSERT_EQ(w.objects->objects.size(), 600u);
  for (const auto& entry : w.objects->objects) {
    const auto* pod = static_cast<const BonusPod*>(entry.second.get());
    // Stops the test before an unexpected kind could index outside the counters.
    ASSERT_TRUE(pod->bonus_id >= 0 && pod->bonus_id <= 2) << pod->bonus_id;
    ++kinds[pod->bonus_id];
    const bool aim = pod->bonus_id == 1;
    EXPECT_EQ(pod->lifetime, aim ? 40.0f : 120.0f);
    EXPECT_EQ(pod->bonus_lifetime, aim ? 8.0f : 20.0f);
  }
  // The mean is 200 with a standard deviation of about 11.5, so the limits lie more than four
  // deviations away.
  for (int n : kinds) EXPECT_TRUE(n > 150 && n < 250) << n;
  EXPECT_EQ(Created(), Ids());
}

// --- Fireworks

TEST_F(WorldServicesTest, FireworksBurstFromEverySolidAndSubdivision) {
  // Parents, all children, and the fewest and most children of a parent (the neighbours of a vertex).
  using Burst = std::tuple<size_t, size_t, size_t, size_t>;
  // Every edge gives a child at both of its ends, so the children number twice the edges.
  // Subdividing adds a vertex per edge and makes four times as many edges: a tetrahedron's 4
  // vertices and 6 edges become 10 and 24, then 34 and 96. New vertices have six neighbours and
  // old ones keep theirs, which sets the fewest and most.
  const std::set<Burst> solids = {
      {4, 12, 3, 3},  {10, 48, 3, 6},  {34, 192, 3, 6},   // tetrahedron, subdivided 0 to 2 times
      {8, 24, 3, 3},                                      // cube
      {6, 24, 4, 4},  {18, 96, 4, 6},  {66, 384, 4, 6},   // octahedron
      {20, 60, 3, 3},                                     // dodecahedron
      {12, 60, 5, 5}, {42, 240, 5, 6}, {162, 960, 5, 6},  // icosahedron
  };
  std::map<Burst, int> seen;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    ClearObjects();
    FirstRandomGenerator().seed(seed);
    // Repeats the first draw that Fireworks will make from the same seed; below 0.2 it selects the
    // dodecahedron directly.
    const bool dodecahedron = Uniform(MT19937(seed)()) < 0.2;
    w.Fireworks({0, 0, 0}, {0, 0, 0});
    size_t children = 0, fewest = 1000, most = 0;
    for (const auto& entry : w.objects->objects) {
      const size_t n = static_cast<FireworkFragment*>(entry.second.get())->children.size();
      children += n;
      fewest = std::min(fewest, n);
      most = std::max(most, n);
    }
    const Burst burst{w.objects->objects.size(), children, fewest, most};
    ++seen[burst];
    // Checked in this direction only, because a larger first draw can still lead to a dodecahedron
    // through the later choice.
    if (dodecahedron) {
      EXPECT_EQ(std::get<0>(burst), 20u) << seed;
    }
    if (seed <= 20) {
      EXPECT_EQ(Created(), Ids());
    }
  }
  std::set<Burst> kinds;
  for (const auto& entry : seen) kinds.insert(entry.first);
  // Comparing whole sets works both ways: each listed solid must turn up within the 300 seeds, and
  // no other shape may.
  EXPECT_EQ(kinds, solids);
  // The dodecahedron: a fifth of all bursts directly, and a fifth of the rest.
  const int dodecahedra = seen[Burst(20, 60, 3, 3)];
  // The expected share is 0.2 + 0.8 * 0.2 = 0.36, or 108 of 300 bursts.
  EXPECT_TRUE(dodecahedra > 80 && dodecahedra < 140) << dodecahedra;
}

TEST_F(WorldServicesTest, CubeBurstFliesOutAlongVerticesAndEdges) {
  uint32_t seed = 1;
  for (;; ++seed) {
    ClearObjects();
    FirstRandomGenerator().seed(seed);
    w.Fireworks({1, 2, 3}, {0, 0, 10});
    // Eight parents identify the cube, as no other solid in the set above has eight vertices.
    if (w.objects->objects.size() == 8) break;
  }
  const math3::Vec3<float> base(0, 0, 10);
  for (const auto& entry : w.objects->objects) {
    const auto* parent = static_cast<FireworkFragment*>(entry.second.get());
    EXPECT_EQ(parent->pos, math3::Vec3<double>(1, 2, 3));
    EXPECT_EQ(parent->old_pos, math3::Vec3<double>(1, 2, 3));
    EXPECT_EQ(parent->lifetime, 1.0f);
    // The burst's own velocity is added to every fragment; taking it off leaves the outward part,
    // of length 5.
    const math3::Vec3<float> out = parent->vel - base;
    EXPECT_NEAR(out.Length(), 5.0f, 1e-5f);
    ASSERT_EQ(parent->children.size(), 3u);
    std::set<std::tuple<float, float, float>> directions;
    for (const PGameObject& c : parent->children) {
      const auto* child = static_cast<FireworkFragment*>(c.get());
      EXPECT_EQ(child->pos, math3::Vec3<double>(1, 2, 3));
      EXPECT_EQ(child->lifetime, 0.5f);
      const math3::Vec3<float> along = child->vel - base;
      EXPECT_NEAR(along.Length(), 5.0f, 1e-5f);
      // Along an edge of the cube (one axis), pointing away from the neighbour: outwards.
      EXPECT_NEAR(std::abs(along.x) + std::abs(along.y) + std::abs(along.z), 5.0f, 1e-4f);
      // A length of 5 together with absolute components summing to 5 leaves room for one axis
      // only: (3, 4, 0) has the length but sums to 7. The positive dot product then settles the
      // sign along that axis.
      EXPECT_GT(along.x * out.x + along.y * out.y + along.z * out.z, 0);
      directions.insert({along.x, along.y, along.z});
    }
    // Three different directions show that each of the vertex's three edges was used once.
    EXPECT_EQ(directions.size(), 3u);
  }
  // Only the parents are in the world and announced.
  EXPECT_EQ(Created(), Ids());
}

// --- Objects from script tables

TEST_F(WorldServicesTest, NewGameObjectFromATable) {
  Push("{type = 'BonusPod', pos = {1, 2, 3}, bonus_id = 2}");
  const int top = lua_gettop(L);
  const int id = w.NewGameObject(GetCoreLua());
  // The call reads the table at the stack top and leaves it there, so the caller pops it.
  EXPECT_EQ(lua_gettop(L), top);
  lua_pop(L, 1);
  ASSERT_GT(id, 0);
  const PGameObject o = w.objects->Find(id);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->GetClassName(), "BonusPod");
  EXPECT_EQ(o->pos, math3::Vec3<double>(1, 2, 3));
  EXPECT_EQ(static_cast<BonusPod*>(o.get())->bonus_id, 2);
  EXPECT_EQ(Created(), std::to_string(id));
}

TEST_F(WorldServicesTest, NewGameObjectOfNoClassFails) {
  // An unknown type name and a missing type fail alike, with the id 0 that no object has.
  for (const char* table : {"{type = 'Nothing'}", "{pos = {1, 2, 3}}"}) {
    SCOPED_TRACE(table);
    Push(table);
    testsupport::CaptureStreams cap;
    EXPECT_EQ(w.NewGameObject(GetCoreLua()), 0);
    EXPECT_EQ(WithoutLineNumbers(cap.Out()), "(N:NewGameObject) GlobGameObjectFactory().NewFromLua failed\n");
    lua_pop(L, 1);
  }
  EXPECT_TRUE(w.objects->objects.empty());
  EXPECT_EQ(Created(), "");
}

TEST_F(WorldServicesTest, ObjectStateByIdReadsAndWrites) {
  PGameObject o = new BonusPod();
  const int id = w.objects->Add(o);

  Push("{pos = {4, 5, 6}, type = 'Flower'}");
  // A type key is accepted but does not change the class: the call succeeds and the object stays a
  // BonusPod.
  EXPECT_TRUE(w.SetObjectState(id, GetCoreLua()));
  lua_pop(L, 1);
  EXPECT_EQ(o->pos, math3::Vec3<double>(4, 5, 6));
  EXPECT_EQ(o->GetClassName(), "BonusPod");

  // A key that is no member: the others are still written.
  Push("{lifetime = 7, wings = 2}");
  EXPECT_FALSE(w.SetObjectState(id, GetCoreLua()));
  lua_pop(L, 1);
  EXPECT_EQ(static_cast<BonusPod*>(o.get())->lifetime, 7.0f);

  // The keys name the members wanted; their zeros are placeholders that the call overwrites in the
  // same table.
  Push("{pos = 0, type = 0}");
  const int top = lua_gettop(L);
  EXPECT_TRUE(w.GetObjectState(id, GetCoreLua()));
  EXPECT_EQ(lua_gettop(L), top);
  lua_setglobal(L, "got");
  EXPECT_EQ(luatest::Eval(L, "table.concat(got.pos, ',') .. ' ' .. got.type"), "4,5,6 BonusPod");

  // Ids that no object has.
  testsupport::CaptureStreams cap;
  // The last id lies in the range of the player's bullets, which have no script state. All of
  // these fail without logging, unlike a failed creation.
  for (int32_t gone : {id + 1, 0, -1, 0x01000000}) {
    Push("{pos = {1, 1, 1}}");
    EXPECT_FALSE(w.SetObjectState(gone, GetCoreLua())) << gone;
    EXPECT_FALSE(w.GetObjectState(gone, GetCoreLua())) << gone;
    lua_pop(L, 1);
  }
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(o->pos, math3::Vec3<double>(4, 5, 6));
}

// --- ObjectPosition

TEST_F(WorldServicesTest, ObjectPositionOfEveryKindOfId) {
  PGameObject o = new GameObject();
  o->pos = {1.5, -2, 3};
  const int object = w.objects->Add(o);
  PGameObject gone = new GameObject();
  const int gone_id = w.objects->Add(gone);
  // Leaves an id that was once valid, which must give the origin just like one that was never
  // handed out.
  w.objects->objects.erase(gone_id);
  auto bullet_at = [](float x) {
    Bullets::Bullet b;
    b.pos = b.old_pos = {x, 0, 0};
    return b;
  };
  // Every list gets x values in a range of ten of its own, so a lookup in the wrong list shows in
  // the result.
  w.player_bullets->bullets = {bullet_at(11), bullet_at(12)};
  w.enemy_bullets->bullets = {bullet_at(21)};
  w.sparks->Add({31, 0, 0}, {0, 0, 0}, {1, 1, 1}, 10);
  Explosions::Explosion e;
  e.pos = {41, 0, 0};
  w.explosions->explosions = {e};

  struct Case {
    uint32_t id;
    float x;
    float y;
  } cases[] = {
      {static_cast<uint32_t>(object), 1.5f, -2},
      {static_cast<uint32_t>(gone_id), 0, 0},
      {0, 0, 0},
      {0x01000000, 11, 0},
      {0x01000001, 12, 0},
      {0x01000002, 0, 0},
      {0x01FFFFFF, 0, 0},
      {0x02000000, 21, 0},
      {0x02000001, 0, 0},
      {0x03000000, 31, 0},
      {0x03000001, 0, 0},
      {0x04000000, 41, 0},
      {0x04000001, 0, 0},
      {0x05000000, 0, 0},
      {0xFFFFFFFF, 0, 0},
  };
  // The top byte picks the list and the low 24 bits the index: 0x01000001 is the second player
  // bullet, at x = 12. An index past the end or an unknown top byte gives the origin.
  for (const Case& c : cases) {
    const math3::Vec3<float> p = w.ObjectPosition(c.id);
    // The table holds no z: only the live object has one, and its x of 1.5, exact in float, tells
    // it apart.
    EXPECT_EQ(p, math3::Vec3<float>(c.x, c.y, c.x == 1.5f ? 3 : 0)) << std::hex << c.id;
  }
}

}  // namespace

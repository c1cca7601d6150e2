// The snowflake and the Christmas tree without GL: their meshes, the flake's drift, spin, lifetime and
// collection by the player, and the tree standing still.
#include "bots/snowflake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bots/christmastree.h"
#include "tests/scripting/lua_fixture.h"
#include "utils/pi.h"
#include "world/player.h"
#include "world/scorekeeper.h"
#include "world/world.h"
#include "world/worldholder.h"
#include "world/worldrandom.h"

namespace snowflake_test {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

// Builds objects directly, sets their fields by hand and calls MakeMesh, Update or Collide on
// them, so no world has to step or draw. The mesh tests copy out the vertices and compare them
// byte by byte, by rotation or by checksum. The motion tests pass a null world to Update and
// compare the result with closed-form values. Only the collection tests need the Lua fixture,
// because they read the score of the world's player.
constexpr double kStep = 1.0 / 70;

// Sizes are compared first, so memcmp cannot read past the shorter mesh. The comparison is of bit
// patterns, not values: 0.0 and -0.0 count as different.
static bool SameBytes(const std::vector<LineVertex>& a, const std::vector<LineVertex>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(LineVertex)) == 0;
}

// The constructor draws a seed of its own, so seed_id must be overwritten before MakeMesh reads
// it. The vertices are returned as a copy, which outlives the flake.
static std::vector<LineVertex> FlakeMesh(int32_t seed) {
  StrongPtr<Snowflake> flake = new Snowflake();
  flake->seed_id = seed;
  flake->MakeMesh();
  return flake->mesh.vertices;
}

TEST(SnowflakeMesh, EqualSeedsGiveEqualFlakesWithSixEqualArms) {
  const std::vector<LineVertex> mesh = FlakeMesh(1234);
  EXPECT_TRUE(SameBytes(mesh, FlakeMesh(1234)));
  EXPECT_FALSE(SameBytes(mesh, FlakeMesh(1235)));
  EXPECT_FALSE(SameBytes(mesh, FlakeMesh(-7)));

  ASSERT_EQ(mesh.size() % 6, 0u);
  // The mesh holds its arms one after another, so vertex i of arm k is at k * arm + i. The check
  // above that the size divides by six keeps this index in range.
  const size_t arm = mesh.size() / 6;
  ASSERT_GT(arm, 2u);
  for (size_t k = 1; k < 6; ++k) {
    SCOPED_TRACE(k);
    // Arm k is the first arm turned counterclockwise by k * 60 degrees, so turning by the negative
    // angle brings it back: arm 2 is turned by -120 degrees.
    const double a = -static_cast<double>(k) * kPi / 3;
    for (size_t i = 0; i < arm; ++i) {
      const LineVertex& v = mesh[k * arm + i];
      const LineVertex& first = mesh[i];
      // Turned back onto the first arm.
      ASSERT_NEAR(v.x * std::cos(a) - v.y * std::sin(a), first.x, 1e-4) << i;
      ASSERT_NEAR(v.x * std::sin(a) + v.y * std::cos(a), first.y, 1e-4) << i;
      ASSERT_EQ(v.z, 0.0f);
      ASSERT_EQ(v.colour, first.colour);
      ASSERT_NEAR(v.txpos[0], first.txpos[0], 1e-4);
    }
  }
}

// FNV-1a over the vertex records.
static uint64_t MeshChecksum(const std::vector<LineVertex>& mesh) {
  // The hash runs over raw bytes, so a change in float rounding, byte order or the layout of
  // LineVertex alters it even if the flake looks the same. The multiplication wraps modulo 2^64.
  uint64_t h = 14695981039346656037ull;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(mesh.data());
  for (size_t i = 0; i < mesh.size() * sizeof(LineVertex); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// Each fork draws the first two outputs of a generator seeded with its branch's seed; these meshes were
// recorded from a build that seeded a new generator at every fork.
TEST(SnowflakeMesh, EachSeedGivesTheMeshItAlwaysGave) {
  struct Case {
    int32_t seed;
    size_t vertices;
    uint64_t checksum;
  } cases[] = {{1234, 1020, 5933417708017409449ull},
               {-7, 5232, 4780355789932635224ull},
               {987654321, 3396, 17741519785786491763ull},
               {0, 2532, 12816281370493446742ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::vector<LineVertex> mesh = FlakeMesh(c.seed);
    // Every count divides by six, as the arms require: seed 1234 gives 1020 vertices, 170 to an
    // arm. A differing count points to changed branching, a differing checksum alone to changed
    // vertex data.
    EXPECT_EQ(mesh.size(), c.vertices);
    EXPECT_EQ(MeshChecksum(mesh), c.checksum);
  }
}

TEST(SnowflakeMesh, TheDrawScaleFitsTheArmsToDrawSize) {
  StrongPtr<Snowflake> flake = new Snowflake();
  flake->draw_size = 2;
  // A flake whose buffer failed has no mesh and no radius.
  EXPECT_EQ(flake->DrawScale(), 1.0f);
  flake->MakeMesh();
  float farthest = 0;
  for (const LineVertex& v : flake->mesh.vertices) farthest = std::max(farthest, std::hypot(v.x, v.y));
  EXPECT_FLOAT_EQ(flake->mesh_radius, farthest);
  EXPECT_FLOAT_EQ(flake->DrawScale(), 2 / farthest);
}

TEST(LineMeshes, TheChristmasTreeHasItsSegmentsWhateverItsSize) {
  struct Case {
    float width, height;
  } cases[] = {{50, 170}, {1, 1}, {300, 20}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    StrongPtr<ChristmasTree> tree = new ChristmasTree();
    tree->width = c.width;
    tree->height = c.height;
    tree->MakeMesh();
    EXPECT_EQ(tree->mesh.vertices.size(), 23778u);
  }
}

TEST(LineMeshes, GrowthStopsBeyondAMillionVertices) {
  StrongPtr<ChristmasTree> tree = new ChristmasTree();
  // Starts one vertex over the limit. MakeMesh appends to what is there instead of clearing it, so
  // the final size shows exactly how much was added.
  tree->mesh.vertices.resize(LineMesh::kMaxVertices + 1);
  tree->MakeMesh();
  // Only the trunk segments, which are not branches, still come.
  EXPECT_EQ(tree->mesh.vertices.size(), LineMesh::kMaxVertices + 1 + 2 * 19);
  StrongPtr<Snowflake> flake = new Snowflake();
  flake->mesh.vertices.resize(LineMesh::kMaxVertices + 1);
  flake->MakeMesh();
  EXPECT_EQ(flake->mesh.vertices.size(), LineMesh::kMaxVertices + 1);
}

TEST(LineMeshes, BothDrawTheirSeedFromTheFirstGenerator) {
  // Seeding here makes the test independent of how many objects earlier tests made. Each
  // constructor takes one output, so the flake must be made before the tree to match the order of
  // the reference draws.
  FirstRandomGenerator().seed(9);
  MT19937 reference(9);
  StrongPtr<Snowflake> flake = new Snowflake();
  StrongPtr<ChristmasTree> tree = new ChristmasTree();
  EXPECT_EQ(flake->seed_id, static_cast<int32_t>(reference()));
  EXPECT_EQ(tree->seed_id, static_cast<int32_t>(reference()));
  EXPECT_EQ(flake->GetHUDCategory(), -1);
  EXPECT_EQ(tree->GetHUDCategory(), -1);
}

TEST(LineMeshes, TheTreeNeverMoves) {
  StrongPtr<ChristmasTree> tree = new ChristmasTree();
  tree->pos = {1, 2, 3};
  tree->vel = {5, 0, 0};
  tree->orientation = {0, 1, 0, 0};
  tree->Update(nullptr, kStep);
  EXPECT_EQ(tree->pos, Vec3d(1, 2, 3));
  // The old position keeps its initial zero: Update does not even copy pos into it.
  EXPECT_EQ(tree->old_pos, Vec3d(0, 0, 0));
  EXPECT_EQ(tree->orientation.x, 1.0f);
  EXPECT_EQ(tree->old_orientation.w, 1.0f);
}

TEST(SnowflakeMotion, DriftsSpinsAboutWorldAxesAndFadesOut) {
  StrongPtr<Snowflake> flake = new Snowflake();
  flake->vel = {7, 0, -14};
  flake->angular_vel = {0, 0, static_cast<float>(kPi)};
  const float s = std::sqrt(0.5f);
  flake->orientation = {s, s, 0, 0};  // a quarter turn about x
  // 35 steps last 0.5 s, within the lifetime; the 36th reaches about 0.514 s and ends it. That
  // last step still moves the flake, so the distances below count 36 steps: 7 * 36 / 70 = 3.6
  // along x.
  flake->lifetime = 0.51f;
  for (int i = 0; i < 35; ++i) flake->Update(nullptr, kStep);
  EXPECT_TRUE(flake->alive);
  flake->Update(nullptr, kStep);
  EXPECT_FALSE(flake->alive);
  EXPECT_NEAR(flake->pos.x, 7 * 36 * kStep, 1e-9);
  EXPECT_NEAR(flake->pos.z - flake->old_pos.z, -14 * kStep, 1e-9);
  // Half a turn about world z after the quarter turn about x: (0, 0, s, s), up to sign.
  const math3::Quaternion<float> q = flake->orientation;
  // A quaternion and its negative are the same rotation, so the sign is chosen to make z positive
  // before comparing.
  const float sign = q.z < 0 ? -1.0f : 1.0f;
  // Quaternions hold half the angle: 36/70 s at pi radians per second is about 1.616, so this is
  // about 0.808.
  const double turned = 36 * kStep * kPi / 2;
  EXPECT_NEAR(sign * q.w, s * std::cos(turned), 1e-4);
  EXPECT_NEAR(sign * q.x, s * std::cos(turned), 1e-4);
  // The sign of y tells the axes apart: a spin about world z multiplies from the left and gives
  // +y, while a spin about the flake's own z would give -y.
  EXPECT_NEAR(sign * q.y, s * std::sin(turned), 1e-4);
  EXPECT_NEAR(sign * q.z, s * std::sin(turned), 1e-4);
  EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-6);

  StrongPtr<Snowflake> lasting = new Snowflake();
  // 1000 steps are about 14.3 s, which the default lifetime must outlast.
  for (int i = 0; i < 1000; ++i) lasting->Update(nullptr, kStep);
  EXPECT_TRUE(lasting->alive);
}

class SnowflakeCollection : public luatest::LuaTest {
 protected:
  ~SnowflakeCollection() override { player->alive = true; }
  int Collected() const { return player->score_keeper.windows[0].current[kScoreSnowflakes]; }

  // Initialised before SetUp runs, so GetWorld must already return a world when the fixture is
  // constructed.
  StrongPtr<Player> player = GetWorld()->player;
};

TEST_F(SnowflakeCollection, ThePlayerFlyingThroughCollectsIt) {
  struct Case {
    const char* name;
    float radius;
    double y;
    bool collected;
  } cases[] = {
      {"through the centre", 1, 0, true},
      {"within three radii", 1, 2.9, true},
      {"beyond three radii", 1, 3.1, false},
      {"no radius", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StrongPtr<Snowflake> flake = new Snowflake();
    flake->pos = {0, 0, -50};
    flake->collision_radius = c.radius;
    // The path runs along x past the flake, so its closest distance is y. Both ends lie at least
    // 10 units away, so only a test of the whole segment between the two positions can find the
    // hit, not a test of either end.
    player->flight_view.previous.position = {-10, c.y, -50};
    player->flight_view.current.position = {10, c.y, -50};
    // The score carries over from case to case, so only the difference is checked.
    const int before = Collected();
    EXPECT_EQ(flake->Collide(player.get()), c.collected);
    EXPECT_EQ(Collected() - before, c.collected ? 1 : 0);
    EXPECT_EQ(flake->alive, !c.collected);
    // Once only.
    if (c.collected) {
      EXPECT_FALSE(flake->Collide(player.get()));
    }
  }
  // Other objects collect nothing.
  StrongPtr<Snowflake> flake = new Snowflake();
  flake->collision_radius = 1;
  StrongPtr<GameObject> other = new GameObject();
  // Placed exactly on the flake, so distance cannot be why nothing is collected.
  other->pos = flake->pos;
  EXPECT_FALSE(flake->Collide(other.get()));
  EXPECT_TRUE(flake->alive);
}

}  // namespace snowflake_test

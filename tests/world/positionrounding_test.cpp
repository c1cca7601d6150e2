// The places where the world rounds a position to float precision on purpose keep all three coordinates
// rounded. GCC's basic-block vectorizer once folded the rounding of x and y away at -O2 (see the top
// CMakeLists.txt), so tools/test.sh runs these tests in a Release build as well.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "tests/support/capture.h"
#include "tests/world/level_fixture.h"
#include "world/fireworkfragment.h"
#include "world/levellists.h"
#include "world/player.h"
#include "world/soundobject.h"

namespace positionrounding_test {

using math3::Vec3d;
using math3::Vec3f;

// No coordinate is a float.
const Vec3d kPlace(10.1, -4.3, 7.7);

struct RoundingCase {
  const char* name;
  // Runs the place in the world and returns the position it rounded.
  std::function<Vec3d(World*)> run;
  // How far the result may lie from kPlace.
  double reach;
};

static void PrintTo(const RoundingCase& c, std::ostream* os) {
  *os << c.name;
}

class PositionRounding : public worldtest::LevelTest, public ::testing::WithParamInterface<RoundingCase> {};

TEST_P(PositionRounding, RoundsEveryCoordinate) {
  ASSERT_NE(Vec3d(Vec3f(kPlace)).x, kPlace.x);
  const Vec3d r = GetParam().run(world);
  std::ostringstream at;
  at << std::setprecision(17) << r.x << " " << r.y << " " << r.z;
  for (double c : {r.x, r.y, r.z}) EXPECT_EQ(c, static_cast<double>(static_cast<float>(c))) << at.str();
  EXPECT_LT((r - kPlace).Length(), GetParam().reach) << at.str();
}

// A fragment burning out where it stands releases its child there.
static Vec3d FireworkChild(World* world) {
  StrongPtr<FireworkFragment> parent = new FireworkFragment();
  parent->pos = parent->old_pos = kPlace;
  parent->lifetime = 0.001f;
  StrongPtr<FireworkFragment> child = new FireworkFragment();
  parent->children.push_back(child);
  parent->Update(world, 0.014285);
  return child->pos;
}

// The level's start position becomes the player's.
static Vec3d LevelEntry(World* world) {
  testsupport::CaptureStreams quiet;
  std::istringstream in(worldtest::LevelText("  start_pos=10.1 -4.3 7.7 1 0 0 0;\n  transform=0 0 0 1;\n"));
  LoadLevelFile(in, "level.txt");
  return world->player->pos;
}

// A bullet crossing the craft's sphere slantwise: the hit sound sits where it enters.
static Vec3d HitSound(World* world) {
  Player& player = *world->player;
  player.flight_view.SetPose({1, 0, 0, 0}, kPlace);
  player.pos = player.old_pos = kPlace;
  Bullets::Bullet b;
  b.old_pos = Vec3f(kPlace + Vec3d(0.3, -0.2, -1));
  b.pos = Vec3f(kPlace + Vec3d(-0.3, 0.2, 1));
  b.vel = {0, 0, 140};
  b.lifetime = 100;
  b.owner = player.id + 1;
  b.power = 1;
  world->objects->Clear();
  EXPECT_TRUE(player.TestCollision(&b, -1));
  for (const auto& entry : world->objects->objects)
    if (auto* sound = dynamic_cast<SoundObject*>(entry.second.get())) return sound->pos;
  ADD_FAILURE() << "no hit sound";
  return {};
}

INSTANTIATE_TEST_SUITE_P(Places, PositionRounding,
                         ::testing::Values(RoundingCase{"FireworkChild", FireworkChild, 1e-5},
                                           RoundingCase{"LevelEntry", LevelEntry, 1e-5},
                                           RoundingCase{"HitSound", HitSound, 0.11}),
                         luatest::CaseName());

}  // namespace positionrounding_test

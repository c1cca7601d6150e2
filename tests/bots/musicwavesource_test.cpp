// The music wave source on a cleared world with steps injected by the test (it needs a GL context to
// be built): its shared mesh, its motion towards a target, the player's bullets it spends and
// scatters, the bullets it ignores, the chewer's achievement for a death by scattered bullets, and
// the player's shots at the sphere of the shipped Coral Reef.
#include "bots/musicwavesource.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bots/chewer.h"
#include "bots/hexmesh.h"
#include "glhelper/config/vfs.h"
#include "render/drawer3d.h"
#include "settings/settings.h"
#include "tests/bots/bot_fixture.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "utils/colorramp.h"
#include "utils/rgbe.h"
#include "world/levellists.h"
#include "world/world.h"

namespace musicwavesource_test {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

constexpr double kStep = 1.0 / 70;

class MusicWaveSourceTest : public bottest::BotWorldTest {
 protected:
  static void SetUpTestSuite() { testsupport::DisplayTest::SetUpTestSuite(); }
  static void TearDownTestSuite() { testsupport::DisplayTest::TearDownTestSuite(); }

  void SetUp() override {
    ASSERT_NE(glfwGetCurrentContext(), nullptr) << "no GL context";
    Clear();
    ResetPlayer({0, 0, 100});
    {
      testsupport::CaptureStreams quiet;
      source = new MusicWaveSource();
    }
    // Ids 1 to 5 are taken: the source is 6.
    w->objects->last_id = 5;
    w->objects->Add(source);
    source->radius = 1;
  }
  ~MusicWaveSourceTest() override { Clear(); }

  // A player's bullet flying from a to b at 420 units a second.
  static Bullets::Bullet Bullet(const Vec3f& a, const Vec3f& b, int32_t owner = kPlayerId) {
    Bullets::Bullet bullet;
    bullet.old_pos = a;
    bullet.pos = b;
    bullet.vel = (b - a).Normalized() * 420.0f;
    bullet.lifetime = 100;
    bullet.owner = owner;
    bullet.power = 1;
    return bullet;
  }

  StrongPtr<MusicWaveSource> source;
};

TEST_F(MusicWaveSourceTest, TheSharedMeshOutlinesEveryCellEdgeFromBothSides) {
  MusicSourceMeshBuffer* mesh = GetMusicSourceMeshBuffer();
  // 30720 edges of eight line ends each; every cell corner (two per edge and cell side) once.
  ASSERT_EQ(mesh->indices.size(), 245760u);
  ASSERT_EQ(mesh->vertices.size(), 61440u);
  EXPECT_EQ(mesh->face_centres.size(), 10242u);
  GLint bytes = 0, index_bytes = 0;
  glBindBuffer(GL_ARRAY_BUFFER, mesh->Id());
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->index_buffer.Id());
  glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &index_bytes);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  EXPECT_EQ(bytes, 61440 * 24);
  EXPECT_EQ(index_bytes, 245760 * 4);
  std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> corners;
  for (const MusicSourceMeshBuffer::Vertex& v : mesh->vertices)
    corners.insert({{v.position.x, v.position.y, v.position.z}, {v.fpos.x, v.fpos.y, v.fpos.z}});
  EXPECT_EQ(corners.size(), mesh->vertices.size());
  // Each group of eight: along the edge by the first cell, across at B, back by the second, across at A.
  for (size_t g = 0; g < mesh->indices.size(); g += 8 * 997) {
    SCOPED_TRACE(g);
    MusicSourceMeshBuffer::Vertex v[8];
    for (int i = 0; i < 8; ++i) v[i] = mesh->vertices.at(mesh->indices[g + static_cast<size_t>(i)]);
    const Vec3f a = v[0].position, b = v[1].position, ca = v[0].fpos, cb = v[3].fpos;
    const Vec3f positions[8] = {a, b, b, b, b, a, a, a};
    const Vec3f centres[8] = {ca, ca, ca, cb, cb, cb, cb, ca};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(v[i].position, positions[i]);
      EXPECT_EQ(v[i].fpos, centres[i]);
    }
    EXPECT_NEAR(a.Length(), 1, 1e-6);
    EXPECT_NE(ca, cb);
    // A centre lies inside the sphere, near the cell's corners.
    EXPECT_LT(ca.Length(), 1.0f);
    EXPECT_LT((ca - a).Length(), 0.04f);
    EXPECT_LT((cb - b).Length(), 0.04f);
  }
}

TEST_F(MusicWaveSourceTest, AcceleratesTowardsAMovingTargetWithinItsLimits) {
  // One step from rest: the pull (3, 4, 0) is cut to max_accel.
  source->target = {3, 4, 0};
  source->Update(w, kStep);
  EXPECT_FLOAT_EQ(source->vel.x, 1.2f * static_cast<float>(kStep));
  EXPECT_FLOAT_EQ(source->vel.y, 1.6f * static_cast<float>(kStep));
  EXPECT_DOUBLE_EQ(source->pos.y, static_cast<double>(source->vel.y) * kStep);
  EXPECT_EQ(source->collision_radius, 1.0f);

  source->pos = source->old_pos = {0, 0, 0};
  source->vel = {0, 0, 0};
  double closest = 1e9;
  for (int i = 0; i < 1400; ++i) {
    source->target = {static_cast<float>(10 + 0.5 * i * kStep), 5, 0};
    const Vec3f before = source->vel;
    const Vec3d at = source->pos;
    source->Update(w, kStep);
    EXPECT_EQ(source->old_pos, at);
    EXPECT_LE((source->vel - before).Length(), 2.0f * kStep * 1.0001f);
    EXPECT_LE(source->vel.Length(), 2.0f * 1.0001f);
    closest = std::min(closest, (Vec3d(source->target) - source->pos).Length());
  }
  // Faster than the target, it catches up.
  EXPECT_LT(closest, 1.0);
}

TEST_F(MusicWaveSourceTest, RestsOnItsTargetAndSwingsThroughAFixedOne) {
  source->pos = source->old_pos = {1, 2, 3};
  source->target = {1, 2, 3};
  for (int i = 0; i < 10; ++i) source->Update(w, kStep);
  EXPECT_EQ(source->pos, Vec3d(1, 2, 3));
  EXPECT_EQ(source->vel, Vec3f(0, 0, 0));

  source->target = {50, 2, 3};
  source->max_accel = 0;
  for (int i = 0; i < 10; ++i) source->Update(w, kStep);
  EXPECT_EQ(source->pos, Vec3d(1, 2, 3));

  // No damping: with room to swing it passes the target and comes back past it.
  source->pos = source->old_pos = {0, 0, 0};
  source->target = {5, 0, 0};
  source->max_accel = source->max_speed = 100;
  double far = 0, back = 5;
  for (int i = 0; i < 490; ++i) {
    source->Update(w, kStep);
    far = std::max(far, source->pos.x);
    if (far > 9) back = std::min(back, source->pos.x);
  }
  EXPECT_GT(far, 9.5);
  EXPECT_LT(back, 0.5);
}

TEST_F(MusicWaveSourceTest, APlayersBulletIsSpentPushesItAndScatters) {
  w->player_bullets->bullets.push_back(Bullet({0.5f, 0, 3}, {0.5f, 0, -3}));
  Bullets::Bullet* bullet = &w->player_bullets->bullets[0];
  const Bullets::Bullet shot = *bullet;
  ASSERT_TRUE(source->TestCollision(bullet, 0));

  std::vector<Bullets::Bullet>& bullets = w->player_bullets->bullets;
  ASSERT_EQ(bullets.size(), 6u);
  EXPECT_EQ(bullets[0].lifetime, 0);
  // It enters the unit sphere at (0.5, 0, sqrt(0.75)).
  const Vec3f h(0.5f, 0, std::sqrt(0.75f));
  const Vec3f rel = shot.vel;
  EXPECT_NEAR(source->vel.z, h.z * 0.0008f * Dot(rel, h), 1e-6);
  EXPECT_NEAR(source->vel.x, h.x * 0.0008f * Dot(rel, h), 1e-6);

  ASSERT_EQ(w->sparks->bullets.size(), 15u);
  for (const Bullets::Bullet& spark : w->sparks->bullets) {
    EXPECT_NEAR((spark.pos - h).Length(), 0, 1e-5);
    EXPECT_EQ(spark.lifetime, 600);
  }
  for (size_t k = 1; k < bullets.size(); ++k) {
    SCOPED_TRACE(k);
    const Bullets::Bullet& b = bullets[k];
    EXPECT_NEAR((b.pos - h).Length(), 0, 1e-5);
    EXPECT_EQ(b.old_pos, shot.pos);
    EXPECT_EQ(b.lifetime, 350);
    EXPECT_EQ(b.owner, source->id);
    EXPECT_EQ(b.power, 1.0f);
    // Half the relative velocity reflected at the surface under the piece's point, reversed.
    const float s = static_cast<float>(4 * (k - 1)) * (1.0f / 19);
    const Vec3f m = (shot.old_pos + (shot.pos - shot.old_pos) * s).Normalized();
    const Vec3f v = (rel - m * (2 * Dot(rel, m))) * -0.5f;
    EXPECT_NEAR((b.vel - v).Length(), 0, 1e-3);
    const math3::Color<float> heat = BlackbodyColor(5 * Dot(b.vel, b.vel) + 50000);
    const math3::Color<float> ramp = ColorRamp(s) * 5.0f;
    EXPECT_EQ(b.color, PackColorRGBE({heat.r * ramp.r, heat.g * ramp.g, heat.b * ramp.b}));
  }
}

TEST_F(MusicWaveSourceTest, OtherBulletsPassThrough) {
  struct Case {
    const char* name;
    Vec3f from, to;
    int32_t owner;
  } cases[] = {
      {"a bot's bullet", {0, 0, 3}, {0, 0, -3}, 7},
      {"a bullet another source scattered", {0, 0, 3}, {0, 0, -3}, 9},
      {"a bullet this source scattered", {0, 0, 3}, {0, 0, -3}, 6},
      {"owner 1, the first object's id", {0, 0, 3}, {0, 0, -3}, 1},
      {"a player's bullet passing by", {1.2f, 0, 3}, {1.2f, 0, -3}, kPlayerId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bullets::Bullet bullet = Bullet(c.from, c.to, c.owner);
    EXPECT_FALSE(source->TestCollision(&bullet, 0));
    EXPECT_EQ(bullet.lifetime, 100);
    EXPECT_TRUE(w->sparks->bullets.empty());
    EXPECT_TRUE(w->player_bullets->bullets.empty());
    EXPECT_EQ(source->vel, Vec3f(0, 0, 0));
  }
}

TEST_F(MusicWaveSourceTest, ItsScatteredBulletsNeverSplitAgain) {
  w->player_bullets->bullets.push_back(Bullet({0.5f, 0, 3}, {0.5f, 0, -3}));
  ASSERT_TRUE(source->TestCollision(&w->player_bullets->bullets[0], 0));
  std::vector<Bullets::Bullet>& bullets = w->player_bullets->bullets;
  ASSERT_EQ(bullets.size(), 6u);
  // Each scattered bullet's path runs from the spent bullet's end through the sphere to its surface.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 1; i < 6; ++i) EXPECT_FALSE(source->TestCollision(&bullets[i], 0)) << i;
  }
  EXPECT_EQ(bullets.size(), 6u);
  EXPECT_EQ(w->sparks->bullets.size(), 15u);
}

TEST_F(MusicWaveSourceTest, AChewerKilledByItsScatteredBulletGivesSunburn) {
  // A scattered bullet's next step, with a dying chewer on its path; once from the source, once
  // from some other object.
  w->player_bullets->bullets.push_back(Bullet({0.5f, 0, 3}, {0.5f, 0, -3}));
  ASSERT_TRUE(source->TestCollision(&w->player_bullets->bullets[0], 0));
  const Bullets::Bullet scattered = w->player_bullets->bullets[1];
  PGameObject other = new GameObject();
  w->objects->Add(other);
  for (const int32_t owner : {source->id, other->id}) {
    SCOPED_TRACE(owner);
    StrongPtr<Chewer> chewer;
    std::string out;
    {
      testsupport::CaptureStreams capture;
      chewer = new Chewer();
      w->objects->Add(chewer);
      Bullets::Bullet b = scattered;
      b.owner = owner;
      b.old_pos = scattered.pos;
      b.pos = scattered.pos + scattered.vel * static_cast<float>(kStep);
      chewer->pos = chewer->old_pos = Vec3d(scattered.pos + scattered.vel * static_cast<float>(kStep / 2));
      chewer->health = 0.001f;
      EXPECT_TRUE(chewer->TestCollision(&b, 0));
      out = capture.Out();
    }
    EXPECT_LT(chewer->health, 0);
    EXPECT_EQ(out.find(":SetAchievement) sunburn\n") != std::string::npos, owner == source->id) << out;
  }
}

// Coral Reef as shipped: its script's objects take the first ids and the player a later one. The
// player flies at the sphere and fires; every shot that enters it is spent and scatters.
TEST_F(MusicWaveSourceTest, InCoralReefThePlayersShotsScatterOffTheSphere) {
  Clear();
  GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  visual_max_scene_stars.Set(2000);
  {
    testsupport::CaptureStreams quiet;
    std::ifstream level(VELTRANE_SOURCE_DIR "/data/levels/01_Coral_Reef.txt");
    ASSERT_TRUE(level.good());
    LoadLevelFile(level, "01_Coral_Reef.txt");
  }
  std::vector<MusicWaveSource*> spheres = Objects<MusicWaveSource>();
  ASSERT_EQ(spheres.size(), 1u);
  MusicWaveSource* sphere = spheres[0];
  Player& player = *w->player;
  ASSERT_GT(player.id, sphere->id);

  // Ten units before the sphere's surface, nose towards its centre (forward is -z), firing.
  player.local = false;
  player.shooting = true;
  player.flight_view.SetPose({1, 0, 0, 0}, sphere->pos + Vec3d(0, 0, sphere->radius + 10));
  Drawer3D view;
  size_t scattered = 0;
  for (int step = 0; step < 70 && scattered == 0; ++step) {
    testsupport::CaptureStreams quiet;
    w->Update(view.step_clock, kStep);
    for (const Bullets::Bullet& b : w->player_bullets->bullets) scattered += b.owner == sphere->id;
  }
  ASSERT_GT(scattered, 0u) << "no shot entered the sphere";
  ASSERT_EQ(scattered % 5, 0u);
  // Fifteen sparks a hit, fresh on the sphere's surface.
  size_t sparks = 0;
  for (const Bullets::Bullet& s : w->sparks->bullets) {
    if (s.lifetime == 600 && std::abs((Vec3d(s.pos) - sphere->pos).Length() - sphere->radius) < 0.01)
      ++sparks;
  }
  EXPECT_EQ(sparks, scattered / 5 * 15);

  testsupport::CaptureStreams quiet;
  w->arena.FinishAsyncUpdate();
  visual_max_scene_stars.ResetToDefault();
  GetVFS()->SetFolder("data", Data());
  GetCoreLua()->Reinit();
}

}  // namespace musicwavesource_test

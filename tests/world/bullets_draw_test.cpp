// Bullets, sparks and explosions drawn into a real GL context with the data folder's shaders, with
// geometry shaders off and on; and the collision cells outlined for debugging.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/world/draw_fixture.h"
#include "tests/world/test_view.h"
#include "utils/rgbe.h"
#include "world/acidpoints.h"
#include "world/bullets.h"
#include "world/collisiondetector.h"
#include "world/world.h"

namespace {

class BulletsDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    // Built once here: building logs its success lines on the error stream.
    testsupport::CaptureStreams cap;
    GetBulletShader();
    GetTestShader();
    StreakProgram();
  }
  void TearDown() override { visual_geometry_shader_enabled.Set(1); }

  static ProgramObject* StreakProgram() {
    return GetShaderProgram("$$data/bullet_streak_v.glsl", "$$data/bullet_streak_f.glsl",
                            "$$data/bullet_streak_g.glsl");
  }

  // Lit pixels in a band of rows around the middle, between two columns.
  static int LitInRow(int x0, int x1) { return LitPixels(x0, kHeight / 2 - 2, x1 - x0, 4); }

  // A white bullet that moved from x = -2 to x = 2 in the last step.
  static Bullets::Bullet Moving() {
    Bullets::Bullet b;
    b.pos = {2, 0, 0};
    b.old_pos = {-2, 0, 0};
    b.color = PackColorRGBE({1, 1, 1});
    b.lifetime = 10;
    return b;
  }
};

struct PassCase {
  const char* name;
  int geometry_shader;
  int enemy;
  bool streak;
};

class BulletPasses : public BulletsDrawing, public ::testing::WithParamInterface<PassCase> {};

TEST_P(BulletPasses, StreaksOnlyForEnemyBulletsWithGeometryShaders) {
  visual_geometry_shader_enabled.Set(GetParam().geometry_shader);
  Bullets list;
  list.enemy = GetParam().enemy;
  list.bullets = {Moving()};
  worldtest::TestView drawer;
  drawer.interp_weight = 1.0;
  testsupport::CaptureStreams cap;
  list.Draw3D(&drawer);
  EXPECT_EQ(CheckGLError("bullets", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(cap.Err(), "");
  EXPECT_EQ(cap.Out(), "");
  EXPECT_GT(LitInRow(44, 52), 0);  // the point at x = 2
  EXPECT_EQ(LitInRow(24, 40) > 0, GetParam().streak);
  // The records' arrays are not left bound for the next client-array draw.
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

INSTANTIATE_TEST_SUITE_P(Bullets, BulletPasses,
                         ::testing::Values(PassCase{"PlayerWithGeometryShaders", 1, 0, false},
                                           PassCase{"EnemyWithGeometryShaders", 1, 1, true},
                                           PassCase{"EnemyWithoutGeometryShaders", 0, 1, false}),
                         [](const ::testing::TestParamInfo<PassCase>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(BulletsDrawing, PointsAreDrawnBetweenTheLastTwoPositions) {
  Bullets list;
  list.bullets = {Moving()};
  worldtest::TestView drawer;
  drawer.interp_weight = 0.5;
  testsupport::CaptureStreams cap;
  list.Draw3D(&drawer);
  EXPECT_EQ(cap.Err(), "");
  EXPECT_GT(LitInRow(28, 36), 0);
  EXPECT_EQ(LitInRow(44, 52), 0);
}

TEST_F(BulletsDrawing, EmptyContainerDrawsNothing) {
  Sparks sparks;
  worldtest::TestView drawer;
  testsupport::CaptureStreams cap;
  sparks.Draw3D(&drawer);
  EXPECT_EQ(cap.Err(), "");
  EXPECT_EQ(LitInRow(0, kWidth), 0);
}

TEST_F(BulletsDrawing, StreakProgramBuildsWithItsNames) {
  testsupport::CaptureStreams cap;
  ProgramObject* p = GetShaderProgram("$$data/bullet_streak_v.glsl", "$$data/bullet_streak_f.glsl",
                                      "$$data/bullet_streak_g.glsl");
  ASSERT_TRUE(p->IsOk()) << cap.Err();
  ProgramObject* b = GetBulletShader();
  ASSERT_TRUE(b->IsOk()) << cap.Err();
  for (ProgramObject* q : {p, b}) {
    EXPECT_GE(glGetUniformLocation(q->id, "interp_t"), 0);
    EXPECT_GE(glGetUniformLocation(q->id, "brightness"), 0);
    EXPECT_GE(glGetAttribLocation(q->id, "old_vertex"), 0);
    EXPECT_GE(glGetAttribLocation(q->id, "lifetime"), 0);
  }
}

TEST_F(BulletsDrawing, ExplosionsGlowAdditivelyAtTheirDrawnRadius) {
  Sparks sparks;  // drawn first in the world, as before every explosion
  sparks.Add({-3, -3, 0}, {}, {0.05f, 0.05f, 0.05f}, 10);
  Explosions list;
  Explosions::Explosion x;
  x.pos = {0, 0, 0};
  x.radius = 1;
  x.growth = 2;
  x.energy = 30000;
  x.min_energy = 4000;
  x.decay = 3;
  ASSERT_TRUE(list.Add(x));
  worldtest::TestView drawer;
  // Half a second after the last step the ball is drawn at radius 2.
  drawer.step_clock = 1000000;
  drawer.frame_time = 1500000;
  testsupport::CaptureStreams cap;
  sparks.Draw3D(&drawer);
  list.Draw3D(&drawer);
  EXPECT_EQ(CheckGLError("explosions", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(cap.Err(), "");
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
  // The globe reaches x = 2 (pixel 48), not x = 1.
  std::vector<uint8_t> px = ReadPixels(0, 0, kWidth, kHeight);
  int right = 0, hot = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    if (px[i] | px[i + 1] | px[i + 2]) right = std::max(right, static_cast<int>(i / 4 % kWidth));
    hot += px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255;  // 30000 K times ten saturates
  }
  EXPECT_GE(right, 44);
  EXPECT_LE(right, 48);
  EXPECT_GT(hot, 20);
}

TEST_F(BulletsDrawing, CellsAreOutlinedExceptTheSkippedId) {
  CollisionDetector d;
  d.AddBoxCells(1, 1048576 - 100, 1048576 - 100, 1048576, 199, 199, 0);  // a cell of 256 around the middle
  d.AddBoxCells(2, 1048576 + 1000, 1048576, 1048576, 0, 0, 0);           // off screen
  glColor3f(1, 1, 1);
  testsupport::CaptureStreams cap;
  d.DrawCells(1);
  EXPECT_EQ(CheckGLError("cells", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(LitInRow(0, kWidth), 0);
  d.DrawCells(2);
  EXPECT_EQ(CheckGLError("cells", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(cap.Err(), "");
  EXPECT_GT(LitInRow(0, kWidth), 0);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

// The points go to a sink of the test's own in place of the game view's background.
class AcidPoints : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    points.clear();
    SetAcidPointSink([](const math3::Vec3<float>& p) { points.push_back(p); });
  }
  void TearDown() override {
    visual_cyc_chem.Set(0);
    SetAcidPointSink(nullptr);
  }
  static std::vector<math3::Vec3<float>> points;

  static Bullets::Bullet MakeBullet(float x, int32_t lifetime) {
    Bullets::Bullet b;
    b.pos = b.old_pos = {x, 0, 0};
    b.lifetime = lifetime;
    return b;
  }
  static constexpr double kStep = 0.014285;
};
std::vector<math3::Vec3<float>> AcidPoints::points;

TEST_F(AcidPoints, ExpiringBulletsLeaveTheirPlaceRelativeToThePlayerWhileTheBackgroundIsOn) {
  Bullets list;
  list.bullets = {MakeBullet(1, 0), MakeBullet(2, 5)};
  list.bullets[0].pos = {1, 2, 3};
  list.Advance(kStep, {0.5, 4, -1});
  EXPECT_TRUE(points.empty());

  visual_cyc_chem.Set(1);
  list.bullets.push_back(list.bullets[0]);
  list.bullets[1] = MakeBullet(0, 0);
  list.bullets[1].pos = {1, 2, 3};
  list.Advance(kStep, {0.5, 4, -1});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0], (math3::Vec3<float>{0.5f, -2, 4}));
  // The world's step takes its player's position.
  World w;
  w.player->pos = {1, 1, 1};
  list.bullets[0].lifetime = 0;
  list.Update(&w, kStep);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1], (math3::Vec3<float>{1, -1, -1}));
}

}  // namespace

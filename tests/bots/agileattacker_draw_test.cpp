// The agile attacker in a real GL context: its trail ring filled from the wing tips, its body circle
// drawn and culled with the GL state left as it was.
#include <gtest/gtest.h>

#include <vector>

#include "bots/agileattacker.h"
#include "glhelper/gl/glerror.h"
#include "render/drawer3d.h"
#include "tests/render/drawer_camera.h"
#include "tests/world/draw_fixture.h"
#include "utils/rgbe.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace agileattacker_draw_test {

using Vec3f = math3::Vec3<float>;
using Vec3d = math3::Vec3<double>;

constexpr double kStep = 1.0 / 70;

class AgileAttackerDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    worldtest::PlanesFromGL(drawer);
    w->player->alive = true;
    w->player->pos = {0, 0, -1000};
    w->player->vel = {0, 0, 0};
    w->time = 3;
    bot->pos = bot->old_pos = {0, 0, 0};
    bot->fire_phase = 1;
  }
  void TearDown() override {
    w->enemy_bullets->Clear();
    w->time = 0;
  }

  // The vertices the trail ring holds, in ring order.
  std::vector<TrailVertex> TrailVertices() {
    std::vector<TrailVertex> v(static_cast<size_t>(bot->trail->filled));
    glBindBuffer(GL_ARRAY_BUFFER, bot->trail->Id());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(v.size() * sizeof(TrailVertex)), v.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return v;
  }

  Drawer3D drawer;
  World* w = GetWorld();
  StrongPtr<AgileAttacker> bot = new AgileAttacker();
};

TEST_F(AgileAttackerDrawing, TheTrailGrowsFromTheWingTips) {
  bot->trail_length = 8;
  bot->size = 2;
  bot->trail_color = {4, 1, 0.1f};
  bot->Update(w, kStep);
  // The first segment only records the wing tips.
  ASSERT_NE(bot->trail, nullptr);
  EXPECT_EQ(bot->trail->capacity, 8);
  EXPECT_EQ(bot->trail->filled, 0);
  const Vec3d first = bot->pos;
  bot->Update(w, kStep);
  const Vec3d second = bot->pos;
  const std::vector<TrailVertex> v = TrailVertices();
  ASSERT_EQ(v.size(), 4u);
  // Previous left, new left, previous right, new right, the wings 2 units either side along x.
  const Vec3d expected[4] = {first - Vec3d(2, 0, 0), second - Vec3d(2, 0, 0), first + Vec3d(2, 0, 0),
                             second + Vec3d(2, 0, 0)};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(v[i].x, expected[i].x, 1e-4);
    EXPECT_NEAR(v[i].y, expected[i].y, 1e-4);
    EXPECT_NEAR(v[i].z, expected[i].z, 1e-4);
    EXPECT_EQ(v[i].colour, PackColorRGBE({4, 1, 0.1f}));
    // World time - 1 + a quarter of the ring in steps.
    EXPECT_FLOAT_EQ(v[i].vertex_t, static_cast<float>(3 - 1 + 2 * kStep));
  }
  // The ring wraps: two more segments fill it to its 8 vertices.
  for (int i = 0; i < 3; ++i) bot->Update(w, kStep);
  EXPECT_EQ(bot->trail->filled, 8);
}

TEST_F(AgileAttackerDrawing, IntervalsAndShortRings) {
  struct Case {
    int32_t length;
    int32_t interval;
    int steps;
    int32_t filled;
    float stamp;  // of the newest vertices
  } cases[] = {
      {8, 2, 4, 4, static_cast<float>(2 + 2 * 2 * kStep)},
      {3, 1, 3, 3, 2.0f},  // a quarter of 3 vertices is 0 segments
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    StrongPtr<AgileAttacker> b = new AgileAttacker();
    b->trail_length = c.length;
    b->trail_interval = c.interval;
    for (int i = 0; i < c.steps; ++i) b->Update(w, kStep);
    ASSERT_NE(b->trail, nullptr);
    EXPECT_EQ(b->trail->capacity, c.length);
    EXPECT_EQ(b->trail->filled, c.filled);
    EXPECT_FLOAT_EQ(b->last_trail_vertices[1].vertex_t, c.stamp);
  }
  // No trail at length 0.
  StrongPtr<AgileAttacker> off = new AgileAttacker();
  off->trail_length = 0;
  for (int i = 0; i < 3; ++i) off->Update(w, kStep);
  EXPECT_EQ(off->trail, nullptr);
}

TEST_F(AgileAttackerDrawing, DrawsItsCircleAndTrailAndLeavesTheGLStateAsItWas) {
  bot->size = 2;
  bot->trail_length = 64;
  bot->orientation = {0.70710678f, 0, 0.70710678f, 0};  // nose along -x: the trail runs in the view
  for (int i = 0; i < 10; ++i) bot->Update(w, kStep);
  bot->pos = bot->old_pos = {0, 0, 0};
  GLint depth_before = 0, depth_after = 0, program = -1;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
  bot->Draw3D(&drawer);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(depth_after, depth_before);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(CheckGLError("attacker", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GT(LitPixels(), 10);

  // Outside the view only the trail could show; without one nothing is drawn.
  glClear(GL_COLOR_BUFFER_BIT);
  StrongPtr<AgileAttacker> far = new AgileAttacker();
  far->pos = far->old_pos = {100, 0, 0};
  far->Draw3D(&drawer);
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(CheckGLError("attacker", false), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace agileattacker_draw_test

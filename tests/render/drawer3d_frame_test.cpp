// The game view's own part of the frame: construction and registration, its keys, a frame that fails
// with a GLException, the seed stepping, and what a frame does without a host.
#include <gtest/gtest.h>

#include <string>

#include "arena/generatorparams.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/window/glfw27.h"
#include "render/acideffect.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "render/gameviewhost.h"
#include "settings/settings.h"
#include "tests/render/view_frame_fixture.h"
#include "tests/support/capture.h"
#include "utils/mt19937.h"
#include "utils/pi.h"
#include "world/acidpoints.h"
#include "world/worldholder.h"

namespace {

using Drawer3dFrameTest = viewtest::ViewFrameTest;

// The fixture has already built the view and kept its output in out, so the construction is
// checked after the fact and the destruction is triggered here.
TEST_F(Drawer3dFrameTest, ConstructionRegistersTheViewAndDestructionUnregistersIt) {
  EXPECT_NE(out.find(":Drawer3D) cant get /notebook_box/box/draw_to_screen_fb\n"), std::string::npos) << out;
  EXPECT_EQ(GetGameView(), view.get());
  EXPECT_DOUBLE_EQ(view->field_of_view, 70 * (kPi / 180));
  EXPECT_EQ(view->clock.prev_step_time, -1);
  EXPECT_EQ(view->interp_weight, 0);
  testsupport::CaptureStreams cap;
  // Dropping the pointer destroys the view at this point, inside the capture, so the destructor's
  // message can be read. GetGameView must then be null, not a pointer to the dead view.
  view = nullptr;
  EXPECT_NE(cap.Out().find(":~Drawer3D) Drawer3D::~Drawer3D\n"), std::string::npos);
  EXPECT_EQ(GetGameView(), nullptr);
}

// The keys are read from the settings, so the test holds for any binding. The hide level goes
// round through 0, 1 and 2, and four presses from 0 end at 1.
TEST_F(Drawer3dFrameTest, KeysCycleTheHUDToggleTheRadarAndFlipThePause) {
  const int h = input_keys_hide_HUD.Get().GetKey();
  const int r = input_keys_hide_radar.Get().GetKey();
  const int p = input_keys_pause.Get().GetKey();
  for (int expected : {1, 2, 0, 1}) {
    view->OnKey(h, glfw27::kPress);
    EXPECT_EQ(hud_hide_level.Get(), expected);
  }
  view->OnKey(h, glfw27::kRelease);
  EXPECT_EQ(hud_hide_level.Get(), 1) << "only presses count";
  view->OnKey(r, glfw27::kPress);
  EXPECT_EQ(show_radar.Get(), 0);
  view->OnKey(r, glfw27::kPress);
  EXPECT_EQ(show_radar.Get(), 1);
  view->OnKey(p, glfw27::kPress);
  EXPECT_TRUE(view->paused);
  view->OnKey(p, glfw27::kPress);
  EXPECT_FALSE(view->paused);
}

// A view whose scene fails once.
class FailingView : public Drawer3D {
 public:
  explicit FailingView(gu::UIManager& ui) : Drawer3D(ui) {}
  // The flag is cleared before the throw, so only the first call fails and the next frame reaches
  // the real drawing.
  void InternalDraw(gu::DrawParams& params, int eye, int v) override {
    if (fail) {
      fail = false;
      throw GLException();
    }
    Drawer3D::InternalDraw(params, eye, v);
  }
  bool fail = true;
};

TEST_F(Drawer3dFrameTest, AGLExceptionAbandonsTheFrameAndTheNextOneDraws) {
  // The new view is constructed, and registers itself, before the assignment lets go of the old
  // one, so the old destructor runs while the new view already exists.
  view = StrongPtr<Drawer3D>(new FailingView(manager));
  {
    // Without a host no frame steps the world: a step enters the level before the failing frame.
    testsupport::CaptureStreams quiet;
    GlobWorldHolder()->Update(view->step_clock, kStepSeconds);
  }
  // The failing frame sets this global, so its earlier value is kept here and put back at the end
  // for the tests that follow.
  const bool failed_before = gl_failed;
  gl_failed = false;
  GLint depth_before = 0, depth_after = 0;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth_before);
  {
    testsupport::CaptureStreams cap;
    Frame();
    EXPECT_NE(cap.Out().find(":Draw) Drawer3D::Draw caught GLexception\n"), std::string::npos);
  }
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth_after);
  // The exception skips the rest of the drawing, including any pops still due. The depth must
  // still match, or each failed frame would leave entries behind until the stack overflows.
  EXPECT_EQ(depth_after, depth_before);
  EXPECT_TRUE(gl_failed);
  // The level's own frame count has not moved in the abandoned frame; the second frame brings it
  // to 1.
  EXPECT_EQ(Eval("tostring(frames)"), "0");
  Frame();
  EXPECT_EQ(Number("frames"), 1);
  gl_failed = failed_before;
}

TEST_F(Drawer3dFrameTest, TheGameViewTakesTheExpiringBulletsPointsIntoTheFeedbackBackground) {
  AcidEffect* effect = nullptr;
  {
    testsupport::CaptureStreams quiet;
    effect = GetAcidEffect();
  }
  // The effect comes from a shared getter, so points from elsewhere are removed first and the
  // test's own point is removed at the end.
  effect->points.clear();
  AddAcidPoint({1, -2, 3});
  ASSERT_EQ(effect->points.size(), 1u);
  EXPECT_EQ(effect->points[0], (math3::Vec3<float>{1, -2, 3}));
  effect->points.clear();
}

// Whether the generator params drawn from the seed pass.
bool Accepted(int seed) {
  GeneratorParams params;
  // Repeats the draw from the seed independently of the view: the same seed gives the same params.
  // A negative seed wraps round, -1 becoming 4294967295.
  MT19937 generator(static_cast<uint32_t>(seed));
  params.Randomize(generator);
  return IsGoodIFS(params);
}

// Stepping starts beside the current seed, at 1001 or 999, and never returns 1000 itself. The loop
// over the seeds in between shows that each one skipped is a rejected one, so the result is the
// nearest in that direction.
TEST_F(Drawer3dFrameTest, SeedSteppingStopsAtTheNearestAcceptedSeed) {
  for (int delta : {1, -1}) {
    view->param_seed.Set(1000);
    testsupport::CaptureStreams cap;
    if (delta > 0)
      view->NextFractal();
    else
      view->PrevFractal();
    cap.Out();
    const int seed = view->param_seed.Get();
    ASSERT_NE(seed, 1000);
    EXPECT_TRUE(Accepted(seed)) << seed;
    for (int s = 1000 + delta; s != seed; s += delta) EXPECT_FALSE(Accepted(s)) << s;
    EXPECT_TRUE(IsGoodIFS(GetWorld()->arena.params));
  }
}

TEST_F(Drawer3dFrameTest, WithoutAHostAFrameOnlyDraws) {
  // A host left registered by another test would step the clock and make the checks below
  // meaningless.
  ASSERT_EQ(GetGameViewHost(), nullptr);
  // A frame time other than 0, so the clock standing still is not just the result of no time
  // passing.
  override_dt.Set(0.016f);
  // A copy, not a reference, so it keeps the times from before the frame.
  const StepClock before = view->clock;
  Frame();
  EXPECT_EQ(Number("frames"), 1);
  EXPECT_EQ(Eval("tostring(pre_dt)"), "nil") << "the host calls on_pre_draw";
  EXPECT_EQ(Number("screen_dt"), 0);
  EXPECT_EQ(view->clock.sim_time, before.sim_time);
  EXPECT_EQ(view->clock.target_time, before.target_time);
  MouseState state, previous;
  state.buttons = 1;
  view->paused = true;
  // The view reports the click as handled, yet the page and the pause stay as they were.
  EXPECT_TRUE(view->OnMouse({10, 10}, gu::kMouseOver, state, previous));
  EXPECT_EQ(ui_pager.Get(), 1) << "leaving the menu is the host's";
  EXPECT_TRUE(view->paused);
}

}  // namespace

// The frame driver: the per-frame update and its mode choice, controller buttons, a click that leaves the
// menu, the cursor rule, the Lua frame hooks, the fixed steps, the resting frames and the first frame.
#include "shell/framedriver.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "render/acideffect.h"
#include "render/drawer3d.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "shell/videomode.h"
#include "tests/render/view_frame_fixture.h"
#include "tests/support/capture.h"
#include "world/levellists.h"
#include "world/replayrecorder.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

using viewtest::kFrameHooks;
using viewtest::kNoteHooks;

class FrameDriverTest : public viewtest::ViewFrameTest {
 protected:
  FrameDriver driver;
};

// A game view that counts the frames it draws whole (not shown kept).
class DrawCountingView : public Drawer3D {
 public:
  using Drawer3D::Drawer3D;
  void InternalDraw(gu::DrawParams& params, int eye, int view) override {
    ++drawn;
    Drawer3D::InternalDraw(params, eye, view);
  }
  int drawn = 0;
};

class SceneCountingWorld : public World {
 public:
  void Draw3D(ObjectView* view) override {
    ++scenes;
    World::Draw3D(view);
  }
  int scenes = 0;
};

// The view at the window's size, paused under the menu after a frame's update: the game rests.
class RestingMenuTest : public FrameDriverTest {
 protected:
  void SetUp() override {
    FrameDriverTest::SetUp();
    ContextWrapper* context = GetContextWrapper();
    old_width = context->width;
    old_height = context->height;
    context->width = kWidth;
    context->height = kHeight;
    {
      testsupport::CaptureStreams cap;
      counting_view = new DrawCountingView(manager);
      view = StrongPtr<Drawer3D>(counting_view);
      driver.Update(*view, 0.016);
    }
    view->paused = true;
    ui_pager.Set(1);
  }
  void TearDown() override {
    ContextWrapper* context = GetContextWrapper();
    context->width = old_width;
    context->height = old_height;
    // The resting game's wait is the loop's; no loop follows.
    context->rest_seconds = 0;
    FrameDriverTest::TearDown();
  }
  // on_screen_frame's calls.
  int Frames() { return static_cast<int>(Number("frames")); }
  int Drawn() const { return counting_view->drawn; }
  // A world that counts its scene passes, in place and resting under the menu.
  SceneCountingWorld* RestOverCountingWorld() {
    auto* counting = new SceneCountingWorld();
    world = counting;
    GlobWorldHolder()->world.reset(counting);
    {
      testsupport::CaptureStreams cap;
      Frame();
      Frame();
    }
    EXPECT_FALSE(GlobWorldHolder()->LevelChanged());
    return counting;
  }

  DrawCountingView* counting_view = nullptr;
  int old_width = 0;
  int old_height = 0;
};

// Counts the scene passes that draw the world.
TEST_F(FrameDriverTest, ModeChoiceDecidesBetweenStepsFreeCameraAndStandingStill) {
  struct Case {
    const char* name;
    int pager;
    int editor;
    bool paused;
    int game_mode;
    bool steps;
  };
  const Case cases[] = {
      {"menu shown, running", 1, 0, false, 1, true},
      {"game view, running", 0, 0, false, 1, true},
      {"menu shown, paused", 1, 0, true, 1, false},
      {"game view, paused", 0, 0, true, 1, false},
      {"free camera: game view, paused with the game mode off", 0, 0, true, 0, false},
      {"free camera: editor", 0, 1, false, 1, false},
      {"editor behind the menu", 1, 1, false, 1, true},
  };
  for (const Case& c : cases) {
    view = nullptr;
    view = StrongPtr<Drawer3D>(new Drawer3D(manager));
    testsupport::CaptureStreams cap;
    driver.Update(*view, 0.016);  // the first frame enters the level and gives the view its player
    ASSERT_TRUE(view->player) << c.name;
    ui_pager.Set(c.pager);
    editor_game_mode.Set(c.editor);
    game_mode_button.Set(c.game_mode);
    view->paused = c.paused;
    const StepClock before = view->clock;
    driver.Update(*view, 0.016);
    EXPECT_EQ(view->clock.sim_time > before.sim_time, c.steps) << c.name;
    if (!c.steps) {
      EXPECT_EQ(view->clock.target_time, before.target_time) << c.name << ": target frozen";
    }
  }
}

TEST_F(FrameDriverTest, ControllerButtonsToggleOnTheFrameTheyArePressed) {
  ContextWrapper* context = GetContextWrapper();
  input_controller_hide_HUD.Set(gu::CtrlBinding("Button 3"));
  input_controller_hide_radar.Set(gu::CtrlBinding("Button 4"));
  input_controller_pause.Set(gu::CtrlBinding("Button 1"));
  context->joystick.button_count = 4;
  context->joystick_prev.button_count = 4;
  struct Case {
    uint64_t now;
    uint64_t before;
    int hud;
    int radar;
    bool paused;
  };
  // Button n is bit n - 1.
  const Case cases[] = {{4, 0, 1, 1, false}, {4, 4, 1, 1, false},  {8, 0, 1, 0, false},
                        {1, 0, 1, 0, true},  {13, 0, 2, 1, false}, {0, 13, 2, 1, false}};
  for (const Case& c : cases) {
    context->joystick.buttons = c.now;
    context->joystick_prev.buttons = c.before;
    driver.Update(*view, -1);
    EXPECT_EQ(hud_hide_level.Get(), c.hud) << c.now << " after " << c.before;
    EXPECT_EQ(show_radar.Get(), c.radar) << c.now << " after " << c.before;
    EXPECT_EQ(view->paused, c.paused) << c.now << " after " << c.before;
  }
  // The pause button and the pause key in one frame flip it twice.
  context->joystick.buttons = 1;
  context->joystick_prev.buttons = 0;
  driver.Update(*view, -1);
  view->OnKey(input_keys_pause.Get().GetKey(), glfw27::kPress);
  EXPECT_FALSE(view->paused);
  context->joystick = Joystick();
  context->joystick_prev = Joystick();
  input_controller_hide_HUD.ResetToDefault();
  input_controller_hide_radar.ResetToDefault();
  input_controller_pause.ResetToDefault();
}

TEST_F(FrameDriverTest, MouseClicksLeaveTheMenuButNotADialog) {
  struct Case {
    const char* name;
    int pager;
    int buttons;
    int previous;
    bool handled;
    int pager_after;
    bool paused_after;
  };
  // Leaving the menu opens the restart dialog when the display settings need a restart.
  ui_pager.Set(1);
  LeaveMenu();
  const int left = ui_pager.Get();
  const Case cases[] = {
      {"first press in the menu", 1, 1, 0, true, left, left != 0},
      {"first press in the game view", 0, 1, 0, true, 0, false},
      {"held button", 1, 1, 1, true, 1, true},
      {"no button", 1, 0, 0, true, 1, true},
      {"restart dialog", 2, 1, 0, false, 2, true},
      {"mode confirmation", 3, 1, 0, false, 3, true},
  };
  for (const Case& c : cases) {
    ui_pager.Set(c.pager);
    view->paused = true;
    MouseState state, previous;
    state.buttons = c.buttons;
    previous.buttons = c.previous;
    EXPECT_EQ(view->OnMouse({10, 10}, gu::kMouseOver, state, previous), c.handled) << c.name;
    EXPECT_EQ(ui_pager.Get(), c.pager_after) << c.name;
    EXPECT_EQ(view->paused, c.paused_after) << c.name;
  }
  EXPECT_TRUE(view->IsFocused());
}

TEST_F(FrameDriverTest, CursorFollowsThePauseAndTheMenuButNotDuringPlayback) {
  view->paused = true;
  driver.Update(*view, -1);  // shown, whatever came before
  ui_pager.Set(0);
  view->paused = false;
  {
    testsupport::CaptureStreams cap;
    driver.Update(*view, -1);
    driver.Update(*view, -1);
    EXPECT_EQ(CursorLines(cap.Out()), "(N:HideCursor) HideCursor()\n");
  }
  view->paused = true;
  {
    testsupport::CaptureStreams cap;
    driver.Update(*view, -1);
    EXPECT_EQ(CursorLines(cap.Out()), "(N:ShowCursor) ShowCursor()\n");
  }
  // During playback the view neither hides nor shows the cursor, nor remembers a state.
  const std::string replay = dir.File("game.replay");
  {
    testsupport::CaptureStreams cap;
    GlobReplayRecorder()->RecordTo(replay.c_str());
    GlobReplayRecorder()->Close();
    GlobReplayRecorder()->PlayFrom(replay.c_str());
    ASSERT_EQ(GlobReplayRecorder()->GetMode(), ReplayRecorder::kPlaying);
    view->paused = false;
    driver.Update(*view, -1);
    GlobReplayRecorder()->Close();
    EXPECT_EQ(cap.Out().find("Cursor()"), std::string::npos) << cap.Out();
  }
  dont_hide_mouse.Set(1);
  {
    testsupport::CaptureStreams cap;
    driver.Update(*view, -1);
    view->paused = true;
    driver.Update(*view, -1);
    EXPECT_EQ(CursorLines(cap.Out()), "(N:ShowCursor) ShowCursor()\n")
        << "hiding was kept back but remembered";
  }
}

TEST_F(FrameDriverTest, LuaHooksGetTheFramesNumbersAndASmallViewDrawsNothing) {
  override_dt.Set(0.014285f);
  Frame();
  EXPECT_EQ(Number("frames"), 1);
  EXPECT_NEAR(Number("pre_dt"), static_cast<double>(0.014285f), 1e-12);
  EXPECT_NEAR(Number("screen_dt"), static_cast<double>(0.014285f), 1e-12);
  EXPECT_NEAR(Number("pre_w"), view->interp_weight, 1e-12);
  EXPECT_NEAR(Number("screen_w"), view->interp_weight, 1e-12);
  EXPECT_EQ(Eval("tostring(screen_paused)"), "false");
  EXPECT_EQ(view->clock.sim_time, 14285) << "override_dt 0.014285 makes one step a frame";
  Frame();
  EXPECT_EQ(view->clock.sim_time, 2 * 14285);

  view->paused = true;
  Frame(3, 100);
  EXPECT_EQ(Number("frames"), 2) << "a view under 4x4 pixels calls on_pre_draw only";
  EXPECT_NEAR(Number("pre_w"), view->interp_weight, 1e-12);
  Frame(100, 3.9);
  EXPECT_EQ(Number("frames"), 2);
  Frame(4, 4, false);
  EXPECT_EQ(Number("frames"), 3);
  EXPECT_EQ(Number("pre_dt"), 0) << "a redraw without update runs with dt 0";
  EXPECT_EQ(Eval("tostring(screen_paused)"), "true");
}

TEST_F(FrameDriverTest, StepsSetTheFocusFlagAndThePublishedClock) {
  override_dt.Set(0.016f);
  Frame();
  EXPECT_EQ(view->step_clock, view->clock.sim_time);
  EXPECT_EQ(view->frame_time, view->clock.target_time);
  EXPECT_EQ(view->interp_weight, view->clock.interp_weight);
  EXPECT_EQ(view->clock.sim_time, 2 * 14285);
}

TEST_F(FrameDriverTest, FixedStepsAdvanceTheFeedbackBackgroundOnlyWhileItIsOn) {
  override_dt.Set(0.016f);
  AcidEffect* effect = nullptr;
  {
    testsupport::CaptureStreams quiet;
    effect = GetAcidEffect();
  }
  effect->warm_up = 60;
  Frame();
  EXPECT_EQ(effect->warm_up, 60);
  visual_cyc_chem.Set(1);
  GLint depth_before = 0, depth_after = 0;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth_before);
  const int64_t steps_before = view->clock.sim_time / 14285;
  Frame();
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth_after);
  visual_cyc_chem.Set(0);
  const int64_t steps = view->clock.sim_time / 14285 - steps_before;
  EXPECT_GT(steps, 0);
  EXPECT_EQ(effect->warm_up, 60 - steps) << "one update in each fixed step";
  EXPECT_EQ(depth_after, depth_before);
  EXPECT_EQ(Number("frames"), 2);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// While the game rests the loop is told to wait, and a frame whose inputs did not change is the kept
// picture, pixel for pixel, with the frame hooks run over it; a changed value, window input or the game
// going on draws again.
TEST_F(RestingMenuTest, ARestingMenuShowsTheKeptFrameUntilSomethingChanges) {
  ContextWrapper* context = GetContextWrapper();
  auto pixels = [] {
    std::vector<uint8_t> p(kWidth * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  };

  context->rest_seconds = 0;
  Frame();
  EXPECT_EQ(context->rest_seconds, kRestLongestWait) << "nothing moves by itself";
  EXPECT_EQ(Drawn(), 1);
  EXPECT_EQ(Frames(), 1);
  const std::vector<uint8_t> drawn = pixels();
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 0);
  Frame();
  EXPECT_EQ(Drawn(), 1) << "nothing changed: the kept frame";
  EXPECT_EQ(Frames(), 2) << "on_screen_frame runs over it";
  EXPECT_EQ(pixels(), drawn);

  hud_hide_level.Set(1);
  Frame();
  EXPECT_EQ(Drawn(), 2) << "a changed value";
  hud_hide_level.Set(1);
  Frame();
  EXPECT_EQ(Drawn(), 2) << "the same value written again";
  ++context->window_events;
  Frame();
  EXPECT_EQ(Drawn(), 3) << "window input";

  view->paused = false;
  context->rest_seconds = 0;
  Frame();
  Frame();
  EXPECT_EQ(Drawn(), 5) << "the game goes on";
  EXPECT_EQ(Frames(), 7);
  EXPECT_EQ(context->rest_seconds, 0);
}

// While the game rests the scene under the menu is drawn again only when a value it is drawn from
// changed: a choice that takes effect when the game goes on redraws the menu over the kept scene. The
// arena's choice enters its level at once, under the menu, and that scene is drawn.
TEST_F(RestingMenuTest, ARestingMenuKeepsTheSceneForChoicesItDoesNotShow) {
  SceneCountingWorld* counting = RestOverCountingWorld();
  ASSERT_FALSE(HasFailure());

  struct Case {
    const char* name;
    std::function<void()> change;
    int scenes;
  };
  const Case cases[] = {
      {"the difficulty", [] { game_difficulty.Set(game_difficulty.Get() == 1 ? 2 : 1); }, 0},
      {"the respawn place", [] { game_death_type.Set(1 - game_death_type.Get()); }, 0},
      {"the arena's brightness", [] { param_abf.Set(param_abf.Get() + 1); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int drawn = Drawn();
    const int scenes = counting->scenes;
    Frame();
    EXPECT_EQ(Drawn(), drawn) << "nothing changed: the kept frame";
    EXPECT_EQ(counting->scenes, scenes);
    c.change();
    Frame();
    EXPECT_EQ(Drawn(), drawn + 1) << "the menu shows the choice";
    EXPECT_EQ(counting->scenes, scenes + c.scenes);
    Frame();
    EXPECT_EQ(Drawn(), drawn + 1);
    EXPECT_EQ(counting->scenes, scenes + c.scenes);
  }

  const int scenes = counting->scenes;
  game_arena.Set(3);
  testsupport::CaptureStreams cap;
  Frame();
  EXPECT_NE(cap.Out().find("entering level"), std::string::npos);
  EXPECT_EQ(GlobLevels()->current, worldtest::kLevelNames[3]);
  EXPECT_FALSE(GlobWorldHolder()->LevelChanged());
  EXPECT_EQ(counting->scenes, scenes + 1) << "the entered level's scene";

  game_difficulty.ResetToDefault();
  game_death_type.ResetToDefault();
}

// While the game rests the frame hooks run in every frame: override_field_of_view as often as in a drawn
// frame, draw_HUD with the frame's numbers in the scene pass and on top of it, game_paused, then
// on_screen_frame. Hooks that draw nothing and answer as before leave the kept picture in use. A mark
// that changes from frame to frame shows changed in each frame: drawn by on_screen_frame over the kept
// picture, or by draw_HUD in frames drawn whole; a draw_HUD that starts drawing over a kept picture shows
// its mark in that frame and lets the picture go. A field of view that changes lets it go too.
TEST_F(RestingMenuTest, TheFrameHooksRunInEveryFrameAndTheirMarksMove) {
  // The mark: the lower left quarter of the window, red in even frames and blue in odd ones.
  const std::string mark =
      "hud_calls = 0 hud_args = '' fovs = 0\n"
      "function override_field_of_view(t) fovs = fovs + 1 end\n"
      "function mark(n)\n"
      "  gl.PushAttrib(gl.ALL_ATTRIB_BITS) gl.UseProgram(0) gl.Disable('TEXTURE_2D') gl.Disable('BLEND')\n"
      "  gl.Disable('DEPTH_TEST') gl.Disable('SCISSOR_TEST')\n"
      "  gl.MatrixMode('PROJECTION') gl.PushMatrix() gl.LoadIdentity()\n"
      "  gl.MatrixMode('MODELVIEW') gl.PushMatrix() gl.LoadIdentity()\n"
      "  if n % 2 == 0 then gl.Color(1, 0, 0) else gl.Color(0, 0, 1) end\n"
      "  gl.Rect(-1, -1, 0, 0)\n"
      "  gl.PopMatrix() gl.MatrixMode('PROJECTION') gl.PopMatrix() gl.MatrixMode('MODELVIEW') "
      "gl.PopAttrib()\n"
      "end\n"
      "function note_hud(w, h, post)\n"
      "  hud_calls = hud_calls + 1 hud_args = hud_args .. w .. 'x' .. h .. ':' .. tostring(post) .. ':' ..\n"
      "    tostring(game_paused) .. ' '\n"
      "end\n";
  struct Case {
    const char* name;
    const char* hooks;
    // Frames drawn whole of the four.
    int drawn;
    // The mark's colour in each of the four frames: 'r', 'b' or '-' for none.
    const char* marks;
  };
  const Case cases[] = {
      {"hooks that draw nothing", "function draw_HUD(w, h, post) note_hud(w, h, post) end", 1, "----"},
      {"on_screen_frame draws the mark",
       "function draw_HUD(w, h, post) note_hud(w, h, post) end\n"
       "function on_screen_frame() frames = frames + 1 mark(frames) end",
       1, "brbr"},
      {"draw_HUD draws the mark on top",
       "function draw_HUD(w, h, post) note_hud(w, h, post) if not post then mark(hud_calls / 2) end end", 4,
       "brbr"},
      {"draw_HUD starts drawing in the second frame",
       "function draw_HUD(w, h, post) note_hud(w, h, post)\n"
       "  if not post and hud_calls > 2 then mark(hud_calls / 2) end end",
       3, "-rbr"},
      {"override_field_of_view narrows the view in each frame",
       "function draw_HUD(w, h, post) note_hud(w, h, post) end\n"
       "function override_field_of_view(t) fovs = fovs + 1 return t * (1 - fovs * 0.001) end",
       2, "----"},
  };
  const auto colour = [] {
    uint8_t p[4] = {};
    glReadPixels(kWidth / 4, kHeight / 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    if (p[0] > 200 && p[1] < 50 && p[2] < 50) return 'r';
    if (p[0] < 50 && p[1] < 50 && p[2] > 200) return 'b';
    return '-';
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(GetCoreLua()->DoString(std::string(kFrameHooks) + mark + c.hooks, "hooks"));
    ++GetContextWrapper()->window_events;
    const int drawn = Drawn();
    std::string marks;
    std::string first_args;
    for (int k = 1; k <= 4; ++k) {
      // The main loop clears the window before each frame.
      glClear(GL_COLOR_BUFFER_BIT);
      Frame();
      marks += colour();
      EXPECT_EQ(Frames(), k) << "on_screen_frame in every frame";
      EXPECT_EQ(Number("hud_calls"), 2 * k) << "draw_HUD in every frame, in both passes";
      EXPECT_EQ(Number("fovs"), 2 * k) << "override_field_of_view in every frame, twice as in flight";
      if (k == 1) first_args = Eval("hud_args");
    }
    EXPECT_EQ(first_args, std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":true:true " +
                              std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":false:true ");
    std::string all_args;
    for (int k = 0; k < 4; ++k) all_args += first_args;
    EXPECT_EQ(Eval("hud_args"), all_args) << "the same numbers over the kept picture";
    EXPECT_EQ(Drawn() - drawn, c.drawn);
    EXPECT_EQ(marks, c.marks);
  }
}

// A resting menu over a growing arena draws the scene every frame, as each shows more of the cloud; the
// grown cloud's picture is kept again.
TEST_F(RestingMenuTest, ARestingMenuOverAGrowingArenaKeepsOnlyTheGrownCloud) {
  SceneCountingWorld* counting = RestOverCountingWorld();
  ASSERT_FALSE(HasFailure());
  ContextWrapper* context = GetContextWrapper();
  const double frame_dt = context->frame_dt;
  SceneFractal& arena = counting->arena;
  {
    testsupport::CaptureStreams cap;
    arena.StartAsyncUpdate(2);
  }
  while (arena.produced.load() < static_cast<int>(arena.points.size())) std::this_thread::yield();
  // The restart itself changes nothing the kept scene was drawn from; a value of the scene draws it.
  param_abf.Set(param_abf.Get() + 1);

  context->frame_dt = 0.02;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const int scenes = counting->scenes;
    Frame();
    EXPECT_EQ(counting->scenes, scenes + 1) << "the cloud grew";
  }
  context->frame_dt = 3;
  Frame();
  ASSERT_EQ(arena.uploaded, static_cast<int>(arena.points.size()));
  context->frame_dt = frame_dt;
  const int scenes = counting->scenes;
  const int drawn = Drawn();
  Frame();
  Frame();
  EXPECT_EQ(counting->scenes, scenes + 1) << "the grown cloud, then its kept picture";
  EXPECT_EQ(Drawn(), drawn + 1);
  arena.Stop();
  param_abf.ResetToDefault();
}

// The main loop's first frame shows the interface over an empty scene, without the HUD, and leaves a
// pending level change to the next frame, which follows without a wait even while the game rests; a frame
// drawn outside the loop's first (a screenshot's, or any later one) enters the level and draws the HUD.
TEST_F(FrameDriverTest, OnlyTheMainLoopsFirstFrameLeavesAPendingLevelForTheNext) {
  // Counts the HUD passes, in the state before the frame and in the entered level's.
  const std::string count_huds = "huds = 0 function draw_HUD() huds = huds + 1 end\n";
  dir.Write("main.lua", std::string(kNoteHooks) + kFrameHooks + count_huds);
  struct Case {
    const char* name;
    bool first_frame;
    bool update;
    bool entered;
  };
  const Case cases[] = {
      {"the loop's first frame", true, true, false},
      {"a screenshot during it", true, false, true},
      {"a later frame", false, true, true},
  };
  ContextWrapper* context = GetContextWrapper();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // A view that has not drawn yet, resting.
      testsupport::CaptureStreams quiet;
      view = StrongPtr<Drawer3D>(new Drawer3D(manager));
      view->paused = true;
      GlobWorldHolder()->ForceReenterLevel();
      ASSERT_TRUE(GetCoreLua()->DoString(count_huds, "count_huds"));
      context->first_frame = c.first_frame;
      context->rest_seconds = 0;
      Frame(kWidth, kHeight, c.update);
    }
    EXPECT_EQ(GlobWorldHolder()->LevelChanged(), !c.entered);
    EXPECT_EQ(Number("huds") > 0, c.entered);
    if (!c.entered) {
      EXPECT_EQ(context->rest_seconds, 0);
    }
  }
  context->first_frame = false;
}

}  // namespace

/*
 * Carries the game view through one frame. RunFrame picks the time step, runs Update when asked,
 * then lets the view begin the frame, calls the Lua hook and has the view draw. Update ends in a
 * free camera, in nothing while paused, or in RunFixedSteps, which has MyUpdate run for each fixed
 * step. The Drawer3D passed along holds the state they share: pause flag, step clock,
 * interpolation weight and player.
 */
#include "shell/framedriver.h"

#include "audio/audio.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/oshelpers.h"
#include "network/network.h"
#include "render/acideffect.h"
#include "render/drawer3d.h"
#include "render/waypointroute.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scriptglobals.h"
#include "settings/settings.h"
#include "shell/shellservices.h"
#include "world/controller.h"
#include "world/gameviewfocus.h"
#include "world/replayrecorder.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// The cursor state last applied; shown at start.
bool cursor_hidden = false;

// Hides the cursor while the game runs in the game view and shows it otherwise; a played replay leaves
// it alone.
void ApplyCursor(Drawer3D& view) {
  const bool hide = !view.paused && ui_pager.Get() == 0;
  // During a played replay cursor_hidden keeps its old value, so a change that is still due is
  // applied by the first call after playback.
  if (hide == cursor_hidden || GlobReplayRecorder()->GetMode() == ReplayRecorder::kPlaying) return;
  if (hide) {
    if (view.player) view.player->flight_view.SyncMousePosition();
    // With dont_hide_mouse set the cursor stays visible, yet cursor_hidden still turns true, so
    // this branch runs once per change and not in each frame.
    if (dont_hide_mouse.Get() == 0) HideCursor();
  } else {
    ShowCursor();
  }
  cursor_hidden = hide;
}

}  // namespace

FrameDriver::FrameDriver() {
  SetGameViewHost(this);
}

FrameDriver::~FrameDriver() {
  if (GetGameViewHost() == this) SetGameViewHost(nullptr);
}

void FrameDriver::RunFrame(Drawer3D& view, gu::DrawParams& params, bool update) {
  ContextWrapper* context = GetContextWrapper();
  double dt = 0;
  if (update) {
    const float fixed_dt = override_dt.Get();
    // A positive override_dt wins: 0.02 gives steps of 0.02 however long the frame took. Without
    // an override or a context dt is 0.
    dt = fixed_dt > 0 ? fixed_dt : (context ? context->frame_dt : 0.0);
    Update(view, dt);
  }
  // The program's first frame shows the interface at once over an empty scene; the level is entered
  // (its objects, meshes and shaders made) in the next frame, which follows without a wait.
  const bool enter_level_later =
      update && context && context->first_frame && GlobWorldHolder()->LevelChanged();
  const bool resting = update && view.Rests();
  const double wait = view.BeginFrame(enter_level_later, resting);
  if (resting && context) context->rest_seconds = enter_level_later ? 0 : wait;
  GetCoreLua()->CallGlobal("on_pre_draw", dt, view.interp_weight);
  view.DrawFrame(params, dt);
}

void FrameDriver::ReturnToGame(Drawer3D& view) {
  ::ReturnToGame(&view);
}

std::string FrameDriver::VideoCardWarning() {
  return GetVideoCardWarning();
}

void FrameDriver::Update(Drawer3D& view, double dt) {
  if (input_controller_hide_HUD.Get().JustPressed()) view.CycleHUDMode();
  if (input_controller_hide_radar.Get().JustPressed()) view.ToggleRadar();
  if (input_controller_pause.Get().JustPressed()) view.paused = !view.paused;
  // Passed on in each update, because the pause flag is also set from outside, as by the menu.
  SetGamePaused(*GetCoreLua(), view.paused);
  GetNetwork()->Update();
  AudioManager* audio = GetAudioManager();
  if (view.paused)
    audio->PauseAll();
  else
    audio->ResumeAll();
  audio->Update(dt);
  GetWorld()->shape_maker.Update();
  ApplyCursor(view);
  // Negated so that a NaN dt leaves here as a negative one does; a dt of 0 goes on.
  if (!(dt >= 0)) return;

  // Editor mode frees the camera even when the game is not paused. The camera then moves by the
  // whole frame's dt and no fixed step runs.
  const bool free_camera =
      ui_pager.Get() == 0 && (editor_game_mode.Get() > 0 || (view.paused && game_mode_button.Get() == 0));
  if (free_camera) {
    GlobController()->Update(dt);
    if (view.player) {
      view.player->flight_view.Update(true, false, dt, 50, 50);
      view.player->flight_view.Interpolate(view.interp_weight);
    }
    return;
  }
  if (view.paused) return;
  RunFixedSteps(view, dt);
}

void FrameDriver::RunFixedSteps(Drawer3D& view, double dt) {
  StepClock& clock = view.clock;
  // The view's times are set before each step because MyUpdate reads view.step_clock; setting them
  // again afterwards also covers a frame without a step.
  AdvanceStepClock(clock, dt, [this, &view, &clock] {
    view.step_clock = clock.sim_time;
    view.frame_time = clock.target_time;
    MyUpdate(view, kStepSeconds);
  });
  view.interp_weight = clock.interp_weight;
  view.step_clock = clock.sim_time;
  view.frame_time = clock.target_time;
  if (view.player) view.player->flight_view.Interpolate(view.interp_weight);
}

void FrameDriver::MyUpdate(Drawer3D& view, double dt) {
  GlobController()->Update(dt);
  if (visual_cyc_chem.Get() != 0) RunFeedbackUpdate([dt] { GetAcidEffect()->Update(dt); });
  SetGameViewFocus(view.IsFocused());
  GlobWorldHolder()->Update(view.step_clock, dt);
  World* world = GetWorld();
  // The world holder may have entered a level with a new player.
  view.player = world->player;
  if (view.player)
    FollowWaypoints(world->waypoints, world->next_waypoint, view.player->flight_view.current.position,
                    reorder_button.Get() != 0);
}

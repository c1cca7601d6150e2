/*
 * Runs one frame of the game view from the host's entry down to the scene pass, and decides when a
 * picture drawn earlier can stand in for a new one. BeginFrame sets the frame's flags and comes
 * before DrawFrame, which draws the whole layout or shows the kept frame; DrawSceneOrKept makes
 * the same choice for the scene alone. Both compare keys from CurrentRestKey, and the counters
 * that AdvanceRestAnimation raises make those keys differ when something should move. Script hooks
 * noted while drawing are called again over a kept frame. Input handling and the editor's seed
 * stepping complete it.
 */
#include "render/drawer3d.h"

#include <GL/glew.h>
#include <time.h>

#include <algorithm>
#include <chrono>

#include "arena/generatorparams.h"
#include "audio/audio.h"
#include "audio/audioplayerstream.h"
#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glstate.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "render/acideffect.h"
#include "render/gameview.h"
#include "render/gameviewhost.h"
#include "render/stereotype.h"
#include "render/waypointroute.h"
#include "scripting/gl/gltable.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scriptglobals.h"
#include "scripting/lua/scripthooks.h"
#include "settings/settings.h"
#include "utils/log.h"
#include "utils/mt19937.h"
#include "utils/pi.h"
#include "world/acidpoints.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// A steady clock never steps back, so the intervals measured for the rest budget survive a change
// of the system time.
int64_t SteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// CPU time of every thread of the process, the renderer's included.
int64_t ProcessCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  // Widened before multiplying, so the product cannot overflow a narrower time type; 2 s and
  // 345678 ns give 2000345.
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The manager of the bare drawing states, which belong to no widget tree.
gu::UIManager& BareManager() {
  static GlobalObjectHolder<gu::UIManager> manager;
  return *manager.Get();
}

constexpr double kDegrees = kPi / 180;

// A name the style lacks leaves the reference unbound, without a log line.
void BindStyleValue(gu::DataRef<double>& ref, gu::UIManager& manager, const char* name) {
  if (auto data = manager.style.GetData(name)) ref.Bind(data);
}

}  // namespace

// game_view stays false here, so Draw never asks for a host and the destructor has nothing to
// deregister.
Drawer3D::Drawer3D() : gu::OverlayNode(BareManager()) {}

Drawer3D::Drawer3D(gu::UIManager& ui) : gu::OverlayNode(ui), game_view(true) {
  player = GetWorld()->player;
  LoadWaypoints(GetWorld()->waypoints, "waypoints.txt");
  if (auto data = ui.style.GetValueAtPath("/notebook_box/box/draw_to_screen_fb")) {
    // Switched twice in every frame that shows the menu.
    data->counted = false;
    draw_to_screen_fb.Bind(data);
  } else
    VLOG("cant get /notebook_box/box/draw_to_screen_fb");
  BindStyleValue(param_a, ui, "param_a");
  BindStyleValue(param_b, ui, "param_b");
  BindStyleValue(param_c, ui, "param_c");
  if (auto data = ui.style.GetData("param_seed")) param_seed.Bind(data);
  BindStyleValue(param_brightness, ui, "param_brightness");
  param_brightness.change_event.Connect(mOnBrightnessChanged);
  // Seed 0 keeps the params the arena already has; another seed draws them through the same
  // generator as StepFractal.
  if (param_seed.Get() != 0) {
    MT19937 generator(static_cast<uint32_t>(param_seed.Get()));
    GetWorld()->arena.params.Randomize(generator);
  }
  ResetCamera();
  paused = false;
  clock = StepClock();
  interp_weight = clock.interp_weight;
  step_clock = clock.sim_time;
  frame_time = clock.target_time;
  field_of_view = visual_horizontal_FOV.Get() * kDegrees;
  // The lambda captures nothing, so it does not depend on this drawer's lifetime.
  SetAcidPointSink([](const math3::Vec3<float>& point) { GetAcidEffect()->AddPoint(point); });
  SetGameView(this);
}

Drawer3D::~Drawer3D() {
  if (!game_view) return;
  VLOG("Drawer3D::~Drawer3D");
  // Another view may have registered since, and its registration must stay.
  if (GetGameView() == this) SetGameView(nullptr);
  mOnParamChanged.Disconnect();
  mOnBrightnessChanged.Disconnect();
}

void Drawer3D::Draw(gu::DrawParams& params) {
  Draw(params, true);
}

void Drawer3D::Draw(gu::DrawParams& params, bool update) {
  // Passes other than drawing go to the widgets alone and must not run a game frame.
  if (params.draw_flag != gu::DrawParams::kDraw) {
    gu::OverlayNode::Draw(params);
    return;
  }
  if (GameViewHost* host = game_view ? GetGameViewHost() : nullptr) {
    host->RunFrame(*this, params, update);
    return;
  }
  BeginFrame(false, false);
  DrawFrame(params, 0);
}

double Drawer3D::BeginFrame(bool enter_level_later, bool resting) {
  enter_level_later_ = enter_level_later;
  resting_ = resting;
  if (resting_) return AdvanceRestAnimation();
  // Outside rest the kept pictures are dropped, so the next rest starts with freshly drawn ones
  // and a reset budget.
  kept_scene_.Clear();
  kept_frame_.Clear();
  rest_budget_.Reset();
  return 0;
}

void Drawer3D::DrawFrame(gu::DrawParams& params, double dt) {
  // Returns before the push, so the attribute stack stays balanced.
  if (params.size.x < 4.0 || params.size.y < 4.0) return;
  glPushAttrib(GL_VIEWPORT_BIT);
  try {
    DrawOrShowKept(params, dt);
  } catch (GLException&) {
    // Logged as the frame entry's line.
    VLOG_AS("Draw", "Drawer3D::Draw caught GLexception");
    gl_failed = true;
    // The exception skipped the line that ends the noting, and a half-drawn picture must not be
    // shown again.
    noting_hooks_ = false;
    kept_frame_.Clear();
  }
  glPopAttrib();
}

void Drawer3D::DrawOrShowKept(gu::DrawParams& params, double dt) {
  const ContextWrapper* context = GetContextWrapper();
  const int width = static_cast<int>(params.size.x);
  const int height = static_cast<int>(params.size.y);
  // A pending level change is applied by the scene pass: that frame is drawn.
  const bool keep = resting_ && context && params.pos.x == 0 && params.pos.y == 0 &&
                    width == context->width && height == context->height &&
                    !GlobWorldHolder()->LevelChanged();
  // Kept, the same pixels come back and the frame's hooks (override_field_of_view, draw_HUD) are called
  // again over them as in the frame they were drawn in; the frame's own writes (the menu's pass switch)
  // are part of the picture kept.
  kept_frame_.ShowOrDraw(
      keep,
      [&] {
        RestKey key = CurrentRestKey(width, height);
        // These two go into the frame's key only: a step of the pause message's pulse redraws the
        // interface while the kept scene can still be reused.
        key.window_events = context->window_events;
        key.pulse_frames = pulse_frames_;
        return key;
      },
      [&] {
        return FrameTarget{GetCurrentFramebuffer(), width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
      },
      [&] {
        // Cleared only when the frame is really drawn; while a kept picture is shown, the list
        // goes on describing the frame it came from.
        frame_hooks_.clear();
        hooks_drew_ = false;
        noting_hooks_ = true;
        DrawLayout(params);
        noting_hooks_ = false;
        return !hooks_drew_;
      },
      [this] { return CallFrameHooksAgain(); });
  // on_screen_frame draws over the kept picture as over a drawn one: the copy is taken before it.
  LuaMachine* lua = GetCoreLua();
  SetGamePaused(*lua, paused);
  lua->CallGlobal("on_screen_frame", dt, interp_weight);
}

bool Drawer3D::CallHUDHook(int width, int height, bool post_pass) {
  // Comparing the count before and after the call tells whether the hook drew, without knowing
  // what it did.
  const uint64_t gl_calls = ScriptGlCalls();
  const bool handled = CallDrawHUD(*GetCoreLua(), width, height, post_pass);
  if (!noting_hooks_) return handled;
  if (ScriptGlCalls() != gl_calls) hooks_drew_ = true;
  frame_hooks_.push_back({false, 0, width, height, post_pass, handled});
  return handled;
}

bool Drawer3D::CallFrameHooksAgain() {
  LuaMachine* lua = GetCoreLua();
  SetGamePaused(*lua, paused);
  const uint64_t gl_calls = ScriptGlCalls();
  // Each comparison makes its call before testing same, so after a first mismatch the remaining
  // hooks still run. The field of view is compared exactly: while it is still easing towards its
  // target the result is false.
  bool same = true;
  for (const FrameHookCall& call : frame_hooks_) {
    if (call.field_of_view) {
      UpdateFieldOfView();
      same = field_of_view == call.fov && same;
      continue;
    }
    if (!call.post_pass) {
      glColor4f(1, 1, 0, 1);
      same = CallDrawHUD(*lua, call.width, call.height, false) == call.handled && same;
      continue;
    }
    // Over the finished picture: what the hook draws for the scene shows unprocessed, this once.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // glPushAttrib does not save matrix contents, so both stacks are pushed by hand around the HUD
    // state.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    SetSceneHUDState();
    same = CallDrawHUD(*lua, call.width, call.height, true) == call.handled && same;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
  }
  return same && ScriptGlCalls() == gl_calls;
}

double Drawer3D::AdvanceRestAnimation() {
  const bool music = MusicMoves();
  // The pause message shows in the game view only.
  const bool pulse = ui_pager.Get() == 0;
  // Nothing moves by itself: the counters stay, the keys remain equal and the loop may wait the
  // full 0.1 s.
  if (!music && !pulse) return kRestLongestWait;
  const int64_t wall = SteadyMicroseconds();
  const int64_t cpu = ProcessCpuMicroseconds();
  if (rest_budget_.Allows(wall, cpu)) {
    rest_budget_.Spend(wall, cpu);
    // The music count is part of the scene's key and rises only with music, so a pulse alone does
    // not force the scene to be drawn again.
    if (music) ++music_frames_;
    ++pulse_frames_;
  }
  // A budget wait of 0.01 s becomes 1/30 s, and one of 2 s becomes 0.1 s.
  return std::clamp(rest_budget_.SecondsUntilAllowed(wall), kRestFrameSeconds, kRestLongestWait);
}

bool Drawer3D::MusicMoves() {
  const AudioManager* audio = GetAudioManager();
  // An open capture stream counts as moving whatever the player's stream does.
  if (audio->capture_stream) return true;
  return audio->player_stream && !audio->player_stream->at_end && !audio->music_paused;
}

bool Drawer3D::Rests() const {
  if (!paused || ui_pager.Get() > 1) return false;
  // The editor mode and the mode button matter on page 0 only; under the menu, page 1, a paused
  // game rests regardless of them.
  return !(ui_pager.Get() == 0 && (editor_game_mode.Get() > 0 || game_mode_button.Get() == 0));
}

RestKey Drawer3D::CurrentRestKey(int width, int height) {
  RestKey key;
  key.music_frames = music_frames_;
  World* world = GetWorld();
  key.world = world;
  key.arena_revision = world->arena.revision;
  key.width = width;
  key.height = height;
  key.paused = paused;
  key.ui_pager = ui_pager.Get();
  return key;
}

void Drawer3D::DrawSceneOrKept(int eye, int stereo_type) {
  if (enter_level_later_) return;
  // One scene is kept, so only the centre view without stereo uses it. scene_fb is tested here
  // because the key and the target below read its size.
  const bool keep = resting_ && scene_fb && eye == 0 && stereo_type == kStereoNone && !taking_screenshot &&
                    !GlobWorldHolder()->LevelChanged();
  kept_scene_.ShowOrDraw(
      keep,
      [this] {
        RestKey key = CurrentRestKey(scene_fb->width, scene_fb->height);
        // The 16 values of the clip matrix stand for the camera, so PrepareDraw3D must have run
        // for this view before.
        std::copy(&clip_matrix[0][0], &clip_matrix[0][0] + 16, key.clip.begin());
        return key;
      },
      [this] {
        return FrameTarget{scene_fb->fbo,        scene_fb->width, scene_fb->height,
                           render_target_format, GL_RGB,          GL_HALF_FLOAT_ARB};
      },
      [this] {
        DrawScene();
        return true;
      });
}

void Drawer3D::OnKey(int key, int action) {
  // Releases and repeats are ignored. The tests are independent, so a key bound to two actions
  // does both.
  if (action != glfw27::kPress) return;
  if (key == input_keys_hide_HUD.Get().GetKey()) CycleHUDMode();
  if (key == input_keys_hide_radar.Get().GetKey()) ToggleRadar();
  if (key == input_keys_pause.Get().GetKey()) paused = !paused;
}

bool Drawer3D::OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
                       const MouseState& previous) {
  // The widgets on top get the event first, and one they take goes no further.
  if (gu::OverlayNode::OnMouse(position, event, state, previous)) return true;
  if (ui_pager.Get() > 1) return false;
  // Only the change from no button to some button counts as a click; moves, releases and further
  // buttons pressed meanwhile are consumed without effect.
  if (state.buttons == 0 || previous.buttons != 0) return true;
  if (ui_pager.Get() != 0) {
    // On the menu page a click goes back through the host; the pause is not lifted here.
    if (GameViewHost* host = GetGameViewHost()) host->ReturnToGame(*this);
    return true;
  }
  SetFocus();
  paused = false;
  return true;
}

void Drawer3D::ResetCamera() {
  if (!player) return;
  // Stops the motion only; position and orientation stay as they are.
  player->flight_view.velocity = {0, 0, 0};
  player->flight_view.angular_velocity = {0, 0, 0};
}

void Drawer3D::PrevFractal() {
  StepFractal(-1);
}

void Drawer3D::NextFractal() {
  StepFractal(1);
}

void Drawer3D::StepFractal(int delta) {
  World* world = GetWorld();
  GeneratorParams& params = world->arena.params;
  // Bounded, so a run of rejected seeds cannot hang the interface.
  int tries = 0;
  for (;; ++tries) {
    if (tries == kMaxFractalTries) {
      // Giving up leaves the seed and params of the last rejected try and does not rebuild the
      // arena.
      VLOG("no accepted generator params in " << kMaxFractalTries << " seeds, stopped at seed "
                                              << param_seed.Get());
      return;
    }
    // Unsigned arithmetic makes the step wrap instead of overflowing: 2147483647 plus 1 becomes
    // -2147483648, and 0 minus 1 becomes -1.
    param_seed.Set(static_cast<int>(static_cast<uint32_t>(param_seed.Get()) + static_cast<uint32_t>(delta)));
    MT19937 generator(static_cast<uint32_t>(param_seed.Get()));
    params.Randomize(generator);
    if (IsGoodIFS(params)) break;
  }
  // Started and finished at once, so that AutoTransform comes after the update made with the new
  // params.
  world->arena.StartAsyncUpdate(0);
  world->arena.FinishAsyncUpdate();
  world->arena.AutoTransform();
}

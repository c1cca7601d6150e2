#include "shell/gutest.h"

#include <GL/glew.h>

#include <sstream>

#include "audio/audioplayerstream.h"
#include "audio/playlistnode.h"
#include "glhelper/gu/gu_binding.h"
#include "glhelper/gu/keyboard.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "glhelper/window/oshelpers.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "shell/filepicker.h"
#include "shell/optionsfile.h"
#include "shell/screenshots.h"
#include "shell/shellservices.h"
#include "shell/videomode.h"
#include "utils/log.h"
#include "world/controller.h"
#include "world/leaderboards.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// The game view's paused flag, while a game view exists.
void SetPaused(bool paused) {
  if (Drawer3D* view = GetGameView()) view->paused = paused;
}

// Whether a text or binding field of the menu holds the keyboard focus: what is typed is its own.
bool FieldTakesKeys() {
  if (ui_pager.Get() != 1) return false;
  gu::UINode* node = gu::GetKeyboardManager()->GetFocus().get();
  auto* field = dynamic_cast<gu::TextNode*>(node);
  return field && (field->editable || dynamic_cast<gu::KeyBindingNode*>(node) ||
                   dynamic_cast<gu::CtrlBindingNode*>(node));
}

// Escape and the function keys type nothing: they keep their commands while a field takes the keys.
bool TypesIntoField(int key) {
  return key != glfw27::kKeyEsc && (key < glfw27::kKeyF1 || key > glfw27::kKeyF25);
}

void TogglePauseMusic() {
  pause_music_button.Set(pause_music_button.Get() == 0 ? 1 : 0);
}

template <class... T>
std::string Joined(const T&... numbers) {
  std::ostringstream s;
  const char* separator = "";
  ((s << separator << numbers, separator = ","), ...);
  return s.str();
}

// The frame rate for the frame-rate text; 0 for a frame time that gives none.
long long FramesPerSecondOf(double frame_seconds) {
  if (!(frame_seconds > 0)) return 0;
  const double fps = 1.0 / frame_seconds;
  return fps < 1e15 ? static_cast<long long>(fps) : 0;
}

}  // namespace

GUTest::~GUTest() {
  VLOG("GUTest::~GUTest()");
}

void GUTest::DrawWorld(ContextWrapper*) {}

void GUTest::DrawScreen(ContextWrapper*) {
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
}

void GUTest::Update(double dt) {
  if (input_controller_prev_song.Get().JustPressed()) OnPrevSong();
  if (input_controller_next_song.Get().JustPressed()) OnNextSong();
  if (input_controller_restart_song.Get().JustPressed()) music_reopen_requested = true;
  if (input_controller_pause_music.Get().JustPressed()) TogglePauseMusic();

  // The leaderboards' answers arrive inside the pump, so the table below shows them in this frame.
  StorePlatform::RunCallbacks();
  if (mLeaderboardsHost && ui_pager.Get() > 0 && Leaderboards::NeedsRebuild()) {
    mLeaderboardsHost->RemoveAllChildren();
    mUIManager.stack.push_back(mLeaderboardsHost);
    Leaderboards::BuildView(mUIManager, "leaderboards_table");
    mUIManager.stack.pop_back();
    // New widgets, not a value: the menu kept while the game rests is out of date.
    ++gu::value_revision;
  }

  if (World* world = GetWorld(); world && world->player) {
    const FlightView& view = world->player->flight_view;
    const math3::Vec3<double>& p = view.current.position;
    const math3::Quaternion<double>& q = view.current.orientation;
    const math3::Vec3<float> f = view.Forward();
    mCamPos.Set(Joined(p.x, p.y, p.z));
    mCamOri.Set(Joined(q.w, q.x, q.y, q.z));
    mCamFwd.Set(Joined(f.x, f.y, f.z));
  }

  mTestServo.position.goal = static_cast<float>(mTestServoGoal.Get());
  mTestServo.position.value = static_cast<float>(mTestServoValue.Get());
  mTestServo.velocity.value = static_cast<float>(mTestServoV1.Get());
  mTestServo.acceleration.value = static_cast<float>(mTestServoV2.Get());
  mTestServo.jerk.value = static_cast<float>(mTestServoV3.Get());
  mTestServo.Update(0.01f);
  mTestServoValue.Set(mTestServo.position.value);
  mTestServoV1.Set(mTestServo.velocity.value);
  mTestServoV2.Set(mTestServo.acceleration.value);
  mTestServoV3.Set(mTestServo.jerk.value);

  if (revert_countdown > 0) {
    revert_countdown = static_cast<float>(revert_countdown - dt);
    mRevertModeText.Set("Revert to old mode ( " + std::to_string(static_cast<int>(revert_countdown)) + " )");
  } else if (ui_pager.Get() == 3) {
    revert_countdown = 0;
    gu::GUIEvent event;
    OnRevertMode(event);
  }

  // A frame of a program that rests tells nothing of how fast it draws: the last figure stays.
  const ContextWrapper* context = GetContextWrapper();
  if (context && context->rest_seconds > 0) return;
  mPerfText.Set("FPS: " + std::to_string(FramesPerSecondOf(context ? context->frame_dt : 0)) + " ");
}

void GUTest::OnKey(ContextWrapper* context) {
  const int key = context->last_code;
  if (TypesIntoField(key) && FieldTakesKeys()) return;
  GetCoreLua()->CallGlobal("on_key", key, context->last_action);
  if (context->last_action != glfw27::kPress) return;

  if (GetPlaylistNode() && ui_pager.Get() == 0) {
    if (key == input_keys_prev_song.Get().GetKey())
      OnPrevSong();
    else if (key == input_keys_next_song.Get().GetKey())
      OnNextSong();
    if (key == input_keys_restart_song.Get().GetKey()) music_reopen_requested = true;
  }
  if (key == input_keys_pause_music.Get().GetKey()) TogglePauseMusic();

  if ((key == glfw27::kKeyF2 || key == glfw27::kKeyF12) && !file_dialog_open) {
    FindFreeScreenshotIndex();
    if (Drawer3D* view = GetGameView())
      view->RenderScreenshot(ScreenshotPath(), editor_custom_res_x.Get(), editor_custom_res_y.Get());
    misc_screenshot_index.Set(misc_screenshot_index.Get() + 1);
  }

  if (key == glfw27::kKeyEsc) {
    if (context->IsPressed(glfw27::kKeyLShift) || context->IsPressed(glfw27::kKeyRShift)) RequestQuit();
    if (ui_pager.Get() == 0) {
      UpdateParamsView();
      SetPaused(true);
      ShowCursor();
      ShowMenu();
    } else if (ui_pager.Get() == 1) {
      // Only the menu is left: a confirmation dialog waits for its answer, and leaving the display-mode
      // dialog would stop its countdown short of reverting an unconfirmed mode.
      ReturnToGame(GetGameView());
    }
  }
}

void GUTest::OnChar(ContextWrapper* context) {
  if (context->last_char.empty() || ui_pager.Get() != 0) return;
  GetCoreLua()->CallGlobal("on_char", context->last_char);
}

void GUTest::OnActivate(ContextWrapper* context) {
  if (input_pause_on_alt_tab.Get() != 0 && !context->active) SetPaused(true);
}

void GUTest::OnRefresh(ContextWrapper* context) {
  if (mRefreshing) return;
  mRefreshing = true;
  VLOG("OnRefresh");
  // Before the first frame the back buffer holds nothing to show again; that frame follows at once.
  if (!context || !context->first_frame) glfw27::SwapBuffers();
  mRefreshing = false;
}

void GUTest::OnUIModeChanged(gu::DataRef<int>&) {
  World* world = GetWorld();
  if (world && world->player) Leaderboards::UploadScores(world->player->score_keeper);
}

void GUTest::OnSelectedPageChanged(gu::DataRef<int>& page) {
  const int p = page.Get();
  game_mode_button.Set(p == 5 || p == 6 ? 0 : 1);
}

void GUTest::OnPrevSong() {
  music_reopen_requested = true;
  if (gu::PlaylistNode* queue = GetPlaylistNode()) queue->PrevTrack();
}

void GUTest::OnNextSong() {
  music_reopen_requested = true;
  if (gu::PlaylistNode* queue = GetPlaylistNode()) queue->NextTrack();
}

void GUTest::UpdateParamsView() {
  VLOG("");
  mUpdatingParams = true;
  const GeneratorParams& params = GetWorld()->arena.params;
  for (size_t i = 0; i < mCoefficients.size(); ++i) mCoefficients[i].Set(params.coefficients[i]);
  mParamDt.Set(params.step_length);
  mParamGentype.Set(params.normalized_steps);
  mParamSymmetric.Set(params.mirror_x);
  mUpdatingParams = false;
  VLOG("end");
}

void GUTest::OnResume(gu::GUIEvent&) {
  VLOG("OnResume");
  ReturnToGame(GetGameView());
  GlobController()->joystick.Reset();
}

void GUTest::OnRestart(gu::GUIEvent&) {
  VLOG("OnRestart");
  Apply(*GetVideoModeConfig());
}

void GUTest::OnKeep(gu::GUIEvent&) {
  VLOG("OnKeep");
  ui_pager.Set(0);
  SetPaused(false);
  // The game view takes the keys again, so no hidden field of the menu keeps them.
  if (Drawer3D* view = GetGameView()) view->SetFocus();
}

void GUTest::OnConfirmMode(gu::GUIEvent&) {
  VLOG("OnConfirmMode");
  display_rollback_fullscreen.Set(display_current_fullscreen.Get());
  display_rollback_use_custom_res.Set(display_current_use_custom_res.Get());
  display_rollback_custom_res_x.Set(display_current_custom_res_x.Get());
  display_rollback_custom_res_y.Set(display_current_custom_res_y.Get());
  SaveOptions();
  GetVideoModeConfig()->unconfirmed = false;
  ui_pager.Set(1);
}

void GUTest::OnRevertMode(gu::GUIEvent&) {
  VLOG("OnRevertMode");
  RejectMode(*GetVideoModeConfig());
}

#include "shell/gutest.h"

#include <GL/glew.h>

#include "glhelper/config/settings.h"
#include "glhelper/window/glfw27.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "shell/optionsfile.h"
#include "shell/shellservices.h"
#include "shell/videomode.h"
#include "utils/log.h"
#include "world/controller.h"

float revert_countdown = -1.0f;

namespace {

// The game view's paused flag, while a game view exists.
void SetPaused(bool paused) {
  if (Drawer3D* view = GetGameView()) view->paused = paused;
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
  if (revert_countdown > 0) {
    revert_countdown = static_cast<float>(revert_countdown - dt);
    revert_text.Set("Revert to old mode ( " + std::to_string(static_cast<int>(revert_countdown)) + " )");
  } else if (ui_pager.Get() == 3) {
    revert_countdown = 0;
    gu::GUIEvent event;
    OnRevertMode(event);
  }
}

void GUTest::OnKey(ContextWrapper* context) {
  if (context->last_action != glfw27::kPress) return;
  if (context->last_code == glfw27::kKeyEsc &&
      (context->IsPressed(glfw27::kKeyLShift) || context->IsPressed(glfw27::kKeyRShift)))
    RequestQuit();
}

void GUTest::OnResume(gu::GUIEvent&) {
  VLOG("OnResume");
  LeaveMenu();
  SetPaused(ui_pager.Get() != 0);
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

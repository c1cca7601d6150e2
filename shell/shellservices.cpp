/*
 * Switches between menu and game through ui_pager and words the video card warning.
 */
#include "shell/shellservices.h"

#include "glhelper/gl/glerror.h"
#include "render/drawer3d.h"
#include "settings/settings.h"
#include "shell/startup.h"
#include "shell/videomode.h"

void ShowMenu() {
  ui_pager.Set(1);
}

void ReturnToGame(Drawer3D* view) {
  LeaveMenu();
  if (!view) return;
  // LeaveMenu must run first: it sets the ui_pager value tested here, 0 only when no restart is
  // needed.
  view->paused = ui_pager.Get() != 0;
  if (!view->paused) view->SetFocus();
}

std::string GetVideoCardWarning() {
  if (!gl_failed) return "";
  return "Your video card does not support all effects\nSome objects may have failed to render\nTry updating "
         "video card driver\nDetails " +
         video_card_details;
}

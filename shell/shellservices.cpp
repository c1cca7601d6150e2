#include "shell/shellservices.h"

#include "glhelper/gl/glerror.h"
#include "glhelper/window/baseglutils.h"
#include "settings/settings.h"
#include "shell/startup.h"

void RequestQuit() {
  if (ContextWrapper* context = GetContextWrapper()) context->quit = true;
}

void ShowMenu() {
  ui_pager.Set(1);
}

std::string GetVideoCardWarning() {
  if (!gl_failed) return "";
  return "Your video card does not support all effects\nSome objects may have failed to render\nTry updating "
         "video card driver\nDetails " +
         video_card_details;
}

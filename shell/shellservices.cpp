#include "shell/shellservices.h"

#include "glhelper/gl/glerror.h"
#include "settings/settings.h"
#include "shell/startup.h"

void ShowMenu() {
  ui_pager.Set(1);
}

std::string GetVideoCardWarning() {
  if (!gl_failed) return "";
  return "Your video card does not support all effects\nSome objects may have failed to render\nTry updating "
         "video card driver\nDetails " +
         video_card_details;
}

// The Development page: debug drawing, the network buttons, the view read-outs, the Lua command line
// and the crash test. Built only in development mode; its texts are shown untranslated.
#include "glhelper/config/settings.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "shell/gutest.h"
#include "ui/pages.h"

namespace {

void Label(gu::UIManager& mgr, const char* text, const char* section = "") {
  gu::AddTextLabel(mgr, text, "", section);
}

void Button(gu::UIManager& mgr, const char* text, const char* section) {
  gu::AddTextLabelButton(mgr, text, "", section);
}

void Field(gu::UIManager& mgr, const char* section) {
  gu::AddTextCtrl(mgr, "", section);
}

}  // namespace

void BuildDevelPage(GUTest& gui) {
  if (devel_devel_mode_enabled.Get() == 0) return;
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginFlex(mgr, false, "", "");
  Label(mgr, "Development", "header");
  gu::FlexBreak(mgr);
  gu::BeginSection(mgr, "togglebutton");
  Button(mgr, "Draw debug info", "draw_debug_info");
  gu::EndSection(mgr);
  gu::FlexBreak(mgr);
  Button(mgr, "Connect to", "connect_button");
  Field(mgr, "connect_host");
  Label(mgr, ":");
  Field(mgr, "connect_port");
  gu::FlexBreak(mgr);
  Button(mgr, "Listen on", "listen_button");
  Field(mgr, "listen_port");
  gu::FlexBreak(mgr);
  Button(mgr, "Disconnect", "disconnect_button");
  gu::FlexBreak(mgr);
  Label(mgr, "Cam pos");
  Field(mgr, "cam_pos");
  gu::FlexBreak(mgr);
  Label(mgr, " fwd");
  Field(mgr, "cam_fwd");
  gu::FlexBreak(mgr);
  Label(mgr, " ori");
  Field(mgr, "cam_ori");
  gu::FlexBreak(mgr);
  Field(mgr, "lua_command");
  Button(mgr, "Run lua", "run_lua_command");
  gu::FlexBreak(mgr);
  Label(mgr, "Nasty:");
  gu::FlexBreak(mgr);
  Button(mgr, "Crash (test crash handler)", "crash_button");
  gu::FlexBreak(mgr);
  gu::EndFlex(mgr);
}

// The Development page: debug drawing, the network buttons, the view read-outs, the Lua command line
// and the crash test. Built only in development mode; its texts are shown untranslated.
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "settings/settings.h"
#include "ui/interfacehooks.h"
#include "ui/pages.h"

namespace {

// Most labels here are plain, so the section may be left out; the header passes its own.
void DevelLabel(gu::UIManager& mgr, const char* text, const char* section = "") {
  gu::AddTextLabel(mgr, text, "", section);
}

void DevelButton(gu::UIManager& mgr, const char* text, const char* section) {
  gu::AddTextLabelButton(mgr, text, "", section);
}

// Takes no initial text, so the content has to come from what is bound in the section.
void Field(gu::UIManager& mgr, const char* section) {
  gu::AddTextCtrl(mgr, "", section);
}

}  // namespace

void BuildDevelPage(InterfaceHooks& gui) {
  // Leaves before any node is begun, so the pager gets no empty page. BuildNotebook makes the same
  // test for its button.
  if (devel_devel_mode_enabled.Get() == 0) return;
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginFlex(mgr, false, "", "");
  DevelLabel(mgr, "Development", "header");
  gu::FlexBreak(mgr);
  gu::BeginSection(mgr, "togglebutton");
  DevelButton(mgr, "Draw debug info", "draw_debug_info");
  gu::EndSection(mgr);
  gu::FlexBreak(mgr);
  // The section name is the link to the handler: WireEventsBeforeTree connects
  // "connect_button/on_click", so a renamed section must be renamed there too. The same holds for
  // the other buttons with handlers below.
  DevelButton(mgr, "Connect to", "connect_button");
  Field(mgr, "connect_host");
  DevelLabel(mgr, ":");
  Field(mgr, "connect_port");
  gu::FlexBreak(mgr);
  DevelButton(mgr, "Listen on", "listen_button");
  Field(mgr, "listen_port");
  gu::FlexBreak(mgr);
  DevelButton(mgr, "Disconnect", "disconnect_button");
  gu::FlexBreak(mgr);
  DevelLabel(mgr, "Cam pos");
  Field(mgr, "cam_pos");
  gu::FlexBreak(mgr);
  DevelLabel(mgr, " fwd");
  Field(mgr, "cam_fwd");
  gu::FlexBreak(mgr);
  DevelLabel(mgr, " ori");
  Field(mgr, "cam_ori");
  gu::FlexBreak(mgr);
  // The field and the button beside it have separate receivers, one for "on_enter" and one for
  // "on_click".
  Field(mgr, "lua_command");
  DevelButton(mgr, "Run lua", "run_lua_command");
  gu::FlexBreak(mgr);
  DevelLabel(mgr, "Nasty:");
  gu::FlexBreak(mgr);
  DevelButton(mgr, "Crash (test crash handler)", "crash_button");
  gu::FlexBreak(mgr);
  gu::EndFlex(mgr);
}

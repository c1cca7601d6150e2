// Minimal stand-in: the two confirmation pages are empty; their buttons' events are connected where
// the buttons will look for them.
#include "glhelper/gu/gu_builder.h"
#include "shell/gutest.h"
#include "ui/interface.h"
#include "ui/pages.h"

void BuildConfirmationDialogs(GUTest& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  ConnectWidgetEvent(mgr, gui.mOnRestart, "restart_button/on_click");
  ConnectWidgetEvent(mgr, gui.mOnKeep, "keep_button/on_click");
  ConnectWidgetEvent(mgr, gui.mOnConfirmMode, "confirm_mode_button/on_click");
  ConnectWidgetEvent(mgr, gui.mOnRevertMode, "revert_mode_button/on_click");
  gu::AddSpacer(mgr, "", "");
  gu::AddSpacer(mgr, "", "");
}

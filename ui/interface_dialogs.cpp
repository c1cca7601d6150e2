// The two confirmation pages of "ui_pager": restart after a display change (2), and keep or revert a
// newly applied display mode (3). Each button's event is connected inside the dialog's section, where
// the button looks for it. A dialog sits on the menu's panel, so its question reads over any scene.
#include <string>

#include "glhelper/config/translation.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "ui/interface.h"
#include "ui/interfacehooks.h"
#include "ui/page_widgets.h"
#include "ui/pages.h"

namespace {

struct DialogButton {
  const char* section;
  // Shown as given; a bound "text" in the section replaces it.
  std::string text;
  EventReceiverFuncBase<gu::GUIEvent&>& receiver;
};

void BuildDialog(gu::UIManager& mgr, const char* section, const char* question, const DialogButton& first,
                 const DialogButton& second) {
  gu::BeginSection(mgr, section);
  gu::BeginAlign(mgr, "", std::string(section) + "_align");
  // The panel's box shares the menu panel's section: the game view switches that box's drawing between
  // its two interface passes.
  gu::BeginBox(mgr, "", "notebook_box");
  gu::BeginAlign(mgr, "", "dialog_inner_align");
  gu::BeginFlex(mgr, false, "", "");
  AddTranslatedLabel(mgr, question);
  gu::FlexBreak(mgr);
  ConnectWidgetEvent(mgr, first.receiver, std::string(first.section) + "/on_click");
  gu::AddTextLabelButton(mgr, first.text, "", first.section);
  gu::AddSpacer(mgr, "", "");
  ConnectWidgetEvent(mgr, second.receiver, std::string(second.section) + "/on_click");
  gu::AddTextLabelButton(mgr, second.text, "", second.section);
  gu::EndFlex(mgr);
  gu::EndAlign(mgr);
  gu::EndBox(mgr);
  gu::EndAlign(mgr);
  gu::EndSection(mgr);
}

}  // namespace

void BuildConfirmationDialogs(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  BuildDialog(mgr, "confirm_restart", "Changing display mode requires restart",
              {"restart_button", TranslateText("Restart game"), gui.mOnRestart},
              {"keep_button", TranslateText("Apply on next start"), gui.mOnKeep});
  // The revert button shows the countdown text bound at "revert_mode_button/text".
  BuildDialog(mgr, "confirm_mode", "Do you see it?",
              {"confirm_mode_button", TranslateText("Yes"), gui.mOnConfirmMode},
              {"revert_mode_button", "__", gui.mOnRevertMode});
}

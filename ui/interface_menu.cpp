// The top of the widget tree: the game view, its overlay, the pager of UI modes and the menu with its
// button column beside the notebook of pages.
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "glhelper/window/oshelpers.h"
#include "render/drawer3d.h"
#include "settings/settings.h"
#include "ui/interface.h"
#include "ui/interfacehooks.h"
#include "ui/page_widgets.h"
#include "ui/pages.h"

namespace {

// Starting value of the countdown when the tree is built with an unconfirmed display mode.
constexpr float kRevertSeconds = 30.0f;

// The radio buttons follow the order in which BuildNotebook adds its pages, and BuildEditorPages
// supplies two of those, for "Editor" and "Editing Tips". Counted from 0, "About" is 8 without
// "Devel" and 9 with it, so a new button needs its page at the same place.
void BuildButtonColumn(InterfaceHooks& gui, bool devel) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginGrid(mgr, 1, "", "");
  ConnectWidgetEvent(mgr, gui.mOnResume, "resume_game_button/on_click");
  AddTranslatedButton(mgr, "Resume game", "resume_game_button");
  gu::AddSpacer(mgr, "", "spacer_before_notebook_radios");
  gu::BeginRadioGroup(mgr, "notebook_radios");
  for (const char* label :
       {"Game", "Display", "Visuals", "Sound&Music", "Controls", "Editor", "Editing Tips"})
    AddTranslatedButton(mgr, label, "");
  if (devel) AddTranslatedButton(mgr, "Devel", "");
  AddTranslatedButton(mgr, "Scores", "");
  AddTranslatedButton(mgr, "About", "");
  gu::EndRadioGroup(mgr);
  ConnectWidgetEvent(mgr, gui.mOnExit, "exit_game_button/on_click");
  AddTranslatedButton(mgr, "Exit game", "exit_game_button");
  gu::EndGrid(mgr);
}

void BuildAboutPage(gu::UIManager& mgr) {
  gu::BeginFlex(mgr, false, "", "");
  AddTranslatedLabel(mgr, "Libraries used: see readme.html");
  gu::EndFlex(mgr);
}

void BuildNotebook(InterfaceHooks& gui, bool devel) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginAlign(mgr, "", "notebook_pager_align");
  gu::BeginPager(mgr, "", "notebook_pager");
  BuildGamePage(gui);
  BuildDisplayPage(gui);
  BuildVisualsPage(gui);
  BuildSoundPage(gui);
  BuildControlsPage(gui);
  BuildEditorPages(gui);
  // BuildDevelPage tests the setting again and adds nothing when it is 0, so devel has to come
  // from that same setting.
  if (devel) BuildDevelPage(gui);
  BuildScoresPage(gui);
  BuildAboutPage(mgr);
  gu::EndPager(mgr);
  gu::EndAlign(mgr);
}

// Page 1 of "ui_pager".
void BuildMenu(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  // Read once and handed to both builders, so the button and the page of "Devel" appear or stay
  // away together.
  const bool devel = devel_devel_mode_enabled.Get() != 0;
  gu::BeginAlign(mgr, "", "reactor_control_align");
  gu::BeginGrid(mgr, 0, "", "");
  gu::BeginBox(mgr, "notebook_box", "notebook_box");
  gu::BeginAlign(mgr, "", "reactor_control_border_align");
  gu::BeginAlign(mgr, "", "reactor_control_inner_align");
  gu::BeginFlex(mgr, false, "", "");
  BuildButtonColumn(gui, devel);
  BuildNotebook(gui, devel);
  gu::EndFlex(mgr);
  gu::EndAlign(mgr);
  gu::EndAlign(mgr);
  gu::EndBox(mgr);
  gu::EndGrid(mgr);
  gu::EndAlign(mgr);
}

}  // namespace

// Negative until BuildInterfaceTree finds an unconfirmed mode and starts the countdown.
float revert_countdown = -1.0f;

void BuildInterfaceTree(InterfaceHooks& gui, bool mode_unconfirmed) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginSection(mgr, "reactor");
  StrongPtr<Drawer3D> view(new Drawer3D(mgr));
  gu::EndSection(mgr);
  if (mode_unconfirmed) {
    revert_countdown = kRevertSeconds;
    // Page 3 is the "confirm_mode" dialog: the spacer is 0, the menu 1 and the restart dialog 2.
    // Reordering the pager's children below would open another page here.
    ui_pager.Set(3);
    view->paused = true;
    // The question is answered by clicking a button, so the cursor has to be visible.
    ShowCursor();
  }
  // The view is begun and not ended in this function, so what follows is built inside it.
  mgr.BeginNode(StrongPtr<gu::UINode>(view.get()), "");
  gu::BeginAlign(mgr, "root", "root");
  gu::BeginOverlay(mgr, "", "ui_game_overlay");
  mgr.MarkCurrent();
  gu::BeginPager(mgr, "", "ui_pager");
  // The empty page 0 shows neither menu nor dialog, and it keeps the menu at 1.
  gu::AddSpacer(mgr, "", "");
  BuildMenu(gui);
  BuildConfirmationDialogs(gui);
  gu::EndPager(mgr);
  gu::EndOverlay(mgr);
  gu::EndAlign(mgr);
}

// The Game page: the arena and visualizer choosers, the restart button, the difficulty and the respawn
// place, and the button that resets these settings.
#include <cstddef>

#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "settings/settings.h"
#include "ui/interface.h"
#include "ui/interfacehooks.h"
#include "ui/levelspinctrl.h"
#include "ui/page_widgets.h"
#include "ui/pages.h"

namespace {

void AddHeader(gu::UIManager& mgr, const char* text) {
  AddTranslatedLabel(mgr, text, "header");
  gu::FlexBreak(mgr);
}

// Buttons numbered from 0 in order, one for each of the setting's choices; the group's state is the
// setting bound at "<group>/state".
template <int Choices, size_t N>
void AddRadioRow(gu::UIManager& mgr, const char* group, const char* const (&labels)[N]) {
  static_assert(N == Choices, "one button for each choice");
  gu::BeginRadioGroup(mgr, group);
  for (const char* label : labels) AddTranslatedButton(mgr, label);
  gu::EndRadioGroup(mgr);
  gu::FlexBreak(mgr);
}

}  // namespace

void BuildGamePage(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginFlex(mgr, false, "", "");
  AddHeader(mgr, "Arena ");
  LevelSpinCtrl(mgr, "level_spin");
  gu::FlexBreak(mgr);
  AddHeader(mgr, "Animator ");
  LevelSpinCtrl(mgr, "music_visualizer_spin");
  gu::FlexBreak(mgr);
  ConnectWidgetEvent(mgr, gui.mOnResetState, "reset_state_button/on_click");
  AddTranslatedButton(mgr, "Restart", "reset_state_button");
  gu::FlexBreak(mgr);
  AddHeader(mgr, "Difficulty");
  AddRadioRow<kDifficultyLevels>(mgr, "difficulty", {"None", "Easy", "Normal", "Hard", "Insane"});
  AddHeader(mgr, "Respawn at");
  AddRadioRow<kRespawnPlaces>(mgr, "game_death_type", {"Same spot", "Start spot"});
  AddTranslatedButton(mgr, "Defaults", "game_defaults_button");
  gu::EndFlex(mgr);
}

// The pages of the menu's notebook and the two confirmation pages of the top-level pager. Each builder
// adds one child to the pager being built.
#pragma once

struct InterfaceHooks;

void BuildGamePage(InterfaceHooks& gui);
void BuildDisplayPage(InterfaceHooks& gui);
void BuildVisualsPage(InterfaceHooks& gui);
void BuildSoundPage(InterfaceHooks& gui);
void BuildControlsPage(InterfaceHooks& gui);
// Two pages: the editor, then the editing tips.
void BuildEditorPages(InterfaceHooks& gui);
void BuildDevelPage(InterfaceHooks& gui);
void BuildScoresPage(InterfaceHooks& gui);

// Pages 2 (restart confirmation) and 3 (display-mode confirmation) of "ui_pager".
void BuildConfirmationDialogs(InterfaceHooks& gui);

// The pages of the menu's notebook and the two confirmation pages of the top-level pager. Each builder
// adds one child to the pager being built.
#pragma once

class GUTest;

void BuildGamePage(GUTest& gui);
void BuildDisplayPage(GUTest& gui);
void BuildVisualsPage(GUTest& gui);
void BuildSoundPage(GUTest& gui);
void BuildControlsPage(GUTest& gui);
// Two pages: the editor, then the editing tips.
void BuildEditorPages(GUTest& gui);
void BuildDevelPage(GUTest& gui);
void BuildScoresPage(GUTest& gui);

// Pages 2 (restart confirmation) and 3 (display-mode confirmation) of "ui_pager".
void BuildConfirmationDialogs(GUTest& gui);

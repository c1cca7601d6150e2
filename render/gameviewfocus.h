// Whether the game view has the keyboard focus: the player steers only while it has. Minimal stand-in:
// the game view, built with the renderer, sets this from the interface's focus; until then the view
// counts as focused.
#pragma once

bool GameViewHasFocus();
void SetGameViewFocus(bool focus);

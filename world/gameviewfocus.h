// view_has_focus: whether the game view has the keyboard focus, written by the view in every fixed
// step; the player steers only while it is set. True at start.
#pragma once

bool GameViewHasFocus();
void SetGameViewFocus(bool focus);

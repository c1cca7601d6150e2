// Small services of the application shell that the game layers call.
#pragma once

#include <string>

class Drawer3D;

// Shows the menu: the interface mode ("ui_pager") := 1.
void ShowMenu();

// Leaves the menu (LeaveMenu) for the game: the view, if any, stays paused while the restart dialog
// follows, else it runs and takes the keys.
void ReturnToGame(Drawer3D* view);

// The warning the HUD shows while the GL-failure flag is set, ending with video_card_details; empty
// while it is clear.
std::string GetVideoCardWarning();

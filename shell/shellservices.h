// Small services of the application shell that the game layers call.
#pragma once

#include <string>

// Shows the menu: the interface mode ("ui_pager") := 1.
void ShowMenu();

// The warning the HUD shows while the GL-failure flag is set, ending with video_card_details; empty
// while it is clear.
std::string GetVideoCardWarning();

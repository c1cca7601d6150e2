// Screenshot file names and the taking of screenshots.
#pragma once

#include <string>

// "$$screenshots/screenshot_" + misc/screenshot_index + ".png".
std::string ScreenshotPath();
// "$$screenshots/devel_levels/level_" + devel/save_level_index, at least three digits + ".txt".
std::string DevelLevelPath();
// Raises misc/screenshot_index past every existing file from it on; never lowers it, so gaps below it
// stay unused.
void FindFreeScreenshotIndex();
// Draws one frame with the interface mode at the game view (no menu) and saves it to the file; the mode
// is set back afterwards.
void TakeScreenshot(const std::string& path);
// Saves the window's current frame to the next free numbered screenshot file and advances the index.
void TakeNumberedScreenshot();

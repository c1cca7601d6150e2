/*
 * Builds screenshot names from saved indexes and writes frames through the context wrapper. A
 * numbered shot saves the frame as it stands, while TakeScreenshot draws its own.
 */
#include "shell/screenshots.h"

#include <cstdio>

#include "glhelper/config/vfs.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "render/gameview.h"
#include "settings/settings.h"
#include "utils/paths.h"

std::string ScreenshotPath() {
  return "$$screenshots/screenshot_" + std::to_string(misc_screenshot_index.Get()) + ".png";
}

std::string DevelLevelPath() {
  char number[16];
  // Index 7 gives "007"; the buffer holds any 32-bit int.
  std::snprintf(number, sizeof number, "%03d", devel_save_level_index.Get());
  return std::string("$$screenshots/devel_levels/level_") + number + ".txt";
}

// At the end of the index's range the last number is written over.
void FindFreeScreenshotIndex() {
  // With index 5 and files 5 and 6 present, the search stops at 7.
  while (FileExists(GetVFS()->Translate(ScreenshotPath())) &&
         misc_screenshot_index.Get() < misc_screenshot_index.range.high)
    misc_screenshot_index.Set(misc_screenshot_index.Get() + 1);
}

void TakeScreenshot(const std::string& path) {
  ContextWrapper* context = GetContextWrapper();
  // Events are handled before the mode is read, so a mode they change is the one restored.
  glfw27::PollEvents();
  const int mode = ui_pager.Get();
  ui_pager.Set(0);
  taking_screenshot = true;
  context->Draw();
  context->SaveScreenshot(path);
  taking_screenshot = false;
  ui_pager.Set(mode);
}

void TakeNumberedScreenshot() {
  FindFreeScreenshotIndex();
  GetContextWrapper()->SaveScreenshot(ScreenshotPath());
  misc_screenshot_index.Set(misc_screenshot_index.Get() + 1);
}

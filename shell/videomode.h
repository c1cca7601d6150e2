// The display-mode guard: a new fullscreen mode becomes the trusted (rollback) mode only once the user
// confirms it; an unclean end of the previous run, told by a lock file beside the settings file, brings
// the rollback mode back before the window opens.
#pragma once

#include <functional>
#include <string>

#include "ui/desktopmode.h"

class ContextWrapper;

struct VideoModeConfig {
  // The size of the fullscreen window this process opened; 0 x 0 when windowed.
  int accepted_width = 0;
  int accepted_height = 0;
  // The fullscreen mode of this process awaits the user's confirmation.
  bool unconfirmed = false;
  // The settings file path followed by ".lock"; empty until OnLaunch.
  std::string lock_path;
};

// Registered with the globals manager on first access.
VideoModeConfig* GetVideoModeConfig();

// main replaces the process after shut-down.
extern bool restart_requested;

// Opens the context's window; a fullscreen request waits a second before the mode switch.
using WindowOpener = std::function<bool(ContextWrapper&)>;
bool OpenContextWindow(ContextWrapper& context);

// Applies the display settings and opens the window; false, after logging why, when no window opens
// (main then ends with status 1). argc and argv are not used.
bool OnLaunch(VideoModeConfig& config, int argc, char** argv, const WindowOpener& open = OpenContextWindow);
// Whether the display settings differ from the running window.
bool MustRestart(VideoModeConfig& config);
// ui_pager := 2 when MustRestart, else 0.
void LeaveMenu();
// Restarts when MustRestart.
void Apply(VideoModeConfig& config);
// Brings the rollback display settings back and restarts.
void RejectMode(VideoModeConfig& config);

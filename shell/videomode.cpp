/*
 * Chooses the display mode at start and decides when a change needs a restart. The "current"
 * settings hold the wanted mode and the "rollback" settings the one to fall back to, while
 * VideoModeConfig remembers the size the window got. OnLaunch must run first, as it sets the lock
 * path and the accepted size that MustRestart compares with. Apply and RejectMode do not change
 * the window themselves: they flag a restart and ask the program to quit.
 */
#include "shell/videomode.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/window/baseglutils.h"
#include "settings/settings.h"
#include "shell/optionsfile.h"
#include "utils/log.h"

// Set before RequestQuit, so whatever handles the quit can already see that a restart is wanted.
bool restart_requested = false;

namespace {

GlobalObjectHolder<VideoModeConfig> gVideoModeConfig;

// The lock file holds one byte; a file that cannot be written is logged and start-up goes on.
void WriteLockFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fputc('a', f) != EOF;
  // Buffered output may fail only at closing, so fclose counts towards success as well.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) VLOG("could not write the lock file " << path);
}

// Fullscreen only where the rollback mode was fullscreen on a run that had settings; the custom
// resolution of the rollback mode.
void RollBackDisplaySettings() {
  // This can only turn fullscreen off: a windowed current mode stays windowed even if the rollback
  // mode was fullscreen.
  if (display_current_fullscreen.Get() && (first_run || !display_rollback_fullscreen.Get()))
    display_current_fullscreen.Set(0);
  display_current_use_custom_res.Set(display_rollback_use_custom_res.Get());
  display_current_custom_res_x.Set(display_rollback_custom_res_x.Get());
  display_current_custom_res_y.Set(display_rollback_custom_res_y.Get());
}

void KeepCurrentAsRollback() {
  display_rollback_fullscreen.Set(display_current_fullscreen.Get());
  display_rollback_use_custom_res.Set(display_current_use_custom_res.Get());
  display_rollback_custom_res_x.Set(display_current_custom_res_x.Get());
  display_rollback_custom_res_y.Set(display_current_custom_res_y.Get());
}

}  // namespace

VideoModeConfig* GetVideoModeConfig() {
  return gVideoModeConfig.Get();
}

bool OpenContextWindow(ContextWrapper& context) {
  if (context.fullscreen) std::this_thread::sleep_for(std::chrono::seconds(1));
  return context.OpenWindow();
}

bool OnLaunch(VideoModeConfig& config, int, char**, const WindowOpener& open) {
  ContextWrapper& context = *GetContextWrapper();
  config.lock_path = SettingsLockPath();
  // The file's presence is the whole signal; its content is not read. The test has to come before
  // WriteLockFile, or each start would find its own file and roll back.
  if (FILE* lock = std::fopen(config.lock_path.c_str(), "rb")) {
    // The previous run did not end cleanly.
    std::fclose(lock);
    WriteLockFile(config.lock_path);
    RollBackDisplaySettings();
  } else {
    WriteLockFile(config.lock_path);
  }
  // The desktop size is stored in the custom fields, so the code below can read the size from one
  // place in both cases.
  if (!display_current_use_custom_res.Get()) {
    VLOG("Using desktop resolution, which is " << desktop_mode.width << "x" << desktop_mode.height);
    display_current_custom_res_x.Set(desktop_mode.width);
    display_current_custom_res_y.Set(desktop_mode.height);
  }
  if (!display_current_fullscreen.Get()) {
    // A windowed start needs no confirmation.
    KeepCurrentAsRollback();
  } else {
    // With a fullscreen rollback of 1920 x 1080, a custom 1280 x 720 is unconfirmed. Without a
    // custom resolution a differing size does not count, since it only follows the desktop.
    config.unconfirmed = !display_rollback_fullscreen.Get() ||
                         (display_current_use_custom_res.Get() &&
                          (display_current_custom_res_x.Get() != display_rollback_custom_res_x.Get() ||
                           display_current_custom_res_y.Get() != display_rollback_custom_res_y.Get()));
    context.fullscreen = true;
    context.width = config.accepted_width = display_current_custom_res_x.Get();
    context.height = config.accepted_height = display_current_custom_res_y.Get();
  }
  VLOG("unconfirmed mode: " << (config.unconfirmed ? "true" : "false"));
  if (!open(context)) {
    VLOG(
        "Unable to create OpenGL window! It is probably a problem with your graphics card driver.\n"
        "You can try to re-install your graphics drivers and reboot. Exiting.");
    return false;
  }
  // The settings and the accepted size take over what the window really got. Otherwise MustRestart
  // would see a difference straight after a fallback and ask for a restart.
  if (display_current_fullscreen.Get()) {
    // A fullscreen attempt may have fallen back to a window.
    display_current_fullscreen.Set(context.fullscreen ? 1 : 0);
    display_current_custom_res_x.Set(context.width);
    display_current_custom_res_y.Set(context.height);
    config.accepted_width = context.width;
    config.accepted_height = context.height;
  }
  VLOG("OnLaunch end");
  LogOptions();
  return true;
}

// The size matters only in fullscreen, so a windowed game needs no restart for a new resolution. A
// missing context counts as windowed.
bool MustRestart(VideoModeConfig& config) {
  VLOG("");
  LogOptions();
  const ContextWrapper* context = GetContextWrapper();
  const bool fullscreen = context && context->fullscreen;
  if ((display_current_fullscreen.Get() != 0) != fullscreen) return true;
  return display_current_fullscreen.Get() && (display_current_custom_res_x.Get() != config.accepted_width ||
                                              display_current_custom_res_y.Get() != config.accepted_height);
}

// Mode 2 leads to the restart dialog, 0 to the game.
void LeaveMenu() {
  ui_pager.Set(MustRestart(*GetVideoModeConfig()) ? 2 : 0);
}

void Apply(VideoModeConfig& config) {
  if (!MustRestart(config)) return;
  VLOG("must restart");
  restart_requested = true;
  RequestQuit();
}

// Unlike Apply, this restarts without asking MustRestart; the settings are rolled back first so
// that they are in place before the quit.
void RejectMode(VideoModeConfig&) {
  RollBackDisplaySettings();
  VLOG("Mode change rejected ");
  restart_requested = true;
  RequestQuit();
}

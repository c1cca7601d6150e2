// Program-wide values of the start-up and the steps of main that can be run and tested on their own.
#pragma once

#include <string>

#include "shell/videomode.h"

// The canonical path of the program; the first argument unchanged when it cannot be resolved.
extern std::string app_name;
// The working folder at start.
extern std::string initial_cwd;
// app_name's folder; "." when that is empty.
extern std::string app_path;
// "--portable" was given: "$$userdata" is the data folder.
extern bool portable;
// "are on console" once main ran; the video-card warning ends with it.
extern std::string video_card_details;

// The built-in version text.
std::string VersionId();
// The working folder; empty when it cannot be read.
std::string WorkingFolder();
// realpath of the name, the name itself when that fails.
std::string CanonicalPath(const std::string& name);
// The text before the last "/" or "\"; "." when that is empty.
std::string AppPathOf(const std::string& name);
// Registers "data", "screenshots" and "userdata". home is the value of HOME, null when unset; a usable
// one gets its "/.veltrane" folder made.
void RegisterFolders(const std::string& program_folder, bool portable_mode, const char* home);
// The windowed size for a desktop: 1280 x 720 on a desktop larger in both directions, else 1000 x 600.
void WindowSizeFor(const DesktopMode& desktop, int* width, int* height);
// visual/geometry_shader_enabled for a GL version text: off below "3.2" (byte-wise), on for settings
// saved by build 126 or older, else the loaded value.
int GeometryShaderSetting(const std::string& gl_version, int file_version, int loaded);
// "--mkseeds": grows the world's seed pool to 2048 seeds and writes "sd.dat" in the working folder.
// False, with a line on the error stream, when the file cannot be written.
bool MakeSeeds();
// Start-up: fills the world's seed pool from "$$data/sd.dat"; "seeds not found" on the error stream
// when it does not open, and the world is left to be made later.
void LoadSeeds();
// The command-line setting record starts a recording; else play starts a playback and, once the file
// opened as a replay, shows the game view unpaused. A playback that did not start (the reason logged)
// leaves the game paused on its menu.
void StartReplay();
// Stops the arena build, saves the settings when asked and removes the display-mode lock file.
void onexit(bool save);
// Replaces the process with a fresh run with the same arguments: argv[0] when it names a path, else
// (started through PATH) the running program's file, self_exe, else app_name. Returns only when that
// failed, after logging.
void RestartProgram(char** argv, const char* self_exe = "/proc/self/exe");

// The orderly end of a game that a script call froze: the watchdog's backstop, set by the program.
#pragma once

// The exit status of a game ended so.
constexpr int kFrozenScriptStatus = 3;

// From here on, a script call that goes on long after it was told to stop ends the game in order: the
// log names the call, the script file it runs and the level; the settings are saved with that file
// recorded in misc/frozen_scripts (no later start runs it until it changes, scripting/limits/
// frozenscriptrecord.h) and, while a replay plays, with the player's own values of the settings the replay
// changed; a recording is closed and kept up to the step before; the single-instance lock is removed and
// the process ends with kFrozenScriptStatus. The stalled thread may hold any lock, so the end takes none:
// what it writes is made beforehand on the main thread, at the start of each frame and the end of each
// script call (the settings text at most once a frame), and written with system calls alone.
void InstallFrozenScriptEnd();

// The end of a game that a script call froze: the watchdog's backstop, set by the program.
#pragma once

// The exit status of a game ended so.
constexpr int kFrozenScriptStatus = 3;

// From here on, a script call that goes on long after it was told to stop ends the game in order:
// the log names the call and the level it froze, the next start is moved to the level after it, the
// settings are saved, the single-instance lock is removed and the process ends with
// kFrozenScriptStatus.
void InstallFrozenScriptEnd();

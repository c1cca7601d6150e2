// Where a script file may lie: scripts are shared between players and stay inside the data folder; the
// one file the player picked in the script dialog may lie anywhere.
#pragma once

enum class ScriptOrigin { Shared, ChosenByPlayer };

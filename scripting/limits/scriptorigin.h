// Where a script file may lie: scripts are shared between players and stay inside the data folder; the
// user's own files (the one picked in the script dialog, the self-test's "test.lua") may lie anywhere.
#pragma once

enum class ScriptOrigin { Shared, ChosenByPlayer };

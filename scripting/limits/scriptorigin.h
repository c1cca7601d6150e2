// Where a script file may lie: inside the data folder, or anywhere for the user's own files.
// Scripts are shared between players; the user's own files are the one picked in the script dialog and
// the self-test's "test.lua".
#pragma once

enum class ScriptOrigin { Shared, ChosenByPlayer };

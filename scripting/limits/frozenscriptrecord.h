// The record of the script files a call of which could not be stopped (the setting misc/frozen_scripts): the
// program's orderly end records the file that froze, and no later start runs it until the file changes
// (its size or modification time) or the player chooses it with Choose Script.
#pragma once

#include <cstddef>
#include <string>

#include "scripting/limits/scriptorigin.h"

// Why a recorded file is not loaded.
extern const char kFrozenScriptRefused[];

// True, with why set, when the file at the real path is recorded and unchanged since: it is not to be
// loaded. A recorded file that changed since, or that the player chose (ScriptOrigin::ChosenByPlayer),
// is forgotten, with a line in the log, and loads.
bool RefusedAsFrozen(const std::string& path, ScriptOrigin origin, std::string* why);

// The record's entry of the file at the path as it stands now, written the way the settings file holds
// the setting's value: escaped as an item of the list, then as a value. For the orderly end, whose other
// threads may hold any lock: no allocation and no lock. Writes at most room bytes into out and returns
// their count; 0 when the file cannot be looked at or the entry does not fit.
size_t WriteFrozenScriptEntry(const char* path, char* out, size_t room);

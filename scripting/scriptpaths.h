// Where scripts may write images: level scripts are shared between players, so only inside
// "$$screenshots" or "$$userdata".
#pragma once

#include <string>

// True for a bare file name or a path below "$$screenshots/" or "$$userdata/" with no ".."
// component; false for an empty name, an absolute path and any other folder.
bool IsScriptImagePath(const std::string& file);
// The virtual path to write: a bare file name goes into "$$screenshots/".
std::string ScriptImagePath(const std::string& file);

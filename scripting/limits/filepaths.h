// Which files scripts may read, and where they may write images.
// Level scripts are shared between players: they read only regular files inside the data folder, and
// write only plain files directly inside a folder of their own under the user's folder, never through
// a link.
#pragma once

#include <cstddef>
#include <string>

// The folder of the images scripts write.
extern const char kScriptImageFolder[];

// The virtual path to write the image a script names: a bare file name, or one directly under
// "$$screenshots/" or "$$userdata/" (the folders scripts named before), goes into kScriptImageFolder,
// made when missing. Empty when the name holds a folder, is "." or "..", or when the folder or the file
// there is a link or anything but a folder and a regular file.
std::string ScriptImagePath(const std::string& file);

// Why a script may not read the file it names (a virtual path is translated): empty for a regular file
// inside the data folder once every link is resolved, of at most limit bytes, and for a name that leads
// nowhere (left to the reader's own report); else "cannot open PATH: reason" (the reason "not inside
// FOLDER" for a file elsewhere) or "cannot read PATH: larger than LIMIT bytes". Levels are shared
// between players: what they name must not reach the player's other files, nor block a read.
std::string ScriptReadRefusal(const std::string& file, size_t limit);

// One name for each file a script may read: "$$data/" and the path below the data folder's real path
// for a file found there (every link resolved), else empty. Caches keyed by it hold one entry per file
// however a script spells its path.
std::string ScriptDataName(const std::string& file);

// The error a script gets for a file ScriptImagePath refuses, fn naming the call.
std::string ScriptImageError(const std::string& fn);

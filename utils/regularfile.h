// Opening files that others can hand the player (levels, tracks, playlists, replays, settings): only a
// regular file is opened, and the open never waits (a pipe with no writer would block it for good).
// Files read whole are read up to a limit that fits their kind, so a huge (or sparse) file is refused
// instead of taking the memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace utils {

// The limits of the files read whole, by kind.
constexpr size_t kScriptFileLimit = size_t{16} << 20;    // Lua scripts and modules
constexpr size_t kShaderFileLimit = size_t{1} << 20;     // shader sources
constexpr size_t kTextFileLimit = size_t{16} << 20;      // levels, waypoints, translations
constexpr size_t kSettingsFileLimit = size_t{64} << 20;  // settings and the stand-in's store
constexpr size_t kSoundFileLimit = size_t{256} << 20;    // sound effects read whole

// A descriptor for reading the regular file at path (opened non-blocking, which a regular file's reads
// ignore). Else -1 with errno set (EISDIR for a folder, EINVAL
// for any other kind of file) and *why the reason, "not a regular file" for those other kinds.
int OpenRegularFile(const std::string& path, std::string* why);
// The same as a stream for reading; null with errno and *why as above.
FILE* OpenRegularStream(const std::string& path, std::string* why);
// The whole regular file at path into *text, when it holds at most limit bytes. Else false and *why:
// "cannot open PATH: reason" or "cannot read PATH: reason" ("larger than LIMIT bytes" for a longer
// file).
bool ReadRegularFile(const std::string& path, size_t limit, std::string* text, std::string* why);
// For files that may be missing: false when nothing is at path (the name leads nowhere). Else true,
// with the whole regular file in *text and *why empty, or the bare reason it could not be read in *why.
bool ReadIfPresent(const std::string& path, size_t limit, std::string* text, std::string* why);

// For files named by others that must stay inside a folder: the real path (every link resolved) of the
// regular file at path must lie below the real path of folder, and the file hold at most limit bytes.
// Else false and *why "cannot open PATH: reason", the reason "not inside FOLDER" (its real path) for a
// file elsewhere, or "cannot read PATH: larger than LIMIT bytes".
bool CheckRegularFileInside(const std::string& folder, const std::string& path, size_t limit,
                            std::string* why);
// The whole file when CheckRegularFileInside allows it, with the same errors as ReadRegularFile.
bool ReadRegularFileInside(const std::string& folder, const std::string& path, size_t limit,
                           std::string* text, std::string* why);

}  // namespace utils

// Opening files that others can hand the player (levels, tracks, playlists, replays, settings): only a
// regular file is opened, and the open never waits (a pipe with no writer would block it for good).
#pragma once

#include <cstdio>
#include <string>

namespace utils {

// A descriptor for reading the regular file at path (opened non-blocking, which a regular file's reads
// ignore). Else -1 with errno set (EISDIR for a folder, EINVAL
// for any other kind of file) and *why the reason, "not a regular file" for those other kinds.
int OpenRegularFile(const std::string& path, std::string* why);
// The same as a stream for reading; null with errno and *why as above.
FILE* OpenRegularStream(const std::string& path, std::string* why);
// The whole regular file at path into *text. Else false and *why: "cannot open PATH: reason" or
// "cannot read PATH: reason".
bool ReadRegularFile(const std::string& path, std::string* text, std::string* why);

}  // namespace utils

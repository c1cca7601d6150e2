// M3U playlists: one path per line, "#" lines and blank lines ignored, relative paths from the list's folder.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Appends the entries of the playlist at a virtual or real path; nothing when it cannot be opened (or is
// no regular file). Given log_lines, at most that many entry lines are logged, counted down, and the
// first line beyond them is "M3U: no more entries logged".
void LoadM3U(const std::string& path, std::vector<std::string>& entries, int* log_lines = nullptr);
// What LoadM3U reads from the open playlist that path names.
void ReadM3UEntries(FILE* file, const std::string& path, std::vector<std::string>& entries,
                    int* log_lines = nullptr);
// One line ended by CR, LF or the end of the file, without its terminator.
std::string ReadM3ULine(FILE* file);
// The file SaveM3U writes for path: path with ".m3u" appended unless it has that extension, in any case.
std::string M3UFileName(const std::string& path);
// Writes the files' real paths one per line into M3UFileName(path). A name holding a line break is left
// out, logged on the error stream.
// False, with the reason logged and an existing file kept, when the file could not be written whole.
bool SaveM3U(const std::string& path, const std::vector<std::string>& files);

// M3U playlists: one path per line, "#" lines and blank lines ignored, relative paths from the list's folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// What a playlist can sensibly be: a file of at most this many bytes and entries, each entry a path.
constexpr size_t kMaxM3UBytes = size_t{1} << 20;
constexpr size_t kMaxM3UEntries = 10000;
// A path is at most this long and holds no NUL byte; a playlist's line holds no control byte but a tab
// either (a file name may hold a line feed, but no line of a text file does).
constexpr size_t kMaxPathBytes = 4096;

// Why the text is no path ("longer than 4096 bytes", "it holds the control byte 0x00"); empty for a path.
std::string WhyNoPath(const std::string& text);
// Why a playlist's line is no path: WhyNoPath's reasons, or any other control byte but a tab.
std::string WhyNoPlaylistLine(const std::string& line);

// Appends the entries of the playlist at a virtual or real path; nothing when it cannot be opened (or is
// no regular file). Given log_lines, at most that many entry lines are logged, counted down, and the
// first line beyond them is "M3U: no more entries logged".
// A file that is no playlist (larger than kMaxM3UBytes, more than kMaxM3UEntries entries, a line that is
// no path, a NUL byte anywhere) adds nothing, with one line on the error stream:
// "M3U: <path> is not a playlist: <reason>; nothing of it is queued".
void LoadM3U(const std::string& path, std::vector<std::string>& entries, int* log_lines = nullptr);
// What LoadM3U reads from the open playlist that path names.
void ReadM3UEntries(FILE* file, const std::string& path, std::vector<std::string>& entries,
                    int* log_lines = nullptr);
// One line ended by CR, LF or the end of the file, without its terminator; at most most bytes of it are
// read, the rest left for the next read.
std::string ReadM3ULine(FILE* file, size_t most = SIZE_MAX);
// The file SaveM3U writes for path: path with ".m3u" appended unless it has that extension, in any case.
std::string M3UFileName(const std::string& path);
// Writes the files' real paths one per line into M3UFileName(path). A name holding a line break is left
// out, logged on the error stream.
// False, with the reason logged and an existing file kept, when the file could not be written whole.
bool SaveM3U(const std::string& path, const std::vector<std::string>& files);

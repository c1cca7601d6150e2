// Font face files and "FtLi" font lists, read once into a process-wide cache and opened as FreeType faces.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

class FontError : public std::runtime_error {
 public:
  explicit FontError(const std::string& message) : std::runtime_error(message) {}
};

// The process-wide FreeType library, made at the first call; null when FreeType cannot start.
FT_Library GetFreeTypeLibrary();

// Whether the data are a font list: longer than 4 bytes and beginning with "FtLi". For a list, appends
// the names on the lines after the header line, byte for byte, empty lines skipped.
bool ParseFontList(const unsigned char* data, size_t size, std::vector<std::string>& names);

#if VELTRANE_TEST_SEAMS
// How many loaded faces (and lists) hold the cached file of a translated path; 0 when it is not cached.
int FontFileUseCount(const std::string& path);
#endif

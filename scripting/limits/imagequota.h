// The room of the scripts' image folder: what levels write is bounded in all, not per file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The bytes the scripts' image folder holds at most, the files already there included.
constexpr uint64_t kMaxScriptImageFolderBytes = uint64_t{1} << 30;
// A file there counts its bytes rounded up to whole blocks of this size (a pile of tiny files takes room).
constexpr uint64_t kScriptImageBlockBytes = 4096;

// The most bytes the PNG writer can make of width x height RGB pixels: rows stored uncompressed, as
// zlib does with data it cannot shrink, with every block and chunk header.
uint64_t LargestPngBytes(int width, int height);

// Saves an image of width x height pixels at the virtual path (in the scripts' image folder) through
// save when the folder, counted as it stands with the file at path replaced, has room for the largest
// such PNG; afterwards counts what the save left there. Otherwise nothing is saved: the refusal
// "<fn> : $$userdata/script_images holds at most 1073741824 bytes, and this image may take N of the M
// left" is logged and thrown as std::invalid_argument.
void SaveCountedScriptImage(const std::string& path, int width, int height, const char* fn,
                            const std::function<void()>& save);

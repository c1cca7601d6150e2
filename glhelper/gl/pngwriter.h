// Writing 8-bit RGB PNG files: screenshots, saved framebuffers and rendered images.
#pragma once

#include <string>

// Writes height rows of width RGB pixels, rows[0] being the top row. Every failure is one line on the
// error stream beginning "SaveScreenshot: "; a file that was opened is left as far as it got.
void WriteRgbPng(const std::string& path, int width, int height, unsigned char** rows);

// Reads the lower-left width x height pixels of the current read buffer and writes them with
// WriteRgbPng, GL's bottom row last so the file starts with the top row.
void SavePixelsAsPng(const std::string& path, int width, int height);

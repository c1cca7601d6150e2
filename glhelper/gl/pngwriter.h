// Writing 8-bit RGB PNG files: screenshots, saved framebuffers and rendered images.
#pragma once

#include <string>

// Writes height rows of width RGB pixels, rows[0] being the top row; true when the file is in place.
// Every failure is reported on the error stream, by libpng's steps in lines beginning
// "SaveScreenshot: "; a file of that name that was there before is then left as it was.
bool WriteRgbPng(const std::string& path, int width, int height, unsigned char** rows);

// Reads the lower-left width x height pixels of the current read buffer and writes them with
// WriteRgbPng, GL's bottom row last so the file starts with the top row.
void SavePixelsAsPng(const std::string& path, int width, int height);

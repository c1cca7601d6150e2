// Text in the current font: selecting it, measuring and drawing UTF-8 strings at the origin of the
// modelview matrix, and a small markup for raised and lowered text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "glhelper/gl/texturefont.h"
#include "utils/vec.h"

// The font of the last BeginText, or the default font before any.
GLMTextureFont* GetCurrentFont();
// Selects the font (an empty name selects the default font) and begins its batch.
void BeginText(const std::string& font_name, int size, int variant);
void EndText();

double GetTextLineHeight();
// Width and height; a line feed always starts a new line.
math3::Vec2<double> MeasureText(const std::string& text);
// Appends the pen after each character, then repeats the last pen until there is one entry per byte
// of the text, so a byte offset indexes its position. With newlines a line feed starts a new line and
// adds no entry; without, it is measured as a character.
void MeasureTextPositions(const std::string& text, std::vector<math3::Vec2<float>>& positions, bool newlines);
// Draws between BeginText and EndText and leaves the modelview matrix at the pen after the text, so
// the next DrawText continues the line.
void DrawText(const std::string& text, bool newlines);
// DrawText that appends the pens as MeasureTextPositions does.
void DrawTextPositions(const std::string& text, std::vector<math3::Vec2<float>>& positions, bool newlines);
// Draws bytes, not UTF-8. A backslash starts a command that a blank ends: "\\" draws a backslash,
// "^" raises and "v" lowers the rest of the line by 7 pixels, or by "`" and a signed number of pixels.
// Lines are 14 pixels apart.
void DrawMarkupText(const std::string& text);

// An optional sign and decimal digits at position, which moves past what was read; fallback when no
// digit follows the sign. Numbers saturate at the int range.
int ParseSignedNumber(const std::string& text, size_t& position, int fallback);

// Each byte that starts no valid UTF-8 sequence becomes U+FFFD, and the text after it goes on.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

#include "glhelper/gl/textdraw.h"

#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "glhelper/gl/fontmanager.h"
#include "utils/unicode.h"

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
// Text comes as many small draws. Handing the renderer what is batched every few thousand glyphs lets a
// tiling renderer rasterise them while the rest of the frame is still being built.
constexpr size_t kQuadsPerFlush = 2048;
constexpr size_t kFloatsPerQuad = 16;
constexpr int kMarkupLineHeight = 14;
constexpr int kMarkupShift = 7;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void PadPositions(std::vector<math3::Vec2<float>>& positions, size_t length, double x, double y) {
  while (positions.size() < length) positions.emplace_back(static_cast<float>(x), static_cast<float>(y));
}

// Calls f(code) for each character of the text, decoded as Utf8ToWide decodes it, without allocating.
template <class F>
void ForEachCode(const std::string& text, F f) {
  constexpr int kBatch = 64;
  std::uint32_t codes[kBatch];
  const auto* source = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::uint8_t* source_end = source + text.size();
  while (source < source_end) {
    std::uint32_t* target = codes;
    const ConversionResult result = ConvertUtf8ToUtf32(source, source_end, target, codes + kBatch, Lenient);
    for (const std::uint32_t* c = codes; c < target; ++c) f(*c);
    if (result == InputIllegal || result == InputTruncated) {
      f(kReplacement);
      ++source;
    } else if (result != OutputFull) {
      return;
    }
  }
}

// Draws the character at the pen (x, y) and returns its advance.
int DrawCharAt(GLMTextureFont* font, unsigned code, int x, int y) {
  glPushMatrix();
  glTranslated(x, y, 0);
  int advance = 0;
  font->DrawChar(code, &advance);
  glPopMatrix();
  return advance;
}

// Walks a text's characters with the pen, a pair of Pen: a line feed (when newlines is set) starts the
// next line, any other character moves the pen by what step(code, x, y) returns. Appends the pen after
// each character to positions, padded to the byte length, and returns the last pen.
template <class Pen, class Step>
math3::Vec2<Pen> LayOut(const std::string& text, bool newlines, std::vector<math3::Vec2<float>>* positions,
                        Step step) {
  const double line_height = GetCurrentFont()->CharSize('\n').y;
  Pen x = 0, y = 0;
  ForEachCode(text, [&](std::uint32_t c) {
    if (newlines && c == '\n') {
      x = 0;
      y = static_cast<Pen>(y + line_height);
      return;
    }
    x += step(c, x, y);
    if (positions) positions->emplace_back(static_cast<float>(x), static_cast<float>(y));
  });
  if (positions) PadPositions(*positions, text.size(), x, y);
  return {x, y};
}

void DrawBatch(const std::vector<float>& quads) {
  static size_t unflushed = 0;
  DrawQuads(quads);
  unflushed += quads.size() / kFloatsPerQuad;
  if (unflushed >= kQuadsPerFlush) {
    glFlush();
    unflushed = 0;
  }
}

// All the text's quads go to GL in one batch.
void DrawCodes(const std::string& text, bool newlines, std::vector<math3::Vec2<float>>* positions) {
  GLMTextureFont* font = GetCurrentFont();
  // Kept from call to call: drawing allocates nothing once the batch has grown.
  static std::vector<float> quads;
  quads.clear();
  const math3::Vec2<int> pen = LayOut<int>(text, newlines, positions, [font](unsigned code, int x, int y) {
    return font->AppendChar(code, x, y, quads);
  });
  DrawBatch(quads);
  glTranslated(pen.x, pen.y, 0);
}

}  // namespace

GLMTextureFont* GetCurrentFont() {
  GLMTextureFont* current = GetTTFontManager()->current;
  return current ? current : GetDefaultFont();
}

void BeginText(const std::string& font_name, int size, int variant) {
  GetTTFontManager()->current = GetTTFontManager()->GetFont(font_name, size, variant);
  GetCurrentFont()->BeginBatch();
}

void EndText() {
  GetCurrentFont()->EndBatch();
}

double GetTextLineHeight() {
  return GetCurrentFont()->CharSize('\n').y;
}

math3::Vec2<double> MeasureText(const std::string& text) {
  GLMTextureFont* font = GetCurrentFont();
  const double line_height = font->CharSize('\n').y;
  double x = 0, y = 0, width = 0;
  ForEachCode(text, [&](std::uint32_t c) {
    if (c == '\n') {
      x = 0;
      y += line_height;
    } else {
      x += font->Advance(c).x;
      width = std::max(width, x);
    }
  });
  return {width, y + line_height};
}

void MeasureTextPositions(const std::string& text, std::vector<math3::Vec2<float>>& positions,
                          bool newlines) {
  GLMTextureFont* font = GetCurrentFont();
  LayOut<double>(text, newlines, &positions,
                 [font](unsigned code, double, double) { return font->Advance(code).x; });
}

void DrawText(const std::string& text, bool newlines) {
  DrawCodes(text, newlines, nullptr);
}

void DrawTextPositions(const std::string& text, std::vector<math3::Vec2<float>>& positions, bool newlines) {
  DrawCodes(text, newlines, &positions);
}

void DrawMarkupText(const std::string& text) {
  GLMTextureFont* font = GetCurrentFont();
  glPushMatrix();
  int x = 0;
  bool escape = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!escape) {
      if (c == '\n') {
        // Shifts end with their line.
        glPopMatrix();
        glTranslated(0, kMarkupLineHeight, 0);
        glPushMatrix();
        x = 0;
      } else if (c == '\\') {
        escape = true;
      } else {
        x += DrawCharAt(font, static_cast<unsigned char>(c), x, 0);
      }
      continue;
    }
    if (c == ' ') {
      escape = false;
    } else if (c == '\\') {
      x += DrawCharAt(font, static_cast<unsigned char>(c), x, 0);
      escape = false;
    } else if (c == '^' || c == 'v') {
      size_t next = i + 1;
      int amount = kMarkupShift;
      if (next < text.size() && text[next] == '`') {
        ++next;
        amount = ParseSignedNumber(text, next, kMarkupShift);
      }
      glTranslated(0, c == '^' ? -amount : amount, 0);
      i = next - 1;
      escape = false;
    }
  }
  glPopMatrix();
  glTranslated(x, 0, 0);
}

int ParseSignedNumber(const std::string& text, size_t& position, int fallback) {
  if (position >= text.size()) return fallback;
  int sign = 1;
  if (text[position] == '-' || text[position] == '+') {
    if (text[position] == '-') sign = -1;
    ++position;
  }
  if (position >= text.size() || !IsDigit(text[position])) return fallback;
  long long number = 0;
  for (; position < text.size() && IsDigit(text[position]); ++position) {
    number = std::min<long long>(number * 10 + (text[position] - '0'), INT_MAX);
  }
  return sign * static_cast<int>(number);
}

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  // Never more characters than bytes, replacements included.
  std::vector<std::uint32_t> buffer(text.size() + 1);
  const auto* source = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::uint8_t* source_end = source + text.size();
  std::uint32_t* target = buffer.data();
  while (source < source_end) {
    const ConversionResult result =
        ConvertUtf8ToUtf32(source, source_end, target, buffer.data() + buffer.size(), Lenient);
    if (result != InputIllegal && result != InputTruncated) break;
    *target++ = kReplacement;
    ++source;
  }
  return std::wstring(buffer.data(), target);
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const std::vector<std::uint32_t> codes(text.begin(), text.end());
  std::vector<std::uint8_t> buffer(4 * codes.size() + 1);
  const std::uint32_t* source = codes.data();
  std::uint8_t* target = buffer.data();
  ConvertUtf32ToUtf8(source, source + codes.size(), target, buffer.data() + buffer.size(), Lenient);
  return std::string(buffer.data(), target);
}

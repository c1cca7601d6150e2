/*
 * Splits UTF-8 text into characters and maps byte offsets to pen position entries and back.
 * CharLength decides how far one character reaches, and the other functions build on it. The
 * boundary functions look back a few bytes through CharStart, while the entry functions walk from
 * byte 0.
 */
#include "glhelper/gu/gu_textindex.h"

#include <algorithm>
#include <cstdint>

#include "utils/unicode.h"

namespace gu {
namespace {

const std::uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

bool TakesEntry(const std::string& text, int i, bool line_breaks) {
  return !(line_breaks && text[i] == '\n');
}

}  // namespace

int CharLength(const std::string& text, int i) {
  const std::uint8_t* p = Bytes(text);
  // A stray continuation byte or a sequence cut off by the end counts as one byte, so the walks
  // below still advance.
  if (!IsLegalUtf8Sequence(p + i, p + text.size())) return 1;
  const std::uint8_t lead = p[i];
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// A well-formed sequence never starts on a continuation byte, so one that starts at most three bytes
// back and reaches byte i holds it wherever splitting from the start of the text began.
int CharStart(const std::string& text, int i) {
  const int n = static_cast<int>(text.size());
  if (i <= 0) return 0;
  if (i >= n) return n;
  for (int j = i; j >= std::max(0, i - 3); --j) {
    const int length = CharLength(text, j);
    // In the bytes 61 C3 A9, i = 2 first tries A9 (length 1), then C3, where 1 + 2 > 2 returns 1.
    if (length > 1 && j + length > i) return j;
  }
  return i;
}

int PrevBoundary(const std::string& text, int i) {
  const int n = static_cast<int>(text.size());
  return i <= 0 ? 0 : CharStart(text, std::min(i, n) - 1);
}

int NextBoundary(const std::string& text, int i) {
  const int n = static_cast<int>(text.size());
  if (i >= n) return n;
  const int start = CharStart(text, std::max(i, 0));
  return start + CharLength(text, start);
}

int EntryOfByte(const std::string& text, int i, bool line_breaks) {
  const int end = std::min(i, static_cast<int>(text.size()));
  int entry = 0;
  for (int b = 0; b < end; b += CharLength(text, b)) {
    if (TakesEntry(text, b, line_breaks)) ++entry;
  }
  return entry;
}

int ByteOfEntry(const std::string& text, int entry, bool line_breaks) {
  const int n = static_cast<int>(text.size());
  int b = 0;
  for (int seen = 0; b < n; b += CharLength(text, b)) {
    if (!TakesEntry(text, b, line_breaks)) continue;
    // With line breaks, entry 1 of "a\nb" is byte 2, though EntryOfByte gives 1 for both bytes 1
    // and 2.
    if (seen == entry) return b;
    ++seen;
  }
  return n;
}

}  // namespace gu

// Byte offsets in UTF-8 text and the pen positions text layout gives them. Layout makes one character of
// each well-formed sequence and one replacement character of each other byte; these functions split
// text the same way, so a caret never lands inside a character.
#pragma once

#include <string>

namespace gu {

// The number of bytes of the character at byte i, which lies within the text.
int CharLength(const std::string& text, int i);
// The start of the character holding byte i: 0 below the text, the text's length at or past its end.
int CharStart(const std::string& text, int i);
// The character boundary before and after offset i; 0 and the end stay where they are.
int PrevBoundary(const std::string& text, int i);
int NextBoundary(const std::string& text, int i);
// The position entry before the character at byte offset i, and the byte offset of an entry's
// character (the text's length from the last entry on). With line breaks a line feed has no entry.
int EntryOfByte(const std::string& text, int i, bool line_breaks);
int ByteOfEntry(const std::string& text, int entry, bool line_breaks);

}  // namespace gu

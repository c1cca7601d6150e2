// Buffer-to-buffer conversion between UTF-8, UTF-16 and UTF-32, strict or lenient.
#pragma once

#include <cstdint>

enum ConversionFlags { Strict = 0, Lenient = 1 };

enum ConversionResult {
  ConvertOk = 0,
  InputTruncated = 1,  // the input ends in the middle of a sequence
  OutputFull = 2,      // no room for the next whole character
  InputIllegal = 3,
};

// Every converter advances both cursors past what it consumed and wrote. On a result other than
// ConvertOk the input cursor stands on the character that stopped it (values above U+10FFFF from
// UTF-32 are the exception: they report InputIllegal and conversion goes on), and the output
// holds whole characters only.
ConversionResult ConvertUtf32ToUtf8(const std::uint32_t*& source, const std::uint32_t* sourceEnd,
                                    std::uint8_t*& target, std::uint8_t* targetEnd, ConversionFlags flags);
ConversionResult ConvertUtf8ToUtf32(const std::uint8_t*& source, const std::uint8_t* sourceEnd,
                                    std::uint32_t*& target, std::uint32_t* targetEnd, ConversionFlags flags);
ConversionResult ConvertUtf32ToUtf16(const std::uint32_t*& source, const std::uint32_t* sourceEnd,
                                     std::uint16_t*& target, std::uint16_t* targetEnd, ConversionFlags flags);
ConversionResult ConvertUtf16ToUtf32(const std::uint16_t*& source, const std::uint16_t* sourceEnd,
                                     std::uint32_t*& target, std::uint32_t* targetEnd, ConversionFlags flags);
ConversionResult ConvertUtf16ToUtf8(const std::uint16_t*& source, const std::uint16_t* sourceEnd,
                                    std::uint8_t*& target, std::uint8_t* targetEnd, ConversionFlags flags);
ConversionResult ConvertUtf8ToUtf16(const std::uint8_t*& source, const std::uint8_t* sourceEnd,
                                    std::uint16_t*& target, std::uint16_t* targetEnd, ConversionFlags flags);

// False when the sequence announced by the lead byte at start runs past end; otherwise whether it
// is well-formed (no over-long form, no surrogate, nothing above U+10FFFF).
bool IsLegalUtf8Sequence(const std::uint8_t* start, const std::uint8_t* end);

// The one character of a UTF-8 text of one character; 0 when the text is null, empty, not well-formed
// or longer.
std::uint32_t OnlyCharacter(const char* text);

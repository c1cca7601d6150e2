/*
 * Converts text between UTF-8, UTF-16 and UTF-32 with one loop, Convert, built from an input type
 * that decodes a character and an output type that encodes it. For each character Decode yields a
 * value or a stop, Map replaces or drops what the output form cannot hold, and Write runs once
 * Length has shown that there is room. The public converters differ just in the pair of types they
 * pick. The last two functions apply the same UTF-8 rules to a single sequence and a lone
 * character.
 */
#include "utils/unicode.h"

#include <cstring>

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(std::uint32_t v) {
  return v >= 0xD800 && v <= 0xDFFF;
}
bool IsHighSurrogate(std::uint32_t v) {
  return v >= 0xD800 && v <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t v) {
  return v >= 0xDC00 && v <= 0xDFFF;
}

// Length announced by a lead byte; five- and six-byte forms exist only to be rejected.
int SequenceLength(std::uint8_t lead) {
  // A continuation byte, 0x80 to 0xBF, also gets 1; IsWellFormed then turns it away.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  return 6;
}

// Reads length bytes from s, so both callers first test that the input holds that many.
bool IsWellFormed(const std::uint8_t* s, int length) {
  const std::uint8_t lead = s[0];
  if (length == 1) return lead < 0x80;
  if (length > 4) return false;
  // Only the second byte's range depends on the lead: that is where over-long forms, surrogates
  // and values above U+10FFFF are shut out.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  switch (lead) {
    case 0xE0:
      // E0 80 to E0 9F would spell values below 0x800, which fit in two bytes.
      low = 0xA0;
      break;
    case 0xED:
      high = 0x9F;
      break;
    case 0xF0:
      low = 0x90;
      break;
    case 0xF4:
      // F4 90 would begin U+110000, one past the last code point.
      high = 0x8F;
      break;
    default:
      // C0 and C1 could spell only values below 0x80, and F5 upward starts beyond U+10FFFF.
      if (lead < 0xC2 || lead > 0xF4) return false;
  }
  if (s[1] < low || s[1] > high) return false;
  for (int i = 2; i < length; ++i) {
    if (s[i] < 0x80 || s[i] > 0xBF) return false;
  }
  return true;
}

// One decoded character: either a value spanning `length` input units, or the result that stops
// the conversion on it.
struct Decoded {
  ConversionResult stop;
  std::uint32_t value;
  int length;
};

struct Utf8In {
  using Unit = std::uint8_t;
  // The flags are ignored, so malformed UTF-8 stops the conversion in lenient mode too.
  static Decoded Decode(const Unit* s, const Unit* end, ConversionFlags) {
    const int length = SequenceLength(s[0]);
    if (end - s < length) return {InputTruncated, 0, 0};
    if (!IsWellFormed(s, length)) return {InputIllegal, 0, 0};
    // A well-formed sequence holds neither a surrogate nor a value above U+10FFFF.
    std::uint32_t value = s[0] & (0x7F >> (length == 1 ? 0 : length));
    // For E2 82 AC the lead leaves 2, the second byte makes it 0x82 and the third 0x20AC.
    for (int i = 1; i < length; ++i) value = (value << 6) | (s[i] & 0x3F);
    return {ConvertOk, value, length};
  }
};

struct Utf16In {
  using Unit = std::uint16_t;
  static Decoded Decode(const Unit* s, const Unit* end, ConversionFlags flags) {
    const std::uint32_t unit = s[0];
    if (IsHighSurrogate(unit)) {
      // A high surrogate as the last unit counts as truncated in both modes, since its partner may
      // still follow.
      if (end - s < 2) return {InputTruncated, 0, 0};
      // D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
      if (IsLowSurrogate(s[1])) return {ConvertOk, ((unit - 0xD800) << 10) + (s[1] - 0xDC00) + 0x10000, 2};
    }
    // An unpaired half stops strict conversion; lenient passes it on as a value of its own.
    if (IsSurrogate(unit) && flags == Strict) return {InputIllegal, 0, 0};
    return {ConvertOk, unit, 1};
  }
};

struct Utf32In {
  using Unit = std::uint32_t;
  // Values above U+10FFFF pass here and are left to the output type's Map.
  static Decoded Decode(const Unit* s, const Unit*, ConversionFlags flags) {
    if (IsSurrogate(s[0]) && flags == Strict) return {InputIllegal, 0, 0};
    return {ConvertOk, s[0], 1};
  }
};

// Encoders: Map settles values the output form cannot carry (false drops the character), Length
// and Write encode what is left.
struct Utf8Out {
  using Unit = std::uint8_t;
  // Replaces a too-large value in both modes and goes on; InputIllegal stays the final result
  // unless a later stop overwrites it. Lenient surrogates pass and become three bytes.
  static bool Map(std::uint32_t& v, ConversionFlags, ConversionResult& result) {
    if (v > kMaxCodePoint) {
      v = kReplacement;
      result = InputIllegal;
    }
    return true;
  }
  static int Length(std::uint32_t v) {
    if (v < 0x80) return 1;
    if (v < 0x800) return 2;
    if (v < 0x10000) return 3;
    return 4;
  }
  static void Write(std::uint32_t v, int length, Unit* d) {
    static constexpr std::uint8_t kLeadMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    // Fills from the back, six bits at a time: 0x20AC leaves AC, then 82, and the remaining 2
    // joins the mark E0 as E2.
    for (int i = length - 1; i > 0; --i) {
      d[i] = static_cast<Unit>(0x80 | (v & 0x3F));
      v >>= 6;
    }
    d[0] = static_cast<Unit>(kLeadMark[length] | v);
  }
};

struct Utf16Out {
  using Unit = std::uint16_t;
  // Strict drops a too-large value and reports it; lenient writes U+FFFD and leaves the result
  // alone. Surrogates arrive only in lenient mode, since Utf32In stops strict ones.
  static bool Map(std::uint32_t& v, ConversionFlags flags, ConversionResult& result) {
    if (v > kMaxCodePoint && flags == Strict) {
      result = InputIllegal;
      return false;
    }
    if (v > kMaxCodePoint || IsSurrogate(v)) v = kReplacement;
    return true;
  }
  static int Length(std::uint32_t v) { return v > 0xFFFF ? 2 : 1; }
  static void Write(std::uint32_t v, int length, Unit* d) {
    if (length == 1) {
      d[0] = static_cast<Unit>(v);
      return;
    }
    d[0] = static_cast<Unit>(0xD800 + ((v - 0x10000) >> 10));
    // 0x10000 has no low ten bits, so none need subtracting: 0x1F600 gives 0x200, hence DE00.
    d[1] = static_cast<Unit>(0xDC00 + (v & 0x3FF));
  }
};

// Fed only from UTF-8 and UTF-16, which cannot carry values above U+10FFFF.
struct Utf32Out {
  using Unit = std::uint32_t;
  static bool Map(std::uint32_t&, ConversionFlags, ConversionResult&) { return true; }
  static int Length(std::uint32_t) { return 1; }
  static void Write(std::uint32_t v, int, Unit* d) { d[0] = v; }
};

template <typename In, typename Out>
ConversionResult Convert(const typename In::Unit*& source, const typename In::Unit* sourceEnd,
                         typename Out::Unit*& target, typename Out::Unit* targetEnd, ConversionFlags flags) {
  ConversionResult result = ConvertOk;
  const typename In::Unit* s = source;
  typename Out::Unit* d = target;
  while (s < sourceEnd) {
    Decoded c = In::Decode(s, sourceEnd, flags);
    if (c.stop != ConvertOk) {
      result = c.stop;
      break;
    }
    if (Out::Map(c.value, flags, result)) {
      const int length = Out::Length(c.value);
      // Tested before writing and before s moves, so the character stays unread for a call with
      // more room.
      if (targetEnd - d < length) {
        result = OutputFull;
        break;
      }
      Out::Write(c.value, length, d);
      d += length;
    }
    s += c.length;
  }
  source = s;
  target = d;
  return result;
}

}  // namespace

ConversionResult ConvertUtf32ToUtf8(const std::uint32_t*& source, const std::uint32_t* sourceEnd,
                                    std::uint8_t*& target, std::uint8_t* targetEnd, ConversionFlags flags) {
  return Convert<Utf32In, Utf8Out>(source, sourceEnd, target, targetEnd, flags);
}

ConversionResult ConvertUtf8ToUtf32(const std::uint8_t*& source, const std::uint8_t* sourceEnd,
                                    std::uint32_t*& target, std::uint32_t* targetEnd, ConversionFlags flags) {
  return Convert<Utf8In, Utf32Out>(source, sourceEnd, target, targetEnd, flags);
}

ConversionResult ConvertUtf32ToUtf16(const std::uint32_t*& source, const std::uint32_t* sourceEnd,
                                     std::uint16_t*& target, std::uint16_t* targetEnd,
                                     ConversionFlags flags) {
  return Convert<Utf32In, Utf16Out>(source, sourceEnd, target, targetEnd, flags);
}

ConversionResult ConvertUtf16ToUtf32(const std::uint16_t*& source, const std::uint16_t* sourceEnd,
                                     std::uint32_t*& target, std::uint32_t* targetEnd,
                                     ConversionFlags flags) {
  return Convert<Utf16In, Utf32Out>(source, sourceEnd, target, targetEnd, flags);
}

ConversionResult ConvertUtf16ToUtf8(const std::uint16_t*& source, const std::uint16_t* sourceEnd,
                                    std::uint8_t*& target, std::uint8_t* targetEnd, ConversionFlags flags) {
  return Convert<Utf16In, Utf8Out>(source, sourceEnd, target, targetEnd, flags);
}

ConversionResult ConvertUtf8ToUtf16(const std::uint8_t*& source, const std::uint8_t* sourceEnd,
                                    std::uint16_t*& target, std::uint16_t* targetEnd, ConversionFlags flags) {
  return Convert<Utf8In, Utf16Out>(source, sourceEnd, target, targetEnd, flags);
}

bool IsLegalUtf8Sequence(const std::uint8_t* start, const std::uint8_t* end) {
  if (start >= end) return false;
  const int length = SequenceLength(start[0]);
  // Bytes after the first sequence are not looked at.
  return end - start >= length && IsWellFormed(start, length);
}

// Empty text is ruled out separately because converting it would return ConvertOk with nothing
// written. The text "ab" stores the first letter, then ends in OutputFull and gives 0.
std::uint32_t OnlyCharacter(const char* text) {
  if (!text) return 0;
  const auto* source = reinterpret_cast<const std::uint8_t*>(text);
  const std::uint8_t* end = source + std::strlen(text);
  std::uint32_t character = 0;
  std::uint32_t* target = &character;
  // Room for one character: a second one stops the conversion with OutputFull.
  if (source == end || ConvertUtf8ToUtf32(source, end, target, target + 1, Strict) != ConvertOk) return 0;
  return character;
}

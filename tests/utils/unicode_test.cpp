/*
 * Tests the six converters between UTF-8, UTF-16 and UTF-32, the UTF-8 legality check and
 * OnlyCharacter. The table cases hold units of any width as 32-bit values; Convert narrows them to
 * the real unit types, runs the converter chosen by Pair and widens the output again. Each case
 * compares the result code, how far the input cursor moved and what was written, because callers
 * can resume from the cursors after a stop. A further test sends the whole range of scalar values
 * through the converters and compares the routes with each other.
 */
#include "utils/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace unicode_test {

using Units = std::vector<std::uint32_t>;

// Input width first, output width second.
enum class Pair { U32To8, U8To32, U32To16, U16To32, U16To8, U8To16 };

// More than any output in the table needs, so OutputFull can come up only in cases that set room
// themselves.
constexpr std::size_t kAmple = 64;

struct Case {
  const char* name;
  Pair pair;
  ConversionFlags mode;
  Units in;
  ConversionResult result;
  std::size_t consumed;  // input units the cursor passed
  Units out;
  std::size_t room = kAmple;  // output units available
};

// Found by GoogleTest through argument-dependent lookup, so it must stay in the namespace of Case;
// failures then show the case name instead of raw bytes.
static void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

struct Outcome {
  ConversionResult result;
  std::size_t consumed;
  Units out;
};

// Runs one converter on its own buffers, sized exactly, so that a write past the room is caught
// by the sanitizers.
template <typename In, typename Out>
Outcome Convert(ConversionResult (*convert)(const In*&, const In*, Out*&, Out*, ConversionFlags),
                const Units& in, std::size_t room, ConversionFlags mode) {
  // Each unit is narrowed to In, so table values must fit the input width: at most 0xFF for UTF-8
  // and 0xFFFF for UTF-16.
  std::vector<In> source(in.begin(), in.end());
  std::vector<Out> target(room);
  const In* s = source.data();
  Out* d = target.data();
  // The converter takes s and d by reference and advances them; their final positions are the only
  // record of how much was read and written.
  ConversionResult r = convert(s, s + source.size(), d, d + target.size(), mode);
  // Only the units before d are copied, so the unwritten rest of the buffer never reaches the
  // comparison.
  return {r, static_cast<std::size_t>(s - source.data()), Units(target.data(), d)};
}

// Picks the converter at run time. The template overload above deduces In and Out from the
// function's signature, so no case has to name the unit types.
static Outcome Convert(Pair pair, const Units& in, std::size_t room, ConversionFlags mode) {
  switch (pair) {
    case Pair::U32To8:
      return Convert(ConvertUtf32ToUtf8, in, room, mode);
    case Pair::U8To32:
      return Convert(ConvertUtf8ToUtf32, in, room, mode);
    case Pair::U32To16:
      return Convert(ConvertUtf32ToUtf16, in, room, mode);
    case Pair::U16To32:
      return Convert(ConvertUtf16ToUtf32, in, room, mode);
    case Pair::U16To8:
      return Convert(ConvertUtf16ToUtf8, in, room, mode);
    case Pair::U8To16:
      return Convert(ConvertUtf8ToUtf16, in, room, mode);
  }
  // Every enumerator returns above; this just gives the function a value for a Pair outside the
  // enum.
  return {};
}

class Conversion : public testing::TestWithParam<Case> {};

// Where conversion stops, consumed points at the start of the offending character, not into it:
// {0x41, 0xE2, 0x82} gives 1, so the whole sequence can be tried again once more bytes arrive.
TEST_P(Conversion, ResultCursorsAndOutput) {
  const Case& c = GetParam();
  Outcome o = Convert(c.pair, c.in, c.room, c.mode);
  EXPECT_EQ(o.result, c.result);
  EXPECT_EQ(o.consumed, c.consumed);
  EXPECT_EQ(o.out, c.out);
}

// Length is judged before content: 0xE2 announces three bytes, so {0xE2, 0x41} is truncated
// although 0x41 cannot continue it. UTF-32 values above 0x10FFFF do not stop the run. To UTF-8
// they become U+FFFD and the result is InputIllegal in both modes; to UTF-16 Strict drops them and
// reports InputIllegal, while Lenient writes 0xFFFD and reports ConvertOk. A surrogate pair is
// worked out as 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten
// bits 0x200 give 0xDE00.
const Case kCases[] = {
    // Empty input.
    {"empty_8_to_32", Pair::U8To32, Strict, {}, ConvertOk, 0, {}},
    {"empty_16_to_8", Pair::U16To8, Lenient, {}, ConvertOk, 0, {}},
    {"empty_32_to_16", Pair::U32To16, Strict, {}, ConvertOk, 0, {}},

    // UTF-8 input: every length, truncation before legality, illegal forms in both modes.
    {"utf8_all_lengths",
     Pair::U8To32,
     Strict,
     {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80},
     ConvertOk,
     10,
     {0x41, 0xE9, 0x20AC, 0x1F600}},
    {"utf8_truncated_after_char", Pair::U8To32, Strict, {0x41, 0xE2}, InputTruncated, 1, {0x41}},
    {"utf8_truncated_lenient", Pair::U8To32, Lenient, {0x41, 0xE2, 0x82}, InputTruncated, 1, {0x41}},
    {"utf8_lone_ff_is_truncated", Pair::U8To32, Lenient, {0xFF}, InputTruncated, 0, {}},
    {"utf8_truncated_before_legality", Pair::U8To16, Strict, {0xE2, 0x41}, InputTruncated, 0, {}},
    {"utf8_overlong_strict", Pair::U8To32, Strict, {0xC0, 0x80}, InputIllegal, 0, {}},
    {"utf8_overlong_lenient", Pair::U8To32, Lenient, {0xC0, 0x80}, InputIllegal, 0, {}},
    {"utf8_overlong_three_bytes", Pair::U8To16, Lenient, {0x41, 0xE0, 0x80, 0xAF}, InputIllegal, 1, {0x41}},
    {"utf8_surrogate_form", Pair::U8To32, Lenient, {0xED, 0xA0, 0x80}, InputIllegal, 0, {}},
    {"utf8_above_max", Pair::U8To32, Lenient, {0xF4, 0x90, 0x80, 0x80}, InputIllegal, 0, {}},
    {"utf8_lone_continuation", Pair::U8To16, Lenient, {0x80}, InputIllegal, 0, {}},
    {"utf8_bad_continuation", Pair::U8To32, Strict, {0xE2, 0x82, 0x41}, InputIllegal, 0, {}},
    {"utf8_five_bytes", Pair::U8To32, Lenient, {0xF8, 0x88, 0x80, 0x80, 0x80}, InputIllegal, 0, {}},
    {"utf8_to_pair", Pair::U8To16, Strict, {0xF0, 0x9F, 0x98, 0x80}, ConvertOk, 4, {0xD83D, 0xDE00}},
    {"utf8_highest", Pair::U8To16, Strict, {0xF4, 0x8F, 0xBF, 0xBF}, ConvertOk, 4, {0xDBFF, 0xDFFF}},

    // UTF-32 input: surrogates by mode, values above U+10FFFF by output and mode.
    {"u32_emoji_to_8", Pair::U32To8, Strict, {0x1F600}, ConvertOk, 1, {0xF0, 0x9F, 0x98, 0x80}},
    {"u32_emoji_to_16", Pair::U32To16, Strict, {0x1F600}, ConvertOk, 1, {0xD83D, 0xDE00}},
    {"u32_boundaries_to_8",
     Pair::U32To8,
     Strict,
     {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000},
     ConvertOk,
     6,
     {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80}},
    {"u32_surrogate_to_8_lenient", Pair::U32To8, Lenient, {0xD800}, ConvertOk, 1, {0xED, 0xA0, 0x80}},
    {"u32_surrogate_to_8_strict", Pair::U32To8, Strict, {0x41, 0xD800, 0x42}, InputIllegal, 1, {0x41}},
    {"u32_surrogate_to_16_lenient", Pair::U32To16, Lenient, {0xDC00}, ConvertOk, 1, {0xFFFD}},
    {"u32_surrogate_to_16_strict", Pair::U32To16, Strict, {0xDC00}, InputIllegal, 0, {}},
    {"u32_above_max_to_8_strict_goes_on",
     Pair::U32To8,
     Strict,
     {0x110000, 0x41},
     InputIllegal,
     2,
     {0xEF, 0xBF, 0xBD, 0x41}},
    {"u32_above_max_to_8_lenient_goes_on",
     Pair::U32To8,
     Lenient,
     {0x41, 0xFFFFFFFF, 0x42},
     InputIllegal,
     3,
     {0x41, 0xEF, 0xBF, 0xBD, 0x42}},
    {"u32_above_max_to_16_strict_dropped",
     Pair::U32To16,
     Strict,
     {0x41, 0x110000, 0x42},
     InputIllegal,
     3,
     {0x41, 0x42}},
    {"u32_above_max_to_16_lenient", Pair::U32To16, Lenient, {0x110000, 0x42}, ConvertOk, 2, {0xFFFD, 0x42}},
    {"u32_above_max_then_strict_surrogate", Pair::U32To16, Strict, {0x110000, 0xD800}, InputIllegal, 1, {}},

    // UTF-16 input: pairs, a high surrogate at the end, lone surrogates by mode.
    {"u16_pair_to_32", Pair::U16To32, Strict, {0x41, 0xD83D, 0xDE00}, ConvertOk, 3, {0x41, 0x1F600}},
    {"u16_pair_to_8", Pair::U16To8, Strict, {0xD83D, 0xDE00}, ConvertOk, 2, {0xF0, 0x9F, 0x98, 0x80}},
    {"u16_high_last_strict", Pair::U16To32, Strict, {0x41, 0xD83D}, InputTruncated, 1, {0x41}},
    {"u16_high_last_lenient", Pair::U16To8, Lenient, {0xD83D}, InputTruncated, 0, {}},
    {"u16_high_unpaired_strict", Pair::U16To32, Strict, {0xD83D, 0x41}, InputIllegal, 0, {}},
    {"u16_high_unpaired_lenient_32", Pair::U16To32, Lenient, {0xD83D, 0x41}, ConvertOk, 2, {0xD83D, 0x41}},
    {"u16_high_unpaired_lenient_8",
     Pair::U16To8,
     Lenient,
     {0xD83D, 0x41},
     ConvertOk,
     2,
     {0xED, 0xA0, 0xBD, 0x41}},
    {"u16_lone_low_strict", Pair::U16To8, Strict, {0x41, 0xDE00}, InputIllegal, 1, {0x41}},
    {"u16_lone_low_lenient", Pair::U16To32, Lenient, {0xDE00, 0xDE00}, ConvertOk, 2, {0xDE00, 0xDE00}},

    // Output room: a character is written whole or not at all.
    {"full_pair_needs_two", Pair::U32To16, Strict, {0x1F600}, OutputFull, 0, {}, 1},
    {"full_after_first", Pair::U8To32, Strict, {0x41, 0x42}, OutputFull, 1, {0x41}, 1},
    {"full_three_byte", Pair::U16To8, Strict, {0x41, 0x20AC}, OutputFull, 1, {0x41}, 3},
    {"full_replacement", Pair::U32To8, Lenient, {0x110000}, OutputFull, 0, {}, 2},
    {"full_16_pair_source_stays", Pair::U16To8, Strict, {0xD83D, 0xDE00}, OutputFull, 0, {}, 3},
    {"full_none_room", Pair::U8To16, Strict, {0x41}, OutputFull, 0, {}, 0},
    {"exact_room", Pair::U32To8, Strict, {0x1F600}, ConvertOk, 1, {0xF0, 0x9F, 0x98, 0x80}, 4},
};

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Unicode, Conversion, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Every scalar value goes round through all six converters unchanged, and each of its UTF-8 forms
// is legal.
TEST(Unicode, EveryScalarValueRoundTrips) {
  Units all;
  // Surrogates are left out because Strict rejects them, which leaves 0x110000 - 0x800 = 1112064
  // values.
  for (std::uint32_t v = 0; v <= 0x10FFFF; ++v) {
    if (v < 0xD800 || v > 0xDFFF) all.push_back(v);
  }
  const std::size_t n = all.size();

  // A scalar value takes at most four UTF-8 bytes or two UTF-16 units, so 4 * n and 2 * n can
  // never run out of room.
  Outcome to8 = Convert(Pair::U32To8, all, 4 * n, Strict);
  ASSERT_EQ(to8.result, ConvertOk);
  Outcome to16 = Convert(Pair::U8To16, to8.out, 2 * n, Strict);
  ASSERT_EQ(to16.result, ConvertOk);
  // Room for exactly n units: a converter that produced one too many would report OutputFull here.
  Outcome back32 = Convert(Pair::U16To32, to16.out, n, Strict);
  ASSERT_EQ(back32.result, ConvertOk);
  EXPECT_EQ(back32.out, all);

  // The other three converters run the opposite way round and are held against the first chain. A
  // converter that stopped early would give a shorter output, so comparing the outputs reveals
  // that too.
  Outcome direct16 = Convert(Pair::U32To16, all, 2 * n, Strict);
  EXPECT_EQ(direct16.out, to16.out);
  Outcome from16 = Convert(Pair::U16To8, direct16.out, 4 * n, Strict);
  EXPECT_EQ(from16.out, to8.out);
  Outcome from8 = Convert(Pair::U8To32, from16.out, n, Strict);
  EXPECT_EQ(from8.out, all);

  std::vector<std::uint8_t> bytes(to8.out.begin(), to8.out.end());
  const std::uint8_t* end = bytes.data() + bytes.size();
  std::size_t checked = 0;
  for (const std::uint8_t* p = bytes.data(); p < end; ++checked) {
    // Bytes of the form 10xxxxxx continue a character, so the sequence ends before the next byte
    // that is not one. The split does not use the announced length, which leaves that for the
    // legality check to confirm.
    const std::uint8_t* next = p + 1;
    while (next < end && (*next & 0xC0) == 0x80) ++next;
    ASSERT_TRUE(IsLegalUtf8Sequence(p, next)) << "at scalar index " << checked;
    p = next;
  }
  // One sequence per scalar value; a different count would mean that characters had merged or
  // split.
  EXPECT_EQ(checked, n);
}

// Entries sit on both sides of each limit: E0 9F BF would be an overlong U+07FF while E0 A0 80 is
// U+0800, ED 9F BF is U+D7FF while ED A0 80 would be a surrogate, and F4 8F BF BF is U+10FFFF, the
// last legal value.
TEST(Unicode, LegalUtf8SequenceBoundaries) {
  struct Seq {
    std::vector<std::uint8_t> bytes;
    bool legal;
  };
  const Seq seqs[] = {
      {{}, false},
      {{0x7F}, true},
      {{0x80}, false},
      {{0xC1, 0xBF}, false},
      {{0xC2, 0x80}, true},
      {{0xC2, 0x41}, false},
      {{0xDF, 0xBF}, true},
      {{0xE0, 0x9F, 0xBF}, false},
      {{0xE0, 0xA0, 0x80}, true},
      {{0xE1, 0x80, 0xC0}, false},
      {{0xED, 0x9F, 0xBF}, true},
      {{0xED, 0xA0, 0x80}, false},
      {{0xEE, 0x80, 0x80}, true},
      {{0xEF, 0xBF, 0xBF}, true},
      {{0xF0, 0x8F, 0xBF, 0xBF}, false},
      {{0xF0, 0x90, 0x80, 0x80}, true},
      {{0xF3, 0xBF, 0xBF, 0xBF}, true},
      {{0xF4, 0x8F, 0xBF, 0xBF}, true},
      {{0xF4, 0x90, 0x80, 0x80}, false},
      {{0xF5, 0x80, 0x80, 0x80}, false},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, false},
      {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, false},
      {{0xE2, 0x82}, false},  // announced length runs past the end
      {{0xFF}, false},
  };
  for (const Seq& s : seqs) {
    const std::uint8_t* start = s.bytes.data();
    EXPECT_EQ(IsLegalUtf8Sequence(start, start + s.bytes.size()), s.legal) << testing::PrintToString(s.bytes);
  }
}

}  // namespace unicode_test

// The character is returned only if it is legal and makes up the entire text. Null, empty, longer,
// truncated and overlong texts all give 0, so 0 means that there is no single character.
TEST(Unicode, OnlyCharacterOfAText) {
  struct Case {
    const char* text;
    std::uint32_t character;
  };
  const Case cases[] = {
      {nullptr, 0}, {"", 0},          {"a", 'a'},  {"\xc3\xa4", 0xE4}, {"\xe2\x82\xac", 0x20AC},
      {"ab", 0},    {"\xc3\xa4x", 0}, {"\xc3", 0}, {"\xc0\xaf", 0},    {"\xf0\x9f\x98\x80", 0x1F600},
  };
  for (const Case& c : cases) EXPECT_EQ(OnlyCharacter(c.text), c.character) << (c.text ? c.text : "null");
}

/*
 * Checks that measuring text, drawing it and parsing its markup agree, by comparing sizes, pens
 * and whole frames. Select makes a font current and ends the batch it opened, after which the
 * measuring calls and RenderPlaced work on that font. RenderPlaced builds the expected picture
 * character by character, and a test compares it byte for byte with what the text calls drew
 * through Render. The font manager is shared by the tests, so the fixture empties it after each
 * one.
 */
#include "glhelper/gl/textdraw.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "glhelper/gl/fontmanager.h"
#include "tests/glhelper/gl/textscreen.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace textdraw_test {

using Vec2d = math3::Vec2<double>;
using Vec2f = math3::Vec2<float>;

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSize = testsupport::DisplayTest::kWidth;

// The pen is relative to the origin given to RenderPlaced, with y growing downwards, so a raised
// character has a negative y.
struct Placed {
  unsigned code;
  int x;
  int y;
};

class TextDraw : public TextScreenTest {
 protected:
  // The current font is dropped together with the list, so a test starts without a font that an
  // earlier one selected or altered, such as the one whose cache_slots is cut to 2.
  void TearDown() override {
    GetTTFontManager()->fonts.clear();
    GetTTFontManager()->current = nullptr;
  }

  // Selects a font and ends its batch at once, for measuring.
  static GLMTextureFont* Select(const std::string& name, int size) {
    // Loading a font prints log lines; capturing them keeps them out of the test's output.
    testsupport::CaptureStreams cap;
    BeginText(name, size, 0);
    EndText();
    return GetCurrentFont();
  }

  // Characters drawn one by one at given pens, as the expected picture of a text.
  std::vector<uint8_t> RenderPlaced(const std::vector<Placed>& chars, int x0, int y0) {
    // Draws with the current font, so Select has to come first. The matrix is popped before
    // EndBatch, so a quad must take its position from the matrix as it stands at the DrawChar
    // call.
    return Render([&] {
      GLMTextureFont* font = GetCurrentFont();
      font->BeginBatch();
      for (const Placed& p : chars) {
        glPushMatrix();
        glTranslated(x0 + p.x, y0 + p.y, 0);
        int advance = 0;
        font->DrawChar(p.code, &advance);
        glPopMatrix();
      }
      font->EndBatch();
    });
  }

  static Vec2d ModelviewOffset() {
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // OpenGL stores matrices column by column, which puts the x and y translation at elements 12
    // and 13.
    return {m[12], m[13]};
  }
};

TEST_F(TextDraw, DefaultFontMeasuresEightByFourteen) {
  EXPECT_EQ(Select("", 14), GetDefaultFont());
  EXPECT_TRUE(GetTTFontManager()->fonts.empty());
  EXPECT_EQ(GetTextLineHeight(), 14);
  // Width is that of the widest line and height counts a line after every break: "ab\ncde" gives 3
  // * 8 = 24 by 2 * 14 = 28, and "x\n\n" has three lines, 42. The three bytes of the euro sign
  // count as one character.
  const std::vector<std::pair<std::string, Vec2d>> cases = {
      {"ab", {16, 14}},          {"", {0, 14}},      {"A\n", {8, 28}}, {"ab\ncde", {24, 28}},
      {"\xe2\x82\xac", {8, 14}}, {"x\n\n", {8, 42}},
  };
  for (const auto& c : cases) EXPECT_EQ(MeasureText(c.first), c.second) << c.first;
}

TEST_F(TextDraw, TrueTypeMeasuresByAdvancesAndLineHeight) {
  auto* font = static_cast<GLMTextureTTFont*>(Select(kSans, 16));
  ASSERT_NE(font, static_cast<GLMTextureFont*>(GetDefaultFont()));
  const double line = font->size;
  const double a = font->Advance('A').x, v = font->Advance('V').x, e = font->Advance(0xE9).x;
  EXPECT_EQ(GetTextLineHeight(), line);
  EXPECT_EQ(MeasureText("A\n"), Vec2d(a, 2 * line));
  EXPECT_EQ(MeasureText("AV\xc3\xa9"), Vec2d(a + v + e, line));
  // The face has no glyph for U+4E00, so it takes half the line height as its width.
  EXPECT_EQ(MeasureText("\xe4\xb8\x80"), Vec2d(font->size / 2, line));
}

struct PositionsCase {
  std::string text;
  bool newlines;
  std::vector<Vec2f> before;
  std::vector<Vec2f> after;
};

// One pen per character, then the last pen again up to one entry per byte.
TEST_F(TextDraw, PositionsPadToTheByteLength) {
  Select("", 14);
  // An obeyed line break adds no entry of its own, and the padding repeats the final pen: "a\nb"
  // yields {8,0} and {8,14}, then {8,14} again for the third byte, while "ab\n" is padded with
  // {0,14}. With newlines off the break is a character 8 wide. Entries already in the vector count
  // towards the byte length, so one old entry leaves room for one pad after the euro sign.
  const std::vector<PositionsCase> cases = {
      {"\xe2\x82\xac", true, {}, {{8, 0}, {8, 0}, {8, 0}}},
      {"\xe2\x82\xac", true, {{0, 0}}, {{0, 0}, {8, 0}, {8, 0}}},
      {"a\nb", true, {}, {{8, 0}, {8, 14}, {8, 14}}},
      {"a\nb", false, {}, {{8, 0}, {16, 0}, {24, 0}}},
      {"ab\n", true, {}, {{8, 0}, {16, 0}, {0, 14}}},
      {"", true, {}, {}},
  };
  for (const PositionsCase& c : cases) {
    std::vector<Vec2f> measured = c.before;
    MeasureTextPositions(c.text, measured, c.newlines);
    EXPECT_EQ(measured, c.after) << c.text;
    std::vector<Vec2f> drawn = c.before;
    Render([&] {
      BeginText("", 14, 0);
      DrawTextPositions(c.text, drawn, c.newlines);
      EndText();
    });
    EXPECT_EQ(drawn, c.after) << c.text;
  }
}

TEST_F(TextDraw, TrueTypePositionsMatchWhatIsDrawn) {
  Select(kSans, 16);
  // Seven characters in ten bytes: a two-byte one, a break and a three-byte one without a glyph,
  // so padding, line starts and the missing-glyph width are all covered.
  const std::string text = "Wo\xc3\xa9\nx\xe4\xb8\x80y";
  for (bool newlines : {true, false}) {
    std::vector<Vec2f> measured, drawn;
    MeasureTextPositions(text, measured, newlines);
    Render([&] {
      BeginText(kSans, 16, 0);
      DrawTextPositions(text, drawn, newlines);
      EndText();
    });
    EXPECT_EQ(measured.size(), text.size());
    EXPECT_EQ(drawn, measured) << newlines;
  }
}

// The matrix is left at the pen, so a second text continues the first.
TEST_F(TextDraw, DrawTextLeavesTheMatrixAtThePen) {
  for (const std::string& font : {std::string(), kSans}) {
    Select(font, 16);
    const auto together = Render([&] {
      BeginText(font, 16, 0);
      glTranslated(3, 5, 0);
      DrawText("AB", true);
      EndText();
    });
    Vec2d pen;
    const auto apart = Render([&] {
      BeginText(font, 16, 0);
      glTranslated(3, 5, 0);
      DrawText("A", true);
      DrawText("B", true);
      pen = ModelviewOffset();
      EndText();
    });
    EXPECT_EQ(apart, together) << font;
    // With the built-in font "AB" is 16 wide, so the pen ends at x = 3 + 16 = 19 and stays on y =
    // 5.
    EXPECT_EQ(pen, Vec2d(3 + MeasureText("AB").x, 5)) << font;
  }
  Select("", 14);
  Vec2d pen;
  Render([&] {
    BeginText("", 14, 0);
    DrawText("ab\nc", true);
    pen = ModelviewOffset();
    EndText();
  });
  EXPECT_EQ(pen, Vec2d(8, 14));
}

TEST_F(TextDraw, DrawnTextShowsItsCharacters) {
  Select("", 14);
  const auto drawn = Render([&] {
    BeginText("", 14, 0);
    glTranslated(2, 3, 0);
    DrawText("Hi\nyo", true);
    EndText();
  });
  EXPECT_EQ(drawn, RenderPlaced({{'H', 0, 0}, {'i', 8, 0}, {'y', 0, 14}, {'o', 8, 14}}, 2, 3));
  // Without this check two empty frames would compare equal and the test would pass with nothing
  // drawn.
  const auto blank = Render([] {});
  EXPECT_NE(drawn, blank);
}

// A text's quads go to GL together; glyphs that recycle the cache's cells meanwhile still show, each
// the glyph it was drawn with, as when every character is drawn on its own.
TEST_F(TextDraw, BatchedGlyphsSurviveTheCacheRecyclingTheirCells) {
  auto* font = dynamic_cast<GLMTextureTTFont*>(Select(kSans, 16));
  ASSERT_NE(font, nullptr);
  // Two cells for four different codes: the third and fourth take the cells of the first and
  // second while those quads may still wait in the batch, and 0x416 then has to be loaded again.
  font->cache_slots = 2;
  const std::vector<unsigned> codes = {0x416, 0xE9, 0xF6, 0x3A9, 0x416};
  std::vector<Placed> placed;
  int x = 0;
  for (unsigned code : codes) {
    placed.push_back({code, x, 0});
    x += static_cast<int>(font->Advance(code).x);
  }
  const auto drawn = Render([&] {
    BeginText(kSans, 16, 0);
    DrawText("\xd0\x96\xc3\xa9\xc3\xb6\xce\xa9\xd0\x96", true);
    EndText();
  });
  EXPECT_EQ(drawn, RenderPlaced(placed, 0, 0));
}

// A bad byte becomes U+FFFD and the rest of the text still draws.
TEST_F(TextDraw, InvalidUtf8IsReplacedAndTheRestDraws) {
  // Each byte that cannot be decoded gives its own U+FFFD, so the cut-off "\xe2\x82" gives two and
  // the encoded surrogate "\xed\xa0\x80" three. Literals are split before "B" because B is a hex
  // digit and would be read as part of the escape.
  const std::vector<std::pair<std::string, std::wstring>> cases = {
      {"A\xff"
       "B",
       L"A\xfffd"
       L"B"},
      {"A\xe2\x82", L"A\xfffd\xfffd"},
      {"\xc0\x80Z", L"\xfffd\xfffdZ"},
      {"\xed\xa0\x80", L"\xfffd\xfffd\xfffd"},
      {"a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", L"a\xe9\x20ac\x1f600"},
      {"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.first), c.second) << c.first;
  Select("", 14);
  EXPECT_EQ(MeasureText("A\xff"
                        "B"),
            Vec2d(24, 14));
  const auto drawn = Render([&] {
    BeginText("", 14, 0);
    DrawText(
        "A\xff"
        "B",
        true);
    EndText();
  });
  EXPECT_EQ(drawn, RenderPlaced({{'A', 0, 0}, {0xFFFD, 8, 0}, {'B', 16, 0}}, 0, 0));
}

TEST_F(TextDraw, WideToUtf8) {
  // 0x110000 is one past the last Unicode code point; it becomes U+FFFD and the conversion goes on
  // with the x.
  const std::vector<std::pair<std::wstring, std::string>> cases = {
      {L"", ""},
      {L"a\xe9\x20ac\x1f600", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {std::wstring(1, static_cast<wchar_t>(0x110000)) + L"x", "\xef\xbf\xbdx"},
  };
  for (const auto& c : cases) EXPECT_EQ(WideToUtf8(c.first), c.second);
}

struct NumberCase {
  std::string text;
  size_t start;
  int result;
  size_t end;
};

TEST_F(TextDraw, ParseSignedNumber) {
  // The default, 7, comes back when no digit is found, yet a lone sign is still consumed, so "+"
  // ends at 1. A start beyond the text stays where it was. Numbers too large stop at INT_MAX or
  // -INT_MAX, with all their digits consumed.
  const std::vector<NumberCase> cases = {
      {"12x", 0, 12, 2},
      {"-3", 0, -3, 2},
      {"+5", 0, 5, 2},
      {"+", 0, 7, 1},
      {"-x", 0, 7, 1},
      {"x", 0, 7, 0},
      {"", 0, 7, 0},
      {"a12", 1, 12, 3},
      {"12", 5, 7, 5},
      {"99999999999", 0, INT_MAX, 11},
      {"-99999999999", 0, -INT_MAX, 12},
  };
  for (const NumberCase& c : cases) {
    size_t position = c.start;
    EXPECT_EQ(ParseSignedNumber(c.text, position, 7), c.result) << c.text;
    EXPECT_EQ(position, c.end) << c.text;
  }
}

struct MarkupCase {
  std::string text;
  std::vector<Placed> chars;
  Vec2d pen;  // where the matrix is left
};

TEST_F(TextDraw, MarkupRaisesLowersAndEscapes) {
  Select("", 14);
  // A shift without a usable number is 7, half the line height, and it does not stay in the pen:
  // after "A\\^B" the matrix is back at y = 0. A negative number reverses the direction, so
  // "\\v`-3" raises by 3. An unknown command vanishes along with the space after it, a line break
  // cancels a pending shift, and the single byte E9 is taken as character 0xE9 rather than as
  // UTF-8.
  const std::vector<MarkupCase> cases = {
      {"A\\^`12B", {{'A', 0, 0}, {'B', 8, -12}}, {16, 0}},
      {"A\\^B", {{'A', 0, 0}, {'B', 8, -7}}, {16, 0}},
      {"A\\vB", {{'A', 0, 0}, {'B', 8, 7}}, {16, 0}},
      {"A\\v`-3B", {{'A', 0, 0}, {'B', 8, -3}}, {16, 0}},
      {"A\\^`B", {{'A', 0, 0}, {'B', 8, -7}}, {16, 0}},
      {"A\\^`-B", {{'A', 0, 0}, {'B', 8, -7}}, {16, 0}},
      {"\\word B", {{'B', 0, 0}}, {8, 0}},
      {"A\\\\B", {{'A', 0, 0}, {'\\', 8, 0}, {'B', 16, 0}}, {24, 0}},
      {"AB\nC", {{'A', 0, 0}, {'B', 8, 0}, {'C', 0, 14}}, {8, 14}},
      {"A\\v\nB", {{'A', 0, 0}, {'B', 0, 14}}, {8, 14}},
      {"\xe9", {{0xE9, 0, 0}}, {8, 0}},
  };
  for (const MarkupCase& c : cases) {
    Vec2d pen;
    const auto drawn = Render([&] {
      BeginText("", 14, 0);
      glTranslated(10, 20, 0);
      DrawMarkupText(c.text);
      pen = ModelviewOffset();
      EndText();
    });
    EXPECT_EQ(drawn, RenderPlaced(c.chars, 10, 20)) << c.text;
    EXPECT_EQ(pen, Vec2d(10 + c.pen.x, 20 + c.pen.y)) << c.text;
  }
}

}  // namespace textdraw_test

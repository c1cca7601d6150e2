/*
 * Checks the built-in bitmap font and the TrueType fonts down to single texels: metrics, atlas
 * layout, glyph cache and drawn pixels. The built-in font makes its texture at the first batch,
 * while the TrueType tests load theirs directly and then read its fields. ASCII glyphs are packed
 * at the top of the atlas, and other characters share a grid of equal cells below, reused in order
 * of last use. Expected pictures come from the glyph table, from FreeType itself or from the atlas
 * read back from GL.
 */
#include "glhelper/gl/texturefont.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "glhelper/gl/fontfiles.h"
#include "glhelper/gl/glyphtable.h"
#include "tests/glhelper/gl/textscreen.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace texturefont_test {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSize = testsupport::DisplayTest::kWidth;

// Alpha, red or any one channel of a white-on-black frame, top row first.
struct Frame {
  std::vector<uint8_t> px;
  // GL returns the bottom row first, so y = 0 is row kSize - 1. The factor 4 steps over whole RGBA
  // pixels and lands on red. kSize also serves as the height, so the formula holds for a square
  // frame.
  int At(int x, int y) const { return px[((kSize - 1 - y) * kSize + x) * 4]; }
  bool operator==(const Frame& o) const { return px == o.px; }
  // Counts pixels of any brightness above 0, mostly to show that a picture is not empty.
  int Lit() const {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += At(x, y) > 0;
    return n;
  }
};

class TextureFontTest : public TextScreenTest {
 protected:
  static Frame RenderFrame(const std::function<void()>& draw) { return {Render(draw)}; }

  // DrawChar needs an open batch. The translation puts the top left corner of the character's line
  // box at (x, y).
  Frame DrawCharAt(GLMFont& font, unsigned code, int x, int y, int* advance) {
    return RenderFrame([&] {
      font.BeginBatch();
      glTranslated(x, y, 0);
      font.DrawChar(code, advance);
      font.EndBatch();
    });
  }
};

// The built-in font.

TEST_F(TextureFontTest, BitmapGlyphsDrawTheirTablePixelsExactly) {
  GLMTextureFont font;
  for (unsigned code : {unsigned('A'), 1u, 219u, unsigned('g'), 255u}) {
    int advance = 0;
    const Frame f = DrawCharAt(font, code, 10, 20, &advance);
    EXPECT_EQ(advance, 8);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // A glyph takes 14 bytes, one per row, with the leftmost pixel in the top bit. For 'A'
        // (65) at x = 12, y = 23 this gives column 2 and row 3: byte 65 * 14 + 3 = 913, mask 0x20.
        // The range tests come first, so pixels outside the box never index the table.
        const int col = x - 10, row = y - 20;
        const bool set =
            col >= 0 && col < 8 && row >= 0 && row < 14 && (kGlyphTable8x14[code * 14 + row] & (0x80 >> col));
        ASSERT_EQ(f.At(x, y), set ? 255 : 0) << "code " << code << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(TextureFontTest, BitmapTextureIsBuiltOnceAtTheFirstBatch) {
  GLMTextureFont font;
  EXPECT_FALSE(font.loaded);
  EXPECT_EQ(font.texture, 0u);
  testsupport::CaptureStreams cap;
  font.BeginBatch();
  font.EndBatch();
  font.BeginBatch();
  font.EndBatch();
  // Two batches print one line, so the second reuses the texture of the first.
  EXPECT_EQ(cap.Out(), "creating texture\n");
  EXPECT_TRUE(font.loaded);
  EXPECT_NE(font.texture, 0u);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureFontTest, BitmapMetricsAreFixed) {
  GLMTextureFont font;
  // Covers control characters and codes past the last one-byte value, 255; a line break is as wide
  // as a letter here, and its advance has no vertical part.
  for (unsigned code : {0u, 9u, 10u, 65u, 255u, 256u, 0x10000u}) {
    EXPECT_EQ(font.CharSize(code), math3::Vec2<double>(8, 14)) << code;
    EXPECT_EQ(font.Advance(code), math3::Vec2<double>(8, 0)) << code;
  }
}

TEST_F(TextureFontTest, BitmapAtlasShowsTheGlyphs) {
  GLMTextureFont font;
  const Frame f = RenderFrame([&] { font.DrawAtlas(); });
  EXPECT_GT(f.Lit(), 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

// TrueType fonts.

class TTFontTest : public TextureFontTest {
 protected:
  // Loads without a batch, then sets loaded by hand so that the first BeginBatch does not load the
  // font a second time. A font whose loading prints errors has to be loaded without this helper,
  // as it expects none.
  std::unique_ptr<GLMTextureTTFont> Loaded(const std::string& name, int size, std::string* out = nullptr) {
    auto font = std::make_unique<GLMTextureTTFont>(name, size);
    testsupport::CaptureStreams cap;
    font->DoLoadFont();
    font->loaded = true;
    if (out) *out = cap.Out();
    EXPECT_EQ(cap.Err(), "");
    return font;
  }

  // An alpha texel of the font's atlas, level 0.
  static std::vector<uint8_t> Atlas(const GLMTextureTTFont& font) {
    std::vector<uint8_t> texels(static_cast<size_t>(font.texture_width) * font.texture_height);
    glBindTexture(GL_TEXTURE_2D, font.texture);
    // Packs the rows without padding, so texel (x, y) is at x + y * texture_width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }
};

static bool IsPowerOfTwo(int n) {
  // n & (n - 1) clears the lowest set bit: 128 & 127 is 0, but 96 & 95 is 64. The test for n > 0
  // is needed because 0 would pass otherwise.
  return n > 0 && (n & (n - 1)) == 0;
}

TEST_F(TTFontTest, LoadingPacksAsciiAndSizesTheCache) {
  std::string out;
  auto font = Loaded(kSans, 16, &out);
  EXPECT_EQ(out, "VFS translate '" + kSans + "' unchanged\nLoading font " + kSans +
                     "\ncreating texture\nUnicode cache slots: " + std::to_string(font->cache_slots) + "\n");
  EXPECT_EQ(font->nominal_size, 16);
  EXPECT_GT(font->baseline, 0);
  EXPECT_GE(font->size, 16);
  EXPECT_EQ(font->texture_width, 128);
  EXPECT_TRUE(IsPowerOfTwo(font->texture_height));
  EXPECT_GE(font->texture_height, 16);
  EXPECT_EQ(font->cell_width, font->size);
  EXPECT_EQ(font->cell_height, font->size);
  // Whole cells only: a size of 19 would give 6 columns and leave 14 of the 128 texels unused. The
  // rows likewise divide what remains below cache_top.
  EXPECT_EQ(font->cache_columns, 128 / font->size);
  EXPECT_EQ(font->cache_rows, (font->texture_height - font->cache_top) / font->size);
  EXPECT_EQ(font->cache_slots, font->cache_columns * font->cache_rows);
  EXPECT_GT(font->cache_slots, 0);
  EXPECT_EQ(font->cache_used, 0);
  // No cached glyph is linked into the use-order list yet.
  EXPECT_TRUE(font->lru_loop.IsLone());
}

// Shelves: the first starts at x = 1, a glyph that does not fit starts the next one at x = 0, one row
// below the tallest glyph of the shelf above; nothing reaches into the cache rows.
TEST_F(TTFontTest, AsciiGlyphsPackOnShelves) {
  auto font = Loaded(kSans, 16);
  EXPECT_EQ(font->ascii_metrics[0].x, 1);
  EXPECT_EQ(font->ascii_metrics[0].y, 0);
  // Repeats the packing in code order and compares each position, so a change to the packing rule
  // has to be made here too.
  int x = 1, y = 0, shelf_bottom = 0, shelves = 1;
  for (const auto& m : font->ascii_metrics) {
    if (m.advance == 0 && m.width == 0) continue;  // no glyph (127)
    // The gap is not part of the fit: at x = 120 a glyph 8 wide still ends exactly at 128, while
    // one 9 wide starts the next shelf.
    if (x + m.width > font->texture_width) {
      x = 0;
      y = shelf_bottom;
      ++shelves;
    }
    shelf_bottom = std::max(shelf_bottom, y + m.height + 1);
    EXPECT_EQ(m.x, x);
    EXPECT_EQ(m.y, y);
    EXPECT_LE(m.x + m.width, font->texture_width);
    // One empty texel separates neighbours.
    x += m.width + 1;
  }
  // Makes sure that the step to a new shelf was really taken.
  EXPECT_GT(shelves, 1);
  EXPECT_EQ(font->cache_top, shelf_bottom);
}

// FreeType's gray g lands in the atlas as g * 255 / 256.
TEST_F(TTFontTest, AtlasHoldsTheScaledGlyphBitmaps) {
  auto font = Loaded(kSans, 16);
  const std::vector<uint8_t> atlas = Atlas(*font);
  // Texel (0, 0) belongs to no glyph and holds half gray, which is why the first shelf starts at x
  // = 1. The box for missing glyphs shows the same value.
  EXPECT_EQ(atlas[0], 127);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(GetFreeTypeLibrary(), kSans.c_str(), 0, &face), 0);
  // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel, so this asks for 16
  // pixels. A width of 0 means the same as the height.
  FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
  for (char c : std::string("Hg@~")) {
    ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER), 0);
    const FT_Bitmap& b = face->glyph->bitmap;
    // The table starts at the space, code 32.
    const auto& m = font->ascii_metrics[c - 32];
    ASSERT_EQ(m.width, static_cast<int>(b.width));
    ASSERT_EQ(m.height, static_cast<int>(b.rows));
    EXPECT_EQ(m.left, face->glyph->bitmap_left);
    // FreeType measures bitmap_top upwards from the baseline, the metrics downwards from the top
    // of the line: with a baseline of 15 and a bitmap_top of 12 the glyph starts at row 3.
    EXPECT_EQ(m.top, font->baseline - face->glyph->bitmap_top);
    EXPECT_EQ(m.advance, face->glyph->advance.x / 64);
    for (int j = 0; j < m.height; ++j) {
      for (int k = 0; k < m.width; ++k) {
        // The scaling rounds down, so 255 becomes 254 and 128 becomes 127. Source rows are pitch
        // bytes apart, which may be more than the width.
        ASSERT_EQ(atlas[(m.x + k) + (m.y + j) * font->texture_width], b.buffer[k + j * b.pitch] * 255 / 256)
            << c << " " << k << "," << j;
      }
    }
  }
  FT_Done_Face(face);
}

TEST_F(TTFontTest, AsciiDrawsItsAtlasTexelsAtTheGlyphBox) {
  auto font = Loaded(kSans, 16);
  const std::vector<uint8_t> atlas = Atlas(*font);
  const auto& m = font->ascii_metrics['H' - 32];
  int advance = 0;
  const Frame f = DrawCharAt(*font, 'H', 10, 10, &advance);
  EXPECT_EQ(advance, m.advance);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Takes the pen at (10, 10) and the glyph's own offset away, leaving the position inside its
      // bitmap; pixels outside the bitmap must stay black.
      const int k = x - 10 - m.left, j = y - 10 - m.top;
      const bool inside = k >= 0 && k < m.width && j >= 0 && j < m.height;
      const int expected = inside ? atlas[(m.x + k) + (m.y + j) * font->texture_width] : 0;
      // One step of tolerance leaves room for rounding when GL blends the texel into the frame.
      ASSERT_NEAR(f.At(x, y), expected, 1) << x << "," << y;
    }
  }
}

struct SizeCase {
  unsigned code;
  bool space_width;  // else half the line height
};

TEST_F(TTFontTest, SizesOfControlMissingAndFarCodes) {
  auto font = Loaded(kSans, 16);
  const double space = font->ascii_metrics[0].advance;
  EXPECT_GT(space, 0);
  // Control characters are as wide as a space. Their advance also carries the line height in y,
  // which is 0 for a visible character.
  EXPECT_EQ(font->CharSize(9), math3::Vec2<double>(space, font->size));
  EXPECT_EQ(font->CharSize(0), math3::Vec2<double>(space, font->size));
  EXPECT_EQ(font->Advance('\n'), math3::Vec2<double>(space, font->size));
  EXPECT_EQ(font->Advance('A'), math3::Vec2<double>(font->ascii_metrics['A' - 32].advance, 0));
  // 0x4E00 is in range but absent from the face; the other two lie past 65535. They are measured
  // alike, and none of them takes a cache cell.
  for (unsigned code : {0x4E00u, 0x10000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(font->CharSize(code), math3::Vec2<double>(font->size / 2, font->size)) << code;
  }
  EXPECT_EQ(font->cache_used, 0);
}

// Codes no face has, and codes past 65535, draw a half-transparent box and advance half a line.
TEST_F(TTFontTest, MissingGlyphsDrawTheBox) {
  auto font = Loaded(kSans, 16);
  for (unsigned code : {0x4E00u, 0x10000u}) {
    int advance = 0;
    const Frame f = DrawCharAt(*font, code, 10, 10, &advance);
    EXPECT_EQ(advance, font->size / 2);
    // The probes lie two pixels inside the box. The corner at the pen is black, so the box is
    // inset, and the pixel at the advance is black, so it does not reach into the next character.
    EXPECT_NEAR(f.At(10 + 2, 10 + 2), 127, 1) << code;
    EXPECT_NEAR(f.At(10 + advance - 2, 10 + font->size - 2), 127, 1) << code;
    EXPECT_EQ(f.At(10, 10), 0) << code;
    EXPECT_EQ(f.At(10 + advance, 10 + 2), 0) << code;
  }
  EXPECT_EQ(font->cache_used, 0);
  // Starts at -1 so that a DrawChar that left the advance unwritten would be noticed. Code 7 moves
  // the pen by a space and draws nothing.
  int advance = -1;
  const Frame f = DrawCharAt(*font, 7, 10, 10, &advance);
  EXPECT_EQ(advance, font->ascii_metrics[0].advance);
  EXPECT_EQ(f.Lit(), 0);
}

TEST_F(TTFontTest, CacheLookups) {
  auto font = Loaded(kSans, 16);
  // Codes below 32 and above 65535, and codes without a glyph, give null, so a caller has to
  // handle that. ASCII comes from its own table and leaves the cache untouched.
  EXPECT_EQ(font->CharMetrics(31), nullptr);
  EXPECT_EQ(font->CharMetrics('A'), &font->ascii_metrics['A' - 32]);
  EXPECT_EQ(font->CharMetrics(65536), nullptr);
  EXPECT_EQ(font->CharMetrics(0x4E00), nullptr);
  EXPECT_EQ(font->cache_used, 0);
  auto* first = font->CharMetrics(0xE9);
  ASSERT_EQ(first, &font->cache_metrics[0]);
  EXPECT_EQ(first->code, 0xE9);
  EXPECT_EQ(first->x, 0);
  EXPECT_EQ(first->y, font->cache_top);
  EXPECT_GT(first->advance, 0);
  EXPECT_EQ(font->CharMetrics(0xE9), first);
  auto* second = font->CharMetrics(0x416);
  ASSERT_EQ(second, &font->cache_metrics[1]);
  EXPECT_EQ(second->x, font->cell_width);
  EXPECT_EQ(font->cache_used, 2);
  // The list runs from the most recent at next to the oldest at prev. Looking up 0xE9 again moves
  // it to the front and makes 0x416 the next to be replaced.
  EXPECT_EQ(font->lru_loop.next, second);
  EXPECT_EQ(font->CharMetrics(0xE9), first);
  EXPECT_EQ(font->lru_loop.next, first);
  EXPECT_EQ(font->lru_loop.prev, second);
}

// With every cell in use a new code takes the cell of the code used longest ago.
TEST_F(TTFontTest, FullCacheRecyclesTheLeastRecentlyUsedCell) {
  auto font = Loaded(kSans, 16);
  // Lowering the limit after loading makes the cache fill after three codes; the grid itself is
  // unchanged.
  font->cache_slots = 3;
  struct Step {
    int code;
    int cell;
  };
  const std::vector<Step> steps = {
      {0xE9, 0},  {0xF6, 1}, {0x416, 2},  // fill
      {0xE9, 0},                          // found, now the most recent
      {0x3A9, 1},                         // takes 0xF6's cell
      {0xF6, 2},                          // 0xF6 comes back in 0x416's cell
      {0x416, 0},                         // and 0x416 in 0xE9's
  };
  for (const Step& s : steps) {
    auto* m = font->CharMetrics(s.code);
    ASSERT_EQ(m, &font->cache_metrics[s.cell]) << s.code;
    EXPECT_EQ(m->code, s.code);
  }
  EXPECT_EQ(font->cache_used, 3);
  const std::vector<int> cached_codes = {0x3A9, 0xF6, 0x416};
  for (int code : {0xE9, 0x3A9, 0xF6, 0x416}) {
    const bool cached = std::find(cached_codes.begin(), cached_codes.end(), code) != cached_codes.end();
    // The index is split by high and low byte, so 0x416 is at [4][0x16], and 0 means not cached.
    // The entry of a replaced code must be cleared, or a lookup would return the cell that now
    // holds another glyph.
    EXPECT_EQ(font->cache_index[code >> 8][code & 0xff] != 0, cached) << code;
  }
  // Most recent first: 0x416, 0xF6, 0x3A9.
  const ListNodeBare* n = font->lru_loop.next;
  for (int cell : {0, 2, 1}) {
    EXPECT_EQ(n, &font->cache_metrics[cell]);
    n = n->next;
  }
  // After three steps the walk is back at the head, so the list holds exactly the three cells.
  EXPECT_EQ(n, &font->lru_loop);
}

// A glyph uploaded into a recycled cell draws exactly as it did from its first cell.
TEST_F(TTFontTest, RecycledCellsDrawTheNewGlyph) {
  auto font = Loaded(kSans, 16);
  font->cache_slots = 2;
  int advance = 0;
  const Frame before = DrawCharAt(*font, 0x416, 10, 10, &advance);
  // Rules out two empty frames that would compare equal at the end.
  EXPECT_GT(before.Lit(), 10);
  EXPECT_EQ(font->CharMetrics(0x416), &font->cache_metrics[0]);
  // With two cells these lookups fill cell 1 and then take cell 0 from 0x416, which returns in
  // cell 1 below.
  font->CharMetrics(0xE9);
  font->CharMetrics(0xF6);
  ASSERT_EQ(font->CharMetrics(0x416), &font->cache_metrics[1]);
  const Frame after = DrawCharAt(*font, 0x416, 10, 10, &advance);
  EXPECT_EQ(after, before);
}

TEST_F(TTFontTest, LoadFailures) {
  testsupport::TempDir dir;
  const std::string header_only = dir.Write("empty.ftli", "FtLi\n");
  // The cases fail at different points: no name at all, a list that names no face, and a file that
  // cannot be opened.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Font name is empty"},
      {header_only, "No faces loaded"},
      {dir.File("missing.ttf"), "Cannot open file"},
  };
  for (const auto& c : cases) {
    GLMTextureTTFont font(c.first, 16);
    testsupport::CaptureStreams cap;
    try {
      font.DoLoadFont();
      ADD_FAILURE() << c.first;
    } catch (const FontError& e) {
      EXPECT_EQ(std::string(e.what()), c.second);
    }
    // A failed load must leave no atlas texture behind.
    EXPECT_EQ(font.texture, 0u);
  }
}

// Glyphs wider than the first atlas width widen the atlas instead of overflowing it.
TEST_F(TTFontTest, LargeSizesWidenTheAtlas) {
  auto font = Loaded(kSans, 140);
  EXPECT_GT(font->texture_width, 128);
  EXPECT_TRUE(IsPowerOfTwo(font->texture_width));
  int widest = 0;
  for (const auto& m : font->ascii_metrics) {
    widest = std::max(widest, m.width);
    EXPECT_LE(m.x + m.width, font->texture_width);
    // Tall shelves must also end above the cache rows, or cached glyphs would overwrite them.
    EXPECT_LE(m.y + m.height, font->cache_top);
  }
  // Confirms that size 140 has a glyph that would not fit the usual width of 128.
  EXPECT_GT(widest, 128);
}

// At size 0 every visible glyph is wider than twice the size: refused, but measured, so the line height
// and the cache grid stay positive.
TEST_F(TTFontTest, GlyphsLargerThanTwiceTheSizeAreRefused) {
  GLMTextureTTFont font(kSans, 0);
  testsupport::CaptureStreams cap;
  // Called directly because Loaded expects an empty error stream.
  font.DoLoadFont();
  const std::string err = cap.Err();
  // Searching backwards from position 0 can match only at the start, so this tests how the output
  // begins, however many lines follow.
  EXPECT_EQ(err.rfind("Too huge char!\n", 0), 0u) << err;
  const auto& m = font.ascii_metrics['H' - 32];
  EXPECT_GT(m.width, 0);
  // A refused glyph keeps its measured width but gets no place on a shelf, so its position stays
  // 0.
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 0);
  EXPECT_GT(font.size, 0);
  EXPECT_EQ(font.cache_slots, font.cache_columns * font.cache_rows);
}

// A bitmap face first in a list: its glyphs are not gray, so ASCII gets nothing from it, and the line is
// measured by the em; the TrueType face after it supplies the other characters.
TEST_F(TTFontTest, FirstFaceWithoutGrayGlyphs) {
  testsupport::TempDir dir;
  // The face holds a single character, 'A', as an 8 by 8 outline with one bit per pixel.
  const std::string bdf =
      dir.Write("box.bdf",
                "STARTFONT 2.1\nFONT -test-box-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 4\nFONT_ASCENT 8\n"
                "FONT_DESCENT 0\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
                "ENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\n"
                "BBX 8 8 0 0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n");
  const std::string list = dir.Write("l.ftli", "FtLi\n" + bdf + "\n" + kSans + "\n");
  GLMTextureTTFont font(list, 16);
  testsupport::CaptureStreams cap;
  font.DoLoadFont();
  // One line only, because 'A' is the only ASCII glyph this face has to offer.
  EXPECT_EQ(cap.Err(), "Bitmap pixel mode is not FT_PIXEL_MODE_GRAY, can not load glyph.\n");
  EXPECT_EQ(font.faces.size(), 2u);
  EXPECT_EQ(font.ascii_metrics['A' - 32].advance, 0);
  // 'B' exists in the second face but still gets no metrics: ASCII is taken from the first face
  // alone.
  EXPECT_EQ(font.ascii_metrics['B' - 32].advance, 0);
  // No glyph could be measured, so the baseline and the line height both fall back to the
  // requested 16.
  EXPECT_EQ(font.baseline, 16);
  EXPECT_EQ(font.size, 16);
  EXPECT_GT(font.cache_slots, 0);
  const auto* e = font.CharMetrics(0xE9);
  ASSERT_NE(e, nullptr);
  EXPECT_GT(e->width, 0);
  EXPECT_GT(e->top, 0);
}

TEST_F(TTFontTest, AtlasDrawsInWhite) {
  auto font = Loaded(kSans, 16);
  const Frame f = RenderFrame([&] { font->DrawAtlas(); });
  EXPECT_GT(f.Lit(), 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

}  // namespace texturefont_test

/*
 * Checks the PNG texture loader by writing small images with libpng, loading them into a bound
 * texture and reading the texels, size and messages back from GL and the captured streams. One
 * table covers the colour types and depths, another the damaged files, with single tests for
 * interlacing, refusal and the size limit. The fixture owns the folder, the texture and the last
 * error text, so each test starts with a texture of size 0. Reads go to whichever texture is
 * bound, which SetUp arranges.
 */
#include "glhelper/gl/pngloader.h"

#include <gmock/gmock.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "glhelper/gl/texturemanager.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;

// A fixture image as libpng takes it: packed rows, one after the other.
struct PngSpec {
  int width;
  int height;
  int colour_type;
  int bit_depth;
  // Must hold height rows of equal length, since WriteFixture finds the row length by dividing: 12
  // bytes in 2 rows are 6 a row, two RGB pixels.
  Bytes data;
  std::vector<png_color> palette = {};
  // One alpha for each palette entry from the first on; it may be shorter than the palette.
  Bytes palette_alpha = {};
  bool interlaced = false;
  // Adds text and gamma chunks, which the reader skips.
  bool ancillary = false;
};

// Writes a fixture with libpng itself, so every colour type and depth can be made.
bool WriteFixture(const std::string& path, const PngSpec& spec) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The height must not be 0 here. Packed depths work too: two rows of 2-bit pixels in 2 bytes
  // give 1 byte a row.
  size_t row_bytes = spec.data.size() / spec.height;
  // Built before setjmp, so a jump back from libpng does not skip the vector's destructor.
  std::vector<png_bytep> rows(spec.height);
  for (int i = 0; i < spec.height; ++i) rows[i] = const_cast<png_bytep>(spec.data.data()) + row_bytes * i;
  bool ok = false;
  // libpng reports an error by jumping back here with a nonzero value, which skips the block and
  // goes on to the clean-up. ok changes only after the last libpng call, so it is still false
  // after a jump.
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.colour_type,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), spec.palette.size());
    if (!spec.palette_alpha.empty()) {
      png_set_tRNS(png, info, spec.palette_alpha.data(), spec.palette_alpha.size(), nullptr);
    }
    if (spec.ancillary) {
      png_text text{};
      text.compression = PNG_TEXT_COMPRESSION_NONE;
      text.key = const_cast<char*>("Comment");
      text.text = const_cast<char*>("skipped");
      png_set_text(png, info, &text, 1);
      png_set_gAMA(png, info, 0.3);
    }
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PngLoad : public testsupport::DisplayTest {
 protected:
  // The base comes first because binding needs its GL context. The texture then stays bound for
  // the loader and for the two read helpers below.
  void SetUp() override {
    DisplayTest::SetUp();
    texture.Bind();
  }

  std::string Fixture(const std::string& name, const PngSpec& spec) {
    std::string path = dir.File(name);
    EXPECT_TRUE(WriteFixture(path, spec));
    return path;
  }

  // Loads with the streams captured; the virtual-folder line for a plain path is expected on stdout.
  bool Load(const std::string& path) {
    testsupport::CaptureStreams cap;
    bool loaded = LoadPngTexture(&texture, path.c_str());
    EXPECT_EQ(cap.Out(), "VFS translate '" + path + "' unchanged\n");
    err = cap.Err();
    return loaded;
  }

  // Asks about the texture bound to GL_TEXTURE_2D, not about the member as such.
  static GLint LevelParameter(int level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
  }

  static Bytes Level0(GLenum format, size_t size) {
    Bytes texels(size);
    // The default alignment of 4 would start each row at a multiple of 4: with two RGB pixels the
    // second row would begin at byte 8 instead of 6 and run past a buffer of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }

  testsupport::TempDir dir;
  GLMTexture texture;
  std::string err;
};

struct ColourCase {
  const char* name;
  PngSpec spec;
  GLint internal_format;
  GLenum format;
  Bytes texels;  // level 0, bottom texel row = the file's first row
};

class PngLoaderColourTypes : public PngLoad, public testing::WithParamInterface<ColourCase> {};

// Stays above kColourCases, whose entries copy it while the program starts; objects in one source
// file are built from top to bottom.
const std::vector<png_color> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};

// Grey images end up as alpha textures. Samples of less than 8 bits are stretched to the full
// range: a 4-bit 8 becomes 8 * 17 = 0x88, and a set single bit 255.
const std::vector<ColourCase> kColourCases = {
    {"rgb",
     {2, 2, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}},
     GL_RGB8,
     GL_RGB,
     {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}},
    {"rgb_with_text_and_gamma",
     {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, {}, {}, false, true},
     GL_RGB8,
     GL_RGB,
     {1, 2, 3, 4, 5, 6}},
    {"rgba",
     {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
     GL_RGBA8,
     GL_RGBA,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    {"palette",
     {2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3}, kPalette},
     GL_RGB8,
     GL_RGB,
     {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7}},
    // Two bits an index: 0 1 / 2 3 in the top bits of each row byte.
    {"palette_2bit",
     {2, 2, PNG_COLOR_TYPE_PALETTE, 2, {0x10, 0xb0}, kPalette},
     GL_RGB8,
     GL_RGB,
     {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7}},
    // Entries past the transparency list are opaque.
    {"palette_transparent",
     {2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3}, kPalette, {0, 128}},
     GL_RGBA8,
     GL_RGBA,
     {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255, 9, 8, 7, 255}},
    {"grey", {2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 100, 200, 255}}, GL_ALPHA8, GL_ALPHA, {0, 100, 200, 255}},
    {"grey_1bit", {2, 2, PNG_COLOR_TYPE_GRAY, 1, {0x80, 0x40}}, GL_ALPHA8, GL_ALPHA, {255, 0, 0, 255}},
    {"grey_4bit", {2, 2, PNG_COLOR_TYPE_GRAY, 4, {0x0f, 0x81}}, GL_ALPHA8, GL_ALPHA, {0, 255, 0x88, 0x11}},
    // 16-bit samples keep their high byte.
    {"rgb_16bit",
     {2, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0xff, 0x00, 0xff, 0x80, 0x01}},
     GL_RGB8,
     GL_RGB,
     {0x12, 0x56, 0x9a, 0xff, 0x00, 0x80}},
    {"rgba_16bit",
     {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0xff, 1, 2, 3, 4, 5, 6, 7, 8}},
     GL_RGBA8,
     GL_RGBA,
     {0x10, 0x20, 0x30, 0x40, 1, 3, 5, 7}},
    {"grey_16bit",
     {2, 1, PNG_COLOR_TYPE_GRAY, 16, {0xab, 0xcd, 0x01, 0xff}},
     GL_ALPHA8,
     GL_ALPHA,
     {0xab, 0x01}},
};

TEST_P(PngLoaderColourTypes, UploadsEveryMipmapLevelWithTheFormatOfItsColourType) {
  const ColourCase& c = GetParam();
  ASSERT_TRUE(Load(Fixture("image.png", c.spec)));
  EXPECT_EQ(err, "");
  EXPECT_EQ(texture.width, c.spec.width);
  EXPECT_EQ(texture.height, c.spec.height);
  EXPECT_EQ(LevelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), c.internal_format);
  EXPECT_EQ(Level0(c.format, c.texels.size()), c.texels);
  // Each side halves but never falls below 1: a 2 x 1 image has a level 1 of 1 x 1, although 1 / 2
  // is 0.
  EXPECT_EQ(LevelParameter(1, GL_TEXTURE_WIDTH), std::max(1, c.spec.width / 2));
  EXPECT_EQ(LevelParameter(1, GL_TEXTURE_HEIGHT), std::max(1, c.spec.height / 2));
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Png, PngLoaderColourTypes, testing::ValuesIn(kColourCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PngLoad, InterlacedImageLoadsLikeItsPlainTwin) {
  // Eight by eight is the smallest square in which all seven Adam7 passes hold pixels.
  PngSpec spec{8, 8, PNG_COLOR_TYPE_RGB, 8, Bytes(8 * 8 * 3)};
  // Seven is odd, so the 192 bytes all differ modulo 256 and a misplaced one shows.
  for (size_t i = 0; i < spec.data.size(); ++i) spec.data[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(Load(Fixture("plain.png", spec)));
  // Copied now, because the second load overwrites the same texture.
  Bytes plain = Level0(GL_RGB, spec.data.size());
  spec.interlaced = true;
  std::string path = Fixture("interlaced.png", spec);
  // Equal files would mean the interlace flag did nothing, and the comparison below would prove
  // nothing.
  ASSERT_NE(ReadFile(path), ReadFile(dir.File("plain.png")));
  ASSERT_TRUE(Load(path));
  EXPECT_EQ(err, "");
  EXPECT_EQ(plain, spec.data);
  EXPECT_EQ(Level0(GL_RGB, spec.data.size()), spec.data);
}

// Grey with alpha has no upload format; the refused image leaves no size behind.
TEST_F(PngLoad, GreyWithAlphaIsRefusedAndLeavesTheSizeAsItWas) {
  PngSpec grey_alpha{2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_FALSE(Load(Fixture("ga.png", grey_alpha)));
  EXPECT_EQ(err, "Unsupported image pixel data type.\n");
  EXPECT_EQ(texture.width, 0);
  EXPECT_EQ(texture.height, 0);

  // The second half starts from a loaded 4 x 2 image, to tell a size left alone from one reset to
  // 0.
  ASSERT_TRUE(Load(Fixture("rgb.png", {4, 2, PNG_COLOR_TYPE_RGB, 8, Bytes(4 * 2 * 3)})));
  EXPECT_FALSE(Load(dir.File("ga.png")));
  EXPECT_EQ(texture.width, 4);
  EXPECT_EQ(texture.height, 2);
}

struct RefusedCase {
  const char* name;
  // "<png:N>" stands for the first N bytes of a valid image, followed by what comes after the ">".
  std::string contents;
  // Lines libpng itself prints, without the last line feed; empty when the file is refused before
  // libpng complains.
  std::string libpng_error;
  std::string error;  // "%s" stands for the path
};

class PngRefused : public PngLoad, public testing::WithParamInterface<RefusedCase> {};

// The signature takes 8 bytes and the header chunk 25, so 33 bytes end right after the header.
// Cutting 20 from the end removes the 12-byte end chunk and 8 bytes of the image data chunk. The s
// suffix keeps zero bytes, at which a plain literal would end.
const std::vector<RefusedCase> kRefusedCases = {
    {"empty", "", "", "File %s is not png image"},
    {"short", "\x89PN", "", "File %s is not png image"},
    {"other_signature", "GIF89a\x01\x00\x01\x00\x00\x00", "", "File %s is not png image"},
    {"header_only", "<png:33>", "libpng error: Read Error", "png_init_io longjumped"},
    {"cut_in_image_data", "<png:-20>", "libpng error: Read Error", "png_read_image longjumped"},
    // A text chunk claiming a gigabyte is skipped as it is read, never allocated.
    {"huge_text_chunk_cut_short", "<png:33>\x41\x00\x00\x00tEXtTx"s,
     "libpng warning: tEXt: chunk data is too large\nlibpng error: Read Error", "png_init_io longjumped"},
};

TEST_P(PngRefused, ReportsWhyAndLeavesTheTextureAlone) {
  const RefusedCase& c = GetParam();
  std::string contents = c.contents;
  if (contents.rfind("<png:", 0) == 0) {
    PngSpec spec{8, 8, PNG_COLOR_TYPE_RGB, 8, Bytes(8 * 8 * 3)};
    for (size_t i = 0; i < spec.data.size(); ++i) spec.data[i] = static_cast<uint8_t>(i * 37);
    std::string whole = ReadFile(Fixture("whole.png", spec));
    // stoi stops at the ">", so "<png:33>" gives 33. A negative count is taken from the end of the
    // file.
    int n = std::stoi(contents.substr(5));
    contents = whole.substr(0, n >= 0 ? n : whole.size() + n) + contents.substr(contents.find('>') + 1);
  }
  std::string path = dir.Write("bad.png", contents);
  EXPECT_FALSE(Load(path));
  std::string error = c.error;
  if (error.find("%s") != std::string::npos) error.replace(error.find("%s"), 2, path);
  // libpng's lines come before the loader's own: header_only expects "libpng error: Read Error",
  // then "png_init_io longjumped".
  EXPECT_EQ(err, (c.libpng_error.empty() ? "" : c.libpng_error + "\n") + error + "\n");
  EXPECT_EQ(texture.width, 0);
  EXPECT_EQ(texture.height, 0);
}

INSTANTIATE_TEST_SUITE_P(Png, PngRefused, testing::ValuesIn(kRefusedCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PngLoad, MissingFileCannotBeOpened) {
  std::string path = dir.File("missing.png");
  EXPECT_FALSE(Load(path));
  EXPECT_EQ(err, "File " + path + " could not be opened for reading\n");
}

// Sides up to 8192 load; a header asking for more is refused before any pixel memory is taken.
TEST_F(PngLoad, OversizedImageIsRefusedAtTheHeader) {
  ASSERT_TRUE(Load(Fixture("widest.png", {8192, 1, PNG_COLOR_TYPE_GRAY, 8, Bytes(8192)})));
  EXPECT_EQ(texture.width, 8192);
  // Cleared so that the last check can tell whether the refused image stored its width of 1.
  texture.width = 0;
  // The fixture writer accepts this height, so the refusal comes from the loader's side.
  std::string path = Fixture("too_tall.png", {1, 8193, PNG_COLOR_TYPE_GRAY, 8, Bytes(8193)});
  EXPECT_FALSE(Load(path));
  EXPECT_EQ(err,
            "libpng warning: Image height exceeds user limit in IHDR\nlibpng error: Invalid IHDR data\n"
            "png_init_io longjumped\n");
  EXPECT_EQ(texture.width, 0);
}

}  // namespace

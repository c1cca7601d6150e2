/*
 * Draws text as textured quads cut from one alpha texture, using either a built-in bitmap font or
 * a FreeType font. BeginBatch loads the texture on first use and sets the GL state, AppendChar
 * adds a character's quad to a float vector, DrawQuads sends that vector to GL, and EndBatch
 * switches texturing off. The FreeType font packs codes 32 to 127 at load time and renders others
 * when first asked for, into equal cells below them. Measuring goes through the same cache, so
 * CharSize may also render and upload a glyph.
 */
#include "glhelper/gl/texturefont.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>

#include "glhelper/gl/fontfiles.h"
#include "glhelper/gl/glyphtable.h"
#include "glhelper/gl/pixelstore.h"
#include "utils/check.h"
#include "utils/log.h"

namespace {

constexpr int kAtlasSize = 256;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 14;
// 28 cells of 9 pixels take 252 of the 256 columns, and 256 codes fill 10 rows of 15, 150 pixels
// high. A cell is one pixel larger than a glyph each way, which leaves a blank gap between
// neighbours.
constexpr int kCellsPerRow = 28;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 15;
constexpr int kFirstAscii = 32;
constexpr int kLastCached = 65535;

// An alpha-only source has colour 0, and a bias of 1 lifts it to white. The bias is global GL
// state, so it must go back to 0 after an upload or later colour uploads would turn white.
void SetColorBias(float bias) {
  glPixelTransferf(GL_RED_BIAS, bias);
  glPixelTransferf(GL_GREEN_BIAS, bias);
  glPixelTransferf(GL_BLUE_BIAS, bias);
}

// An alpha texture with its mipmaps; the colour of an alpha texel reads white.
void BuildAlphaTexture(unsigned texture, int width, int height, const unsigned char* image) {
  // The texture stays bound on return; the bitmap font sets its filter and wrap modes relying on
  // that.
  glBindTexture(GL_TEXTURE_2D, texture);
  PackedPixelsScope packed;
  SetColorBias(1);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_ALPHA, width, height, GL_ALPHA, GL_UNSIGNED_BYTE, image);
  SetColorBias(0);
}

// Corners in the order top left, bottom left, bottom right, top right.
void AppendQuad(std::vector<float>& quads, float x0, float y0, float x1, float y1, float s0, float t0,
                float s1, float t1) {
  quads.insert(quads.end(), {x0, y0, s0, t0, x0, y1, s0, t1, x1, y1, s1, t1, x1, y0, s1, t0});
}

void DrawWholeTexture(float width, float height) {
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(0, 1);
  glVertex2f(0, height);
  glTexCoord2f(1, 1);
  glVertex2f(width, height);
  glTexCoord2f(1, 0);
  glVertex2f(width, 0);
  glEnd();
}

// FreeType's grays scaled as 16-bit fractions, so full coverage with 256 grays gives 254.
void CopyGrayBitmap(const FT_Bitmap& bitmap, int width, int height, unsigned char* target, int stride) {
  // The lower bound of 1 keeps a bitmap that reports no grays from dividing by zero. With 256
  // grays the scale is 255, and 255 * 255 / 256 is 254.
  const unsigned scale = 65535u / std::max(1u, static_cast<unsigned>(bitmap.num_grays));
  for (int j = 0; j < height; ++j) {
    // Rows lie pitch bytes apart, which can be more than the width copied, as when UploadCell
    // clips a glyph to its cell.
    const unsigned char* row = bitmap.buffer + j * bitmap.pitch;
    for (int k = 0; k < width; ++k) target[k + j * stride] = static_cast<unsigned char>(row[k] * scale / 256);
  }
}

// CopyGrayBitmap reads one byte per pixel, while a monochrome bitmap packs eight pixels into a
// byte, so other modes are turned away first.
bool IsGrayBitmap(FT_GlyphSlot glyph) {
  return glyph->format == FT_GLYPH_FORMAT_BITMAP && glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
}

int AdvancePixels(FT_GlyphSlot glyph) {
  // FreeType advances are in 1/64 pixel; the fraction is dropped, so 650 becomes 10.
  return static_cast<int>(glyph->advance.x / 64);
}

}  // namespace

// Four floats make a vertex, so one quad of 16 floats gives a count of 4. GL has read the client
// memory when glDrawArrays returns, so the caller may clear the vector at once. No array buffer
// may be bound, or the pointers would be taken as offsets into it.
void DrawQuads(const std::vector<float>& quads) {
  if (quads.empty()) return;
  glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), quads.data());
  glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), quads.data() + 2);
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size() / 4));
}

GLMTextureFont::GLMTextureFont(const std::string& font_name) : name(font_name) {}

GLMTextureFont::~GLMTextureFont() {
  if (texture) glDeleteTextures(1, &texture);
}

void GLMTextureFont::DoLoadFont() {
  utils::OutLine("creating texture");
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  std::vector<unsigned char> image(kAtlasSize * kAtlasSize, 0);
  for (int code = 0; code < 256; ++code) {
    // Code 65 is in column 65 % 28 = 9 and row 65 / 28 = 2, so its cell starts at (81, 30).
    const int cx = (code % kCellsPerRow) * kCellWidth;
    const int cy = (code / kCellsPerRow) * kCellHeight;
    for (int row = 0; row < kGlyphHeight; ++row) {
      const unsigned char bits = kGlyphTable8x14[code * kGlyphHeight + row];
      for (int col = 0; col < kGlyphWidth; ++col) {
        // The highest bit is the leftmost pixel: 0x81 sets columns 0 and 7.
        if (bits & (0x80 >> col)) image[(cy + row) * kAtlasSize + cx + col] = 255;
      }
    }
  }
  glGenTextures(1, &texture);
  BuildAlphaTexture(texture, kAtlasSize, kAtlasSize, image.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

void GLMTextureFont::BeginTextureBatch() {
  if (!loaded) {
    DoLoadFont();
    // Set only after loading returns, so when DoLoadFont throws, the next batch tries again.
    loaded = true;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  // Quads come from client memory. Before the extension loader has run no buffer can be bound.
  if (glBindBuffer) glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // Without a colour array the current glColor applies to the whole batch and tints the white
  // texels.
  glDisableClientState(GL_COLOR_ARRAY);
}

void GLMTextureFont::BeginBatch() {
  BeginTextureBatch();
  // Texels are either empty or full, so a cut at one half shows the glyph without blending. The
  // tested alpha includes that of the text colour, so a colour with alpha 0.5 or less draws
  // nothing.
  glAlphaFunc(GL_GREATER, 0.5f);
  glEnable(GL_ALPHA_TEST);
}

void GLMTextureFont::DrawChar(unsigned code, int* advance) {
  // Kept from call to call: drawing a character allocates nothing once it has grown.
  static std::vector<float> quad;
  quad.clear();
  *advance = AppendChar(code, 0, 0, quad);
  // AppendChar is virtual, so this serves the FreeType font as well. If that font recycles a cell,
  // the vector is still empty and the early draw does nothing.
  DrawQuads(quad);
}

int GLMTextureFont::AppendChar(unsigned code, int x, int y, std::vector<float>& quads) {
  // Codes past the table land outside the atlas and sample its clamped edge.
  const float s0 = ((code % kCellsPerRow) * kCellWidth - 0.5f) / kAtlasSize;
  const float t0 = ((code / kCellsPerRow) * kCellHeight - 0.5f) / kAtlasSize;
  // The quad is the glyph with half a pixel added on each side, 9 by 15, and covers 9 by 15
  // texels, so the scale stays one to one. For code 65 at x = 0 it runs from -0.5 to 8.5 over
  // texels 80.5 to 89.5, which puts pixel centre 0.5 on texel centre 81.5.
  AppendQuad(quads, x - 0.5f, y - 0.5f, x + kGlyphWidth + 0.5f, y + kGlyphHeight + 0.5f, s0, t0,
             s0 + static_cast<float>(kCellWidth) / kAtlasSize,
             t0 + static_cast<float>(kCellHeight) / kAtlasSize);
  return kGlyphWidth;
}

void GLMTextureFont::EndBatch() {
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

math3::Vec2<double> GLMTextureFont::CharSize(unsigned) {
  return {kGlyphWidth, kGlyphHeight};
}

math3::Vec2<double> GLMTextureFont::Advance(unsigned) {
  return {kGlyphWidth, 0};
}

void GLMTextureFont::DrawAtlas() {
  BeginBatch();
  DrawWholeTexture(kAtlasSize, kAtlasSize / 2);
  EndBatch();
}

GLMTextureTTFont::GLMTextureTTFont(const std::string& font_name, int px)
    : GLMTextureFont(font_name), size(px), nominal_size(px) {}

GLMTextureTTFont::~GLMTextureTTFont() {
  ReleaseFaces();
}

void GLMTextureTTFont::DoLoadFont() {
  // LoadAscii may raise size to the measured line height, so the requested pixel size is kept
  // here.
  nominal_size = size;
  if (name.empty()) throw FontError("Font name is empty");
  LoadFaces(name);
  if (faces.empty()) throw FontError("No faces loaded");
  texture_width = 128;
  texture_height = 1;
  GetFreeTypeLibrary();
  utils::OutLine("creating texture");
  for (TextureGlyphMetrics& m : ascii_metrics) m.Clear();
  std::vector<unsigned char> image(texture_width * texture_height, 0);
  // Half-transparent: the missing-glyph box samples it.
  image[0] = 127;
  const int free_row = LoadAscii(image);
  // Three quarters of the new height are left for the cache, for example 64 packed rows out of
  // 256. Width and height only ever double from powers of two, which matters because
  // gluBuild2DMipmaps rescales other sizes and texel positions would shift.
  texture_height = std::max(4 * texture_height, 16);
  image.resize(static_cast<size_t>(texture_width) * texture_height, 0);
  SetUpCache(free_row);
  glGenTextures(1, &texture);
  BuildAlphaTexture(texture, texture_width, texture_height, image.data());
}

// A new width changes where each row starts, so rows are moved one by one: going from 128 to 256,
// row 3 moves from offset 384 to 768. Glyph positions are kept in pixels and stay valid.
void GLMTextureTTFont::WidenAtlas(std::vector<unsigned char>& image) {
  const int wider = texture_width * 2;
  std::vector<unsigned char> widened(static_cast<size_t>(wider) * texture_height, 0);
  for (int row = 0; row < texture_height; ++row) {
    std::copy_n(&image[static_cast<size_t>(row) * texture_width], texture_width,
                &widened[static_cast<size_t>(row) * wider]);
  }
  image.swap(widened);
  texture_width = wider;
}

int GLMTextureTTFont::LoadAscii(std::vector<unsigned char>& image) {
  // Glyphs are placed left to right on shelves. x starts at 1 to keep clear of texel (0, 0), which
  // the missing-glyph box samples.
  int x = 1, y = 0, shelf_bottom = 0;
  int lowest_top = 10000, highest_bottom = -10000;
  bool measured = false;
  FT_Face face = faces.front();
  for (int code = kFirstAscii; code < kFirstAscii + 96; ++code) {
    TextureGlyphMetrics& m = ascii_metrics[code - kFirstAscii];
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (!index) continue;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) {
      utils::ErrLine("load glyph failed");
      continue;
    }
    FT_GlyphSlot glyph = face->glyph;
    if (!IsGrayBitmap(glyph)) {
      utils::ErrLine("Bitmap pixel mode is not FT_PIXEL_MODE_GRAY, can not load glyph.");
      continue;
    }
    const int width = static_cast<int>(glyph->bitmap.width);
    const int rows = static_cast<int>(glyph->bitmap.rows);
    m.left = glyph->bitmap_left;
    m.width = width;
    m.height = rows;
    // FreeType measures upwards from the baseline, while y grows downwards here. Until the
    // baseline is known, top is relative to it.
    m.top = -glyph->bitmap_top;
    m.advance = AdvancePixels(glyph);
    lowest_top = std::min(lowest_top, -glyph->bitmap_top);
    highest_bottom = std::max(highest_bottom, rows - glyph->bitmap_top);
    measured = true;
    if (width > 2 * size || rows > 2 * size) {
      utils::ErrLine("Too huge char!");
      continue;
    }
    if (x + width > texture_width) {
      x = 0;
      y = shelf_bottom;
    }
    // Large sizes have glyphs wider than the first atlas width; it grows rather than overflow.
    while (width > texture_width) WidenAtlas(image);
    // Follows the tallest glyph on the shelf plus a blank row: from y = 0, 10 rows give 11, then 7
    // rows leave it at 11, and 12 rows raise it to 13.
    shelf_bottom = (y + rows < shelf_bottom) ? shelf_bottom : y + rows + 1;
    while (texture_height < shelf_bottom) {
      texture_height *= 2;
      // The width is unchanged, so a longer vector only adds empty rows at the bottom and the
      // packed ones stay in place.
      image.resize(static_cast<size_t>(texture_width) * texture_height, 0);
    }
    m.x = x;
    m.y = y;
    VCHECK(
        width == 0 || rows == 0 ||
            (size_t(x + width - 1) < size_t(texture_width) && size_t(y + rows - 1) < size_t(texture_height)),
        "size_t(out_p.x)<size_t(texture_width) && size_t(out_p.y)<size_t(texture_height)");
    CopyGrayBitmap(glyph->bitmap, width, rows, &image[x + static_cast<size_t>(y) * texture_width],
                   texture_width);
    x += width + 1;
  }
  // A first face without printable ASCII leaves nothing to measure the line by: take the em.
  if (!measured) {
    lowest_top = -size;
    highest_bottom = 0;
  }
  baseline = -lowest_top;
  // Makes top an offset from the top of the line. With a lowest_top of -12 the baseline is 12, and
  // a glyph whose top was -8 now starts 4 pixels down.
  for (TextureGlyphMetrics& m : ascii_metrics) m.top += baseline;
  size = std::max(size, baseline + highest_bottom);
  return shelf_bottom;
}

void GLMTextureTTFont::SetUpCache(int free_row) {
  cache_used = 0;
  cache_top = free_row;
  // size is the line height by now, so this must run after LoadAscii. With a 256 by 256 atlas, 60
  // rows taken and size 16, there are 16 columns and 196 / 16 = 12 rows, or 192 slots.
  cell_width = cell_height = size;
  // A size below one pixel leaves no cells rather than dividing by it.
  cache_columns = size > 0 ? texture_width / size : 0;
  cache_rows = size > 0 ? (texture_height - cache_top) / size : 0;
  cache_slots = cache_columns * cache_rows;
  utils::OutLine("Unicode cache slots: " + std::to_string(cache_slots));
  cache_metrics = std::make_unique<TextureGlyphMetrics[]>(cache_slots);
}

// Takes codes from 0 to 65535; 0x4E2D is entry 0x2D of page 0x4E. Pages are made zeroed on first
// use, meaning not cached, and do not move afterwards, so CharMetrics can hold one reference while
// asking for another.
int& GLMTextureTTFont::CacheIndexEntry(int code) {
  std::unique_ptr<int[]>& page = cache_index[code >> 8];
  if (!page) page = std::make_unique<int[]>(256);
  return page[code & 0xff];
}

// The slot belongs to its face and is overwritten by the next glyph loaded from that face, so the
// caller must copy what it needs first. A load error or an unsuitable bitmap moves on to the next
// face.
FT_GlyphSlot GLMTextureTTFont::RenderGlyph(int code) {
  for (FT_Face face : faces) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER)) continue;
    if (IsGrayBitmap(face->glyph)) return face->glyph;
  }
  return nullptr;
}

GLMTextureTTFont::TextureGlyphMetrics* GLMTextureTTFont::CharMetrics(int code) {
  if (code < kFirstAscii) return nullptr;
  if (code < kFirstAscii + 96) return &ascii_metrics[code - kFirstAscii];
  if (code > kLastCached || cache_slots == 0) return nullptr;
  int& slot = CacheIndexEntry(code);
  if (slot) {
    TextureGlyphMetrics& m = cache_metrics[slot - 1];
    // A hit moves to the front of the list. The test is needed because the first node cannot be
    // inserted before itself.
    if (lru_loop.next != &m) m.InsertBefore(*lru_loop.next);
    return &m;
  }
  // Rendered before a cell is chosen, so a code that no face has does not push out a cached glyph.
  // The miss is not remembered, and the faces are searched again next time.
  FT_GlyphSlot glyph = RenderGlyph(code);
  if (!glyph) return nullptr;
  int cell;
  if (cache_used < cache_slots) {
    cell = cache_used++;
  } else {
    VCHECK(lru_loop.prev != &lru_loop, "lru_loop.prev!=&lru_loop");
    // Quads batched so far may show the glyph this cell holds now.
    if (pending_quads_) {
      DrawQuads(*pending_quads_);
      pending_quads_->clear();
    }
    auto* oldest = static_cast<TextureGlyphMetrics*>(lru_loop.prev);
    // The old code's index entry must be cleared, or it would go on pointing at a cell that shows
    // another glyph.
    CacheIndexEntry(oldest->code) = 0;
    oldest->Disconnect();
    cell = static_cast<int>(oldest - cache_metrics.get());
  }
  slot = cell + 1;
  TextureGlyphMetrics& m = cache_metrics[cell];
  m.InsertBefore(*lru_loop.next);
  m.code = code;
  m.left = glyph->bitmap_left;
  m.top = baseline - glyph->bitmap_top;
  // Larger glyphs are clipped to the cell, so they do not spill into the neighbouring ones.
  m.width = std::min(static_cast<int>(glyph->bitmap.width), cell_width);
  m.height = std::min(static_cast<int>(glyph->bitmap.rows), cell_height);
  // With 16 columns, cells of 16 pixels and cache_top at 60, cell 18 lies at (32, 76).
  m.x = (cell % cache_columns) * cell_width;
  m.y = cache_top + (cell / cache_columns) * cell_height;
  m.advance = AdvancePixels(glyph);
  UploadCell(m, glyph->bitmap);
  return &m;
}

void GLMTextureTTFont::UploadCell(const TextureGlyphMetrics& m, const FT_Bitmap& bitmap) {
  // The full cell is uploaded with zeros around the glyph, which wipes what a larger previous
  // glyph left there.
  std::vector<unsigned char> cell(static_cast<size_t>(cell_width) * cell_height, 0);
  CopyGrayBitmap(bitmap, m.width, m.height, cell.data(), cell_width);
  glBindTexture(GL_TEXTURE_2D, texture);
  PackedPixelsScope packed;
  SetColorBias(1);
  // Only level 0: drawing samples with GL_NEAREST.
  glTexSubImage2D(GL_TEXTURE_2D, 0, m.x, m.y, cell_width, cell_height, GL_ALPHA, GL_UNSIGNED_BYTE,
                  cell.data());
  SetColorBias(0);
}

// Loading a glyph here can recycle a cell without drawing a batch first, since pending_quads_ is
// set only within AppendChar. Measure text before filling a batch or after drawing it. Control
// codes get the advance of the space, and missing glyphs size / 2, both as in AppendChar.
math3::Vec2<double> GLMTextureTTFont::CharSize(unsigned code) {
  int width;
  if (code < kFirstAscii) {
    width = ascii_metrics[0].advance;
  } else if (code < kFirstAscii + 96) {
    width = ascii_metrics[code - kFirstAscii].advance;
  } else {
    const TextureGlyphMetrics* m = code > kLastCached ? nullptr : CharMetrics(static_cast<int>(code));
    width = m ? m->advance : size / 2;
  }
  return {static_cast<double>(width), static_cast<double>(size)};
}

math3::Vec2<double> GLMTextureTTFont::Advance(unsigned code) {
  return {CharSize(code).x, code == '\n' ? static_cast<double>(size) : 0.0};
}

void GLMTextureTTFont::BeginBatch() {
  BeginTextureBatch();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glEnable(GL_BLEND);
  // Glyph edges are gray coverage values, so they are blended where the bitmap font uses an alpha
  // test.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

int GLMTextureTTFont::AppendChar(unsigned code, int x, int y, std::vector<float>& quads) {
  if (code < kFirstAscii) return ascii_metrics[0].advance;
  // Set only around the lookup, which may draw and empty this vector to free a cell. The caller
  // must therefore not count on earlier quads still being in it.
  pending_quads_ = &quads;
  const TextureGlyphMetrics* m = code > kLastCached ? nullptr : CharMetrics(static_cast<int>(code));
  pending_quads_ = nullptr;
  if (!m) {
    // A box sampling the half-transparent texel (0, 0).
    const int advance = size / 2;
    const float s = 0.25f / texture_width, t = 0.25f / texture_height;
    // All corners share one point inside texel (0, 0), so the box is a flat tint. With size 16 the
    // advance is 8, and the box spans x + 1 to x + 7 and y + 1 to y + 15.
    AppendQuad(quads, x + 1, y + 1, x + advance - 1, y + size - 1, s, t, s, t);
    return advance;
  }
  // A glyph without pixels, such as a space, adds no quad and only moves the pen.
  if (m->width > 0 && m->height > 0) {
    const float w = static_cast<float>(texture_width), h = static_cast<float>(texture_height);
    const int left = x + m->left, top = y + m->top;
    AppendQuad(quads, left, top, left + m->width, top + m->height, m->x / w, m->y / h, (m->x + m->width) / w,
               (m->y + m->height) / h);
  }
  return m->advance;
}

void GLMTextureTTFont::DrawAtlas() {
  // Has to come first: it loads the font if needed, and the texture size is 0 until then.
  BeginBatch();
  DrawWholeTexture(texture_width, texture_height);
  EndBatch();
}

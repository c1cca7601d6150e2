// Texture fonts: glyphs in one alpha texture, drawn as one textured quad per character; a text's quads
// go to GL in one batch.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "utils/listnode.h"
#include "utils/vec.h"

class GLMFont {
 public:
  virtual ~GLMFont() {}
  // Builds the font's texture.
  virtual void DoLoadFont() = 0;
  // Sets the GL state for DrawChar; EndBatch undoes it.
  virtual void BeginBatch() = 0;
  // Draws one character at the origin of the modelview matrix and stores the pen advance in pixels.
  virtual void DrawChar(unsigned code, int* advance) = 0;
  virtual void EndBatch() = 0;
  virtual math3::Vec2<double> CharSize(unsigned code) = 0;
  virtual math3::Vec2<double> Advance(unsigned code) = 0;
};

// The built-in 8x14 bitmap font; needs no file and no GL until its first batch.
class GLMTextureFont : public GLMFont {
 public:
  // The built-in font has an empty name.
  explicit GLMTextureFont(const std::string& name = "");
  ~GLMTextureFont() override;
  GLMTextureFont(const GLMTextureFont&) = delete;
  GLMTextureFont& operator=(const GLMTextureFont&) = delete;

  void DoLoadFont() override;
  void BeginBatch() override;
  void DrawChar(unsigned code, int* advance) override;
  void EndBatch() override;
  math3::Vec2<double> CharSize(unsigned code) override;
  math3::Vec2<double> Advance(unsigned code) override;
  // Draws the whole texture at the origin, for looking at it.
  virtual void DrawAtlas();
  // Appends what DrawChar draws, moved to the pen (x, y), to a batch of quads (see DrawQuads) and
  // returns the advance. Between BeginBatch and EndBatch only: a TrueType font draws the batch early
  // when a cache cell that the batch may use is about to be recycled.
  virtual int AppendChar(unsigned code, int x, int y, std::vector<float>& quads);

  bool loaded = false;
  unsigned texture = 0;
  std::string name;

 protected:
  // Loads the texture when needed and sets the state both kinds of font draw with.
  void BeginTextureBatch();
};

// A FreeType font at one pixel size. Printable ASCII is packed into the atlas at load time; other code
// points up to 65535 are rendered on demand into a grid of cache cells below it, least recently used
// first out. Later faces supply what earlier ones lack.
class GLMTextureTTFont : public GLMTextureFont {
 public:
  // A glyph's place in the atlas and on the line; all zero for a missing glyph.
  struct TextureGlyphMetrics : public ListNodeBare {
    void Clear() { code = left = top = width = height = x = y = advance = 0; }
    int code = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int advance = 0;
  };

  GLMTextureTTFont(const std::string& name, int size);
  ~GLMTextureTTFont() override;

  // Throws FontError.
  void DoLoadFont() override;
  void BeginBatch() override;
  math3::Vec2<double> CharSize(unsigned code) override;
  math3::Vec2<double> Advance(unsigned code) override;
  void DrawAtlas() override;
  int AppendChar(unsigned code, int x, int y, std::vector<float>& quads) override;

  // The metrics of a code point from 32 on, loading it into the cache on a miss; null when no face has
  // it, above 65535, or without cache cells.
  TextureGlyphMetrics* CharMetrics(int code);

  // Loads a face file or a font list (files beginning with "FtLi") into faces and face_files. Throws
  // FontError; faces loaded before the error stay and are released with the font.
  void LoadFaces(const std::string& name);

  int size;
  int nominal_size;
  int baseline = 0;
  std::vector<FT_Face> faces;
  std::vector<std::string> face_files;
  int texture_width = 0;
  int texture_height = 0;
  int cache_top = 0;
  int cell_width = 0;
  int cell_height = 0;
  int cache_columns = 0;
  int cache_rows = 0;
  int cache_slots = 0;
  int cache_used = 0;
  std::array<TextureGlyphMetrics, 96> ascii_metrics;
  std::unique_ptr<TextureGlyphMetrics[]> cache_metrics;
  // Cells in use, most recently used first.
  ListNodeBare lru_loop;
  // Per high byte of a code point, null or 256 entries of cell number + 1 (0: not cached).
  std::array<std::unique_ptr<int[]>, 256> cache_index;

 private:
  void LoadFaces(const std::string& name, std::vector<std::string>& open_lists);
  void ReleaseFaces();
  // Packs printable ASCII from the first face into the image and sets the baseline and line height;
  // returns the first row below the packed glyphs.
  int LoadAscii(std::vector<unsigned char>& image);
  // Doubles texture_width, keeping the rows packed so far.
  void WidenAtlas(std::vector<unsigned char>& image);
  void SetUpCache(int free_row);
  // Renders code into a glyph slot of the first face that has it; null when none does.
  FT_GlyphSlot RenderGlyph(int code);
  int& CacheIndexEntry(int code);
  void UploadCell(const TextureGlyphMetrics& m, const FT_Bitmap& bitmap);

  // The batch AppendChar is filling, drawn before a cell is recycled; null outside AppendChar.
  std::vector<float>* pending_quads_ = nullptr;
};

// Draws a batch of textured quads from client memory, 16 floats a quad: x, y, s, t for the corners top
// left, bottom left, bottom right, top right.
void DrawQuads(const std::vector<float>& quads);

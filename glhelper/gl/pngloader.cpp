#include "glhelper/gl/pngloader.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <png.h>

#include <csetjmp>
#include <new>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/pixelstore.h"
#include "glhelper/gl/texturemanager.h"
#include "utils/log.h"

namespace {

// Far beyond any image the game loads; keeps a hostile header from asking for gigabytes (8192 x 8192
// RGBA is 256 MiB).
constexpr png_uint_32 kMaxSide = 8192;

// libpng reports errors by longjmp back into these two frames, so they hold nothing with a destructor.

bool ReadHeader(png_structp png, png_infop info, FILE* file) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxSide, kMaxSide);
  // Only IHDR, PLTE, tRNS, IDAT and IEND shape the pixels. Skipping the other chunks unread also keeps
  // a text chunk that claims a gigabyte from being allocated and cleared before the file runs out.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  int colour_type = png_get_color_type(png, info);
  int bit_depth = png_get_bit_depth(png, info);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  // GL gets 8-bit samples; handing it 16-bit rows as bytes would garble the image.
  if (bit_depth == 16) png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// Frees libpng's structures on every way out of the reader.
struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
};

bool Upload(const PngImage& image) {
  GLint internal_format;
  GLenum format;
  switch (image.colour_type) {
    case PNG_COLOR_TYPE_RGB:
      internal_format = GL_RGB8;
      format = GL_RGB;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      internal_format = GL_RGBA8;
      format = GL_RGBA;
      break;
    case PNG_COLOR_TYPE_GRAY:
      internal_format = GL_ALPHA8;
      format = GL_ALPHA;
      break;
    default:
      utils::ErrLine("Unsupported image pixel data type.");
      return false;
  }
  GLint error = gluBuild2DMipmaps(GL_TEXTURE_2D, internal_format, image.width, image.height, format,
                                  GL_UNSIGNED_BYTE, image.pixels.get());
  if (error != 0) utils::ErrLine("Error when building mipmaps: " + GLErrorText(error));
  return true;
}

}  // namespace

bool ReadPngImage(FILE* file, const std::string& path, PngImage* image) {
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    utils::ErrLine("File " + path + " is not png image");
    return false;
  }
  ReadStructs s;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!s.png) {
    utils::ErrLine("png_create_read_struct fail");
    return false;
  }
  s.info = png_create_info_struct(s.png);
  if (!s.info) {
    utils::ErrLine("png_create_info_struct fail");
    return false;
  }
  if (!ReadHeader(s.png, s.info, file)) {
    utils::ErrLine("png_init_io longjumped");
    return false;
  }
  image->width = static_cast<int>(png_get_image_width(s.png, s.info));
  image->height = static_cast<int>(png_get_image_height(s.png, s.info));
  image->colour_type = png_get_color_type(s.png, s.info);
  image->row_bytes = png_get_rowbytes(s.png, s.info);
  // Not zero-filled: a small hostile file claiming a large image must not cost the memory up front.
  image->pixels.reset(new (std::nothrow) unsigned char[image->row_bytes * image->height]);
  if (!image->pixels) {
    utils::ErrLine("File " + path + " is too large to load");
    return false;
  }
  std::vector<png_bytep> rows(image->height);
  for (int i = 0; i < image->height; ++i) rows[i] = image->pixels.get() + image->row_bytes * i;
  if (!ReadRows(s.png, rows.data())) {
    utils::ErrLine("png_read_image longjumped");
    return false;
  }
  return true;
}

bool ReadPngFile(const std::string& path, PngImage* image) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    utils::ErrLine("File " + path + " could not be opened for reading");
    return false;
  }
  bool read = ReadPngImage(file, path, image);
  std::fclose(file);
  return read;
}

bool LoadPngTexture(GLMTexture* texture, const char* file_name) {
  PngImage image;
  if (!ReadPngFile(GetVFS()->Translate(file_name), &image)) return false;
  bool uploaded = false;
  {
    PackedPixelsScope packed;
    uploaded = Upload(image);
  }
  if (!uploaded) return false;
  texture->width = image.width;
  texture->height = image.height;
  return true;
}

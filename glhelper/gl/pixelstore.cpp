/*
 * Switches GL's pixel storage settings to tightly packed and back, and computes how many bytes of
 * client memory a pixel transfer spans. PixelTransferBytes reads the settings in force when it is
 * called, so between BeginPackedPixels and EndPackedPixels it measures the packed layout. All of
 * this but PixelFormatComponents needs a current GL context.
 */
#include "glhelper/gl/pixelstore.h"

#include <cstdint>

namespace {

// The order indexes the three arrays below and the saved values, so a new setting needs an entry
// at the same place in each array and two more saved slots.
enum Setting { kAlignment, kRowLength, kSkipPixels, kSkipRows, kImageHeight, kSkipImages, kSettings };

const GLenum kPackNames[kSettings] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH,   GL_PACK_SKIP_PIXELS,
                                      GL_PACK_SKIP_ROWS, GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES};
const GLenum kUnpackNames[kSettings] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH,   GL_UNPACK_SKIP_PIXELS,
                                        GL_UNPACK_SKIP_ROWS, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES};
// Alignment 1 means no row padding; a length or height of 0 means the transfer's own size.
const GLint kPacked[kSettings] = {1, 0, 0, 0, 0, 0};

// Bytes of one element of a type, and whether one element holds a whole pixel; 0 when unknown.
size_t TypeBytes(GLenum type, bool* whole_pixel) {
  *whole_pixel = false;
  switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
      return 1;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT:
      return 2;
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
      return 4;
    default:
      break;
  }
  *whole_pixel = true;
  // One element of these types carries all components, so the caller must not multiply by their
  // number: GL_RGB as 5_6_5 takes 2 bytes a pixel, not 6.
  switch (type) {
    case GL_UNSIGNED_BYTE_3_3_2:
    case GL_UNSIGNED_BYTE_2_3_3_REV:
      return 1;
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_5_6_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
      return 2;
    case GL_UNSIGNED_INT_8_8_8_8:
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_10_10_10_2:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_24_8:
    case GL_UNSIGNED_INT_10F_11F_11F_REV:
    case GL_UNSIGNED_INT_5_9_9_9_REV:
      return 4;
    case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
      return 8;
    default:
      return 0;
  }
}

// Saturating arithmetic: a transfer that reaches past SIZE_MAX fits no buffer.
size_t Mul(size_t a, size_t b) {
  size_t r = 0;
  return __builtin_mul_overflow(a, b, &r) ? SIZE_MAX : r;
}

size_t Add(size_t a, size_t b) {
  size_t r = 0;
  return __builtin_add_overflow(a, b, &r) ? SIZE_MAX : r;
}

size_t RoundUp(size_t value, size_t step) {
  // Dividing first avoids the wrap that adding step - 1 could cause; step must not be 0. For 10
  // and 4 this is (2 + 1) * 4 = 12.
  return Mul((value / step) + (value % step != 0), step);
}

size_t Positive(GLint value) {
  // A negative value cast directly would become a huge size.
  return value > 0 ? static_cast<size_t>(value) : 0;
}

}  // namespace

int PixelFormatComponents(GLenum format) {
  switch (format) {
    case GL_COLOR_INDEX:
    case GL_STENCIL_INDEX:
    case GL_DEPTH_COMPONENT:
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
      return 1;
    case GL_LUMINANCE_ALPHA:
      return 2;
    case GL_RGB:
    case GL_BGR_EXT:
      return 3;
    case GL_RGBA:
    case GL_BGRA_EXT:
      return 4;
    default:
      return 0;
  }
}

void BeginPackedPixels(PackedPixels* state) {
  for (int i = 0; i < kSettings; ++i) {
    // Each value is read before it is overwritten; pack values fill the first half of saved,
    // unpack values the second.
    glGetIntegerv(kPackNames[i], &state->saved[i]);
    glGetIntegerv(kUnpackNames[i], &state->saved[kSettings + i]);
    glPixelStorei(kPackNames[i], kPacked[i]);
    glPixelStorei(kUnpackNames[i], kPacked[i]);
  }
}

// Takes the state that BeginPackedPixels filled; nested pairs each need their own, or the outer
// values are lost.
void EndPackedPixels(const PackedPixels* state) {
  for (int i = 0; i < kSettings; ++i) {
    glPixelStorei(kPackNames[i], state->saved[i]);
    glPixelStorei(kUnpackNames[i], state->saved[kSettings + i]);
  }
}

bool PixelTransferBytes(GLenum format, GLenum type, GLsizei width, GLsizei height, GLsizei depth, bool pack,
                        size_t* bytes) {
  int components = PixelFormatComponents(format);
  bool whole_pixel = false;
  bool bitmap = type == GL_BITMAP;
  size_t element = bitmap ? 1 : TypeBytes(type, &whole_pixel);
  // An unknown format or type leaves *bytes untouched, while an empty transfer below succeeds with
  // 0.
  if (!components || !element) return false;
  *bytes = 0;
  if (width <= 0 || height <= 0 || depth < 0) return true;
  GLint s[kSettings];
  for (int i = 0; i < kSettings; ++i) glGetIntegerv(pack ? kPackNames[i] : kUnpackNames[i], &s[i]);
  size_t alignment = s[kAlignment] > 0 ? static_cast<size_t>(s[kAlignment]) : 1;
  size_t w = Positive(width), h = Positive(height);
  // A set row length replaces the width as the stride, as when a small rectangle lies inside a
  // wider image.
  size_t row_pixels = s[kRowLength] > 0 ? Positive(s[kRowLength]) : w;
  size_t row = 0, reach = 0;
  if (bitmap) {
    // One bit a pixel; the skipped pixels are bits too.
    row = RoundUp(RoundUp(row_pixels, 8) / 8, alignment);
    // Skipping 3 pixels and taking 6 touches 9 bits, so 2 bytes.
    reach = RoundUp(Add(Positive(s[kSkipPixels]), w), 8) / 8;
  } else {
    size_t pixel = whole_pixel ? element : Mul(element, static_cast<size_t>(components));
    row = RoundUp(Mul(row_pixels, pixel), alignment);
    // The last row counts only up to its last pixel, without the padding that row includes.
    reach = Mul(Add(Positive(s[kSkipPixels]), w), pixel);
  }
  // Full strides before the last row. For 5x2 GL_RGB bytes at alignment 4 with no skips, row is
  // 16, reach 15 and rows 1, giving 31 bytes.
  size_t rows = Add(Positive(s[kSkipRows]), h - 1);
  // Depth 0 stands for a transfer without images, for which image height and skipped images are
  // ignored.
  if (depth > 0) {
    size_t image = Mul(s[kImageHeight] > 0 ? Positive(s[kImageHeight]) : h, row);
    reach = Add(reach, Mul(Add(Positive(s[kSkipImages]), Positive(depth) - 1), image));
  }
  *bytes = Add(Mul(rows, row), reach);
  return true;
}

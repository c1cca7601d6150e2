// gl calls of texture objects, texture images and texture parameters.
#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <lua.hpp>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glcalls.h"
#include "scripting/gl/gldisplaylists.h"
#include "scripting/gl/gldrawwork.h"
#include "scripting/gl/glpixels.h"
#include "scripting/gl/glscratch.h"
#include "scripting/gl/gltexturememory.h"

namespace {

// Unsigned-byte pixels from a table: rows make a 2D image, a flat table a 1D one. The image must
// hold every byte OpenGL reads for the format.
struct Image {
  // Taken as temporary storage: whoever calls ReadImage frees it once OpenGL has read the pixels.
  GlArray pixels;
  // In texels, not bytes.
  GLsizei width;
  GLsizei height;  // 0 for a 1D image
};

Image ReadImage(lua_State* L, int index, GLint components, GLenum format, const char* fn) {
  // Two counts are in play: components, which the script gave and which divides a row into texels,
  // and this one, the bytes OpenGL will read for each texel of the format.
  int format_components = PixelFormatComponents(format);
  if (!format_components) GlError(L, "incorrect enum argument", fn);
  // Guards the division below against zero.
  if (components <= 0) GlArgError(L, fn);
  Image image{GlRead2D(L, index, GlElement::kUbyte, GlStorage::kTemporary, fn), 0, 0};
  // A row of 12 bytes with 4 components is 3 texels wide; bytes left over after the division are
  // not counted.
  image.width = static_cast<GLsizei>(image.pixels.cols / components);
  image.height = image.pixels.nested ? static_cast<GLsizei>(image.pixels.rows) : 0;
  // Stops OpenGL from reading past the row. With 12 bytes, 3 components and a format of 4, the
  // width is 4 and 16 bytes would be needed, so the call raises. The cast keeps the product out of
  // int arithmetic.
  if (static_cast<size_t>(image.width) * format_components > image.pixels.cols) GlArgError(L, fn);
  return image;
}

// Width, height and depth of a texture level; zeros when the target or level has none.
void LevelSize(GLenum target, GLint level, GLint size[3]) {
  // A query OpenGL refuses writes nothing, so the zeros come from the callers, which must clear
  // size first.
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &size[0]);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &size[1]);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_DEPTH, &size[2]);
}

bool IsCubeFace(GLenum target) {
  // The six face enums are consecutive, from positive X to negative Z, which makes a range test
  // enough.
  return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

// Whether the texture bound to target generates its mipmaps when an image of it changes; a query OpenGL
// refuses (a target it refuses the call for too) leaves them counted.
bool GeneratesMipmaps(GLenum target) {
  GLint on = 1;
  // Texture parameters belong to the cube map as a whole, so a face is swapped for its cube map
  // before asking. The starting value of 1 survives a refused query.
  glGetTexParameteriv(IsCubeFace(target) ? GL_TEXTURE_CUBE_MAP : target, GL_GENERATE_MIPMAP, &on);
  return on != 0;
}

// Whether OpenGL keeps the bytes of the pixels as they are: unsigned bytes of the format an internal format
// (given as the format, its 8-bit size or its count of components) stores, and no pixel transfer operation.
// A query OpenGL refuses leaves it converting.
bool CopiedAsGiven(GLint internal, GLenum format, GLenum type) {
  // One pixel format with the three ways to name an internal format that stores it byte for byte.
  struct Kept {
    GLenum format;
    GLint internal[3];
  };
  // Red and red-green repeat their format in the last place, because the bare counts 1 and 2
  // already mean luminance and luminance with alpha.
  static const Kept kKept[] = {
      {GL_ALPHA, {GL_ALPHA, GL_ALPHA8, GL_ALPHA}},
      {GL_LUMINANCE, {GL_LUMINANCE, GL_LUMINANCE8, 1}},
      {GL_LUMINANCE_ALPHA, {GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8, 2}},
      {GL_RED, {GL_RED, GL_R8, GL_RED}},
      {GL_RG, {GL_RG, GL_RG8, GL_RG}},
      {GL_RGB, {GL_RGB, GL_RGB8, 3}},
      {GL_RGBA, {GL_RGBA, GL_RGBA8, 4}},
  };
  // The tests that need no OpenGL query come first, so most mismatches cost nothing more.
  if (type != GL_UNSIGNED_BYTE) return false;
  bool kept = false;
  // Both sides must match in one row: RGB pixels into internal format 3 are kept as given, RGBA
  // pixels into 3 are not, since their alpha has to be dropped.
  for (const Kept& k : kKept)
    if (k.format == format)
      for (GLint i : k.internal) kept = kept || i == internal;
  if (!kept) return false;
  GLboolean mapped = GL_TRUE;
  glGetBooleanv(GL_MAP_COLOR, &mapped);
  static const GLenum kScales[] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE};
  static const GLenum kBiases[] = {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS};
  bool plain = mapped == GL_FALSE;
  for (GLenum name : kScales) {
    // Starts at a value other than the neutral 1, as the bias below starts at other than 0 and the
    // colour map flag at true. A refused query thus leaves plain false.
    GLfloat scale = 0;
    glGetFloatv(name, &scale);
    plain = plain && scale == 1;
  }
  for (GLenum name : kBiases) {
    GLfloat bias = 1;
    glGetFloatv(name, &bias);
    plain = plain && bias == 0;
  }
  return plain;
}

// Prices a texture image call of width x height texels into the level: a whole new image of the internal
// format, or a part of the one there; format and type are those of the pixels given (none: the
// framebuffer's). A cube map generates the mipmaps of its six faces. A proxy does no work.
void DrawTexture(lua_State* L, GLenum target, GLint level, GLint internal, GLenum format, GLenum type,
                 double width, double height, bool whole, const char* fn) {
  // Written as a negated test so that NaN, like zero or a negative size, ends the pricing here.
  // OpenGL still gets the call and judges the size itself.
  if (GlIsProxyTarget(target) || !(width > 0 && height > 0)) return;
  // Sizes are doubles because the product can pass the range of int: 65536 x 65536 is 4294967296.
  double level_texels = width * height;
  // Changing part of a level can regenerate mipmaps from all of it, so the whole level is
  // measured. Replacing 16 x 16 texels of a 256 x 256 level gives 256 texels of pixels but 65536
  // level texels.
  if (!whole) {
    GLint size[3] = {0, 0, 0};
    LevelSize(target, level, size);
    // A height or depth of 0 counts as 1, but a width of 0 stays 0, so a level that does not exist
    // has no texels.
    level_texels = static_cast<double>(size[0]) * std::max(size[1], 1) * std::max(size[2], 1);
    // Callers that change part of a level pass 0 as the internal format; the level's own replaces
    // it, so that CopiedAsGiven compares with what is really stored.
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_INTERNAL_FORMAT, &internal);
  }
  // A 64 x 64 face has 4096 texels, so 24576 are counted.
  if (IsCubeFace(target)) level_texels *= 6;
  const int components = PixelFormatComponents(format);
  // Despite its name this is a price, not a count: bytes times the copy price when OpenGL keeps
  // them unchanged, otherwise texels times the higher-level texel price. Format 0 marks pixels
  // from the framebuffer, which take the second way.
  const double pixels = format != 0 && CopiedAsGiven(internal, format, type)
                            ? width * height * components * kCopiedTexelBytePrice
                            : width * height * kTexelPrice;
  GlDrawTexture(L, pixels, level_texels, GeneratesMipmaps(target), fn);
}

}  // namespace

int GlAreTexturesResident(lua_State* L) {
  if (!lua_istable(L, 1)) return GlArgError(L, "AreTexturesResident");
  size_t count = lua_objlen(L, 1);
  // Lua owns this memory, so an error later on does not leak it. It is made before the names are
  // read, so that Lua running out of memory here leaves no temporary array held. At least one byte
  // is asked for, even for an empty table.
  auto* flags = static_cast<GLboolean*>(lua_newuserdata(L, count ? count : 1));
  GlArray names = GlReadArray(L, 1, GlElement::kUint, GlStorage::kTemporary, "AreTexturesResident");
  // When all the textures are resident, glAreTexturesResident returns true and leaves the flags
  // unwritten, so they must already say true.
  for (size_t i = 0; i < count; ++i) flags[i] = GL_TRUE;
  glAreTexturesResident(static_cast<GLsizei>(count), static_cast<const GLuint*>(names.data), flags);
  // Freed before the result table is built, since building it can raise a Lua memory error.
  GlFreeArray(names, GlStorage::kTemporary);
  GlPushTable(L, flags, count, GlElement::kBoolean);
  return 1;
}

int GlBindTexture(lua_State* L) {
  GLenum target = GlEnum(L, 1, "BindTexture");
  GLuint name = GlUint(L, 2, "BindTexture");
  // Comes before the bind, so if it raises, the old binding still stands.
  GlNoteBindTexture(L, name);
  glBindTexture(target, name);
  return 0;
}

// CopyTexImage(level, internal format, x, y, width[, height[, border]]): 2D with a height.
int GlCopyTexImage(lua_State* L) {
  GLint level = GlInt(L, 1, "CopyTexImage");
  GLenum internal = GlEnum(L, 2, "CopyTexImage");
  GLint x = GlInt(L, 3, "CopyTexImage");
  GLint y = GlInt(L, 4, "CopyTexImage");
  GLsizei width = GlInt(L, 5, "CopyTexImage");
  // A missing or nil sixth argument selects the 1D form, which has no way to pass a border and
  // uses 0.
  if (lua_isnoneornil(L, 6)) {
    // The three zeros stand for internal format, format and type: the source is the framebuffer,
    // so the copy is priced by the texel. The height is 1 because 0 would skip the pricing.
    DrawTexture(L, GL_TEXTURE_1D, level, 0, 0, 0, width, 1, true, "CopyTexImage");
    // Pricing and charging come before the copy so that either can raise with the texture
    // untouched; settling follows it, for the same target and level.
    GlChargeTexImage(L, GL_TEXTURE_1D, level, width, 1, 0, "CopyTexImage");
    glCopyTexImage1D(GL_TEXTURE_1D, level, internal, x, y, width, 0);
    GlSettleTexImage(L, GL_TEXTURE_1D, level);
  } else {
    GLsizei height = GlInt(L, 6, "CopyTexImage");
    GLint border = lua_isnoneornil(L, 7) ? 0 : GlInt(L, 7, "CopyTexImage");
    DrawTexture(L, GL_TEXTURE_2D, level, 0, 0, 0, width, height, true, "CopyTexImage");
    GlChargeTexImage(L, GL_TEXTURE_2D, level, width, height, border, "CopyTexImage");
    glCopyTexImage2D(GL_TEXTURE_2D, level, internal, x, y, width, height, border);
    GlSettleTexImage(L, GL_TEXTURE_2D, level);
  }
  return 0;
}

// CopyTexSubImage(level, xoffset, x, y, width) in 1D, (level, xoffset, yoffset, x, y, width,
// height) in 2D.
int GlCopyTexSubImage(lua_State* L) {
  GLint v[7];
  // With six arguments the call is still 1D and the sixth is ignored.
  int n = lua_gettop(L) >= 7 ? 7 : 5;
  for (int i = 0; i < n; ++i) v[i] = GlInt(L, i + 1, "CopyTexSubImage");
  // The size sits in different places: width and height are v[5] and v[6] in 2D, the width is v[4]
  // in 1D. Passing false makes DrawTexture look up the level being changed.
  DrawTexture(L, n == 7 ? GL_TEXTURE_2D : GL_TEXTURE_1D, v[0], 0, 0, 0, v[n == 7 ? 5 : 4], n == 7 ? v[6] : 1,
              false, "CopyTexSubImage");
  if (n == 7) {
    glCopyTexSubImage2D(GL_TEXTURE_2D, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  } else {
    glCopyTexSubImage1D(GL_TEXTURE_1D, v[0], v[1], v[2], v[3], v[4]);
  }
  return 0;
}

int GlDeleteTextures(lua_State* L) {
  GlArray names = GlReadArray(L, 1, GlElement::kUint, GlStorage::kTemporary, "DeleteTextures");
  // The names are needed by this call and by the delete, so the array is freed only after both.
  GlForgetTextures(L, static_cast<const GLuint*>(names.data), names.count());
  glDeleteTextures(static_cast<GLsizei>(names.count()), static_cast<const GLuint*>(names.data));
  GlFreeArray(names, GlStorage::kTemporary);
  return 0;
}

int GlGenTextures(lua_State* L) {
  GLint count = GlNameCount(L, 1, "GenTextures");
  // Charged before any name exists, so a refusal leaves nothing to delete.
  GlChargeGenTextures(L, static_cast<size_t>(count));
  auto* names = static_cast<GLuint*>(lua_newuserdata(L, (count ? count : 1) * sizeof(GLuint)));
  glGenTextures(count, names);
  // Noted straight after they are made and before the result table is built: if building it raises
  // for lack of memory, the textures are already on record for clean-up.
  GlNoteGenTextures(L, names, static_cast<size_t>(count));
  GlPushTable(L, names, count, GlElement::kUint);
  return 1;
}

// GetTexImage(target, level, format): the level's pixels as floats.
int GlGetTexImage(lua_State* L) {
  GLenum target = GlRawEnum(L, 1, "GetTexImage");
  GLint level = GlInt(L, 2, "GetTexImage");
  GLenum format = GlRawEnum(L, 3, "GetTexImage");
  int components = PixelFormatComponents(format);
  if (!components) return GlError(L, "incorrect format argument", "GetTexImage");
  GLint size[3] = {0, 0, 0};
  LevelSize(target, level, size);
  size_t count = 1;
  // Dimensions of 0 or 1 leave the count alone. A 4 x 2 level read as RGBA has 8 texels, which the
  // next line turns into 32 floats.
  for (GLint s : size) count *= s > 1 ? s : 1;
  // A width of 0 means there is no such level, and the result has no values.
  count = size[0] > 0 ? count * components : 0;
  // Dividing takes the count back to texels, 32 / 4 = 8 in the example above; components is known
  // not to be 0 here.
  GlDrawRead(L, static_cast<double>(count / components), "GetTexImage");
  // The lambda captures locals by reference, so PushPackedFloats must run it before this function
  // returns.
  return PushPackedFloats(L, count, "GetTexImage",
                          [&](void* pixels) { glGetTexImage(target, level, format, GL_FLOAT, pixels); });
}

int GlGetTexImageRaw(lua_State* L) {
  GLenum target = GlRawEnum(L, 1, "GetTexImageRaw");
  GLint level = GlInt(L, 2, "GetTexImageRaw");
  GLenum format = GlRawEnum(L, 3, "GetTexImageRaw");
  GLenum type = GlRawEnum(L, 4, "GetTexImageRaw");
  GLint size[3] = {0, 0, 0};
  // The size comes from OpenGL and not from the script, so the buffer is matched against what
  // glGetTexImage will really write.
  LevelSize(target, level, size);
  // Every texture counts as an array of images: the image settings then count for 2D ones too.
  void* pixels = GlRawPixels(L, 5, format, type, size[0], size[1], size[2], true, "GetTexImageRaw");
  // Priced before the read and after the buffer is accepted. A missing level has width 0 and so
  // costs no texels.
  GlDrawRead(L, static_cast<double>(std::max(size[0], 0)) * std::max(size[1], 1) * std::max(size[2], 1),
             "GetTexImageRaw");
  glGetTexImage(target, level, format, type, pixels);
  return 0;
}

int GlIsTexture(lua_State* L) {
  // OpenGL calls a name a texture only once it has been bound, so one fresh from GenTextures gives
  // false.
  lua_pushboolean(L, glIsTexture(GlUint(L, 1, "IsTexture")));
  return 1;
}

int GlPrioritizeTextures(lua_State* L) {
  GlArray names = GlReadArray(L, 1, GlElement::kUint, GlStorage::kTemporary, "PrioritizeTextures");
  GlArray priorities = GlReadArray(L, 2, GlElement::kFloat, GlStorage::kTemporary, "PrioritizeTextures");
  // OpenGL reads as many priorities as names, so a shorter second table would be read past its
  // end. Neither array is freed on this path; it leans on held arrays being released before a Lua
  // error is raised.
  if (priorities.count() != names.count()) return GlArgError(L, "PrioritizeTextures");
  glPrioritizeTextures(static_cast<GLsizei>(names.count()), static_cast<const GLuint*>(names.data),
                       static_cast<const GLclampf*>(priorities.data));
  GlFreeArray(priorities, GlStorage::kTemporary);
  GlFreeArray(names, GlStorage::kTemporary);
  return 0;
}

int GlTexEnv(lua_State* L) {
  GLenum name = GlEnum(L, 1, "TexEnv");
  GlParam value = GlReadParam(L, 2, kGlParamTable | kGlParamNumber | kGlParamString, "TexEnv");
  if (value.kind == GlParam::kVector) {
    // The target is fixed, so scripts pass only the parameter name and its value.
    glTexEnvfv(GL_TEXTURE_ENV, name, value.floats);
  } else if (value.kind == GlParam::kNumber) {
    glTexEnvf(GL_TEXTURE_ENV, name, value.floats[0]);
  } else {
    glTexEnvi(GL_TEXTURE_ENV, name, value.integer);
  }
  return 0;
}

int GlTexGen(lua_State* L) {
  GLenum coord = GlEnum(L, 1, "TexGen");
  GLenum name = GlEnum(L, 2, "TexGen");
  // Numbers are not accepted: a table gives plane coefficients, passed on as doubles, and a string
  // gives a mode, passed on as an integer.
  GlParam value = GlReadParam(L, 3, kGlParamTable | kGlParamString, "TexGen");
  if (value.kind == GlParam::kVector) {
    glTexGendv(coord, name, value.doubles);
  } else {
    glTexGeni(coord, name, value.integer);
  }
  return 0;
}

// TexImage(level, components, format, pixels) or TexImage(level, {components =, format =, pixels...}).
int GlTexImage(lua_State* L) {
  GLint level = GlInt(L, 1, "TexImage");
  int pixels_index = 4;
  GLint components = 0;
  GLenum format = 0;
  if (lua_istable(L, 2)) {
    lua_getfield(L, 2, "components");
    lua_getfield(L, 2, "format");
    // The two fields lie on top of the stack, components below format, and both must be read
    // before the pop.
    components = static_cast<GLint>(GlRawEnum(L, -2, "TexImage"));
    format = GlRawEnum(L, -1, "TexImage");
    lua_pop(L, 2);
    // In this form the pixels are the array part of the same table that holds the named fields.
    pixels_index = 2;
  } else {
    components = static_cast<GLint>(GlRawEnum(L, 2, "TexImage"));
    format = GlRawEnum(L, 3, "TexImage");
  }
  Image image = ReadImage(L, pixels_index, components, format, "TexImage");
  // A flat table has height 0, which DrawTexture would take for no work, so it is given 1.
  DrawTexture(L, image.height ? GL_TEXTURE_2D : GL_TEXTURE_1D, level, components, format, GL_UNSIGNED_BYTE,
              image.width, image.height ? image.height : 1, true, "TexImage");
  GlChargeTexImage(L, image.height ? GL_TEXTURE_2D : GL_TEXTURE_1D, level, image.width, image.height, 0,
                   "TexImage");
  PackedPixels packed;
  // Begin and End enclose nothing but the upload, with no step between them that can raise a Lua
  // error and skip End. Row spacing matters here: under OpenGL's default unpack alignment of 4, a
  // row of three RGB texels, 9 bytes long, would be stepped over as 12.
  BeginPackedPixels(&packed);
  if (image.height) {
    glTexImage2D(GL_TEXTURE_2D, level, components, image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                 image.pixels.data);
  } else {
    glTexImage1D(GL_TEXTURE_1D, level, components, image.width, 0, format, GL_UNSIGNED_BYTE,
                 image.pixels.data);
  }
  EndPackedPixels(&packed);
  GlSettleTexImage(L, image.height ? GL_TEXTURE_2D : GL_TEXTURE_1D, level);
  GlFreeArray(image.pixels, GlStorage::kTemporary);
  return 0;
}

int GlTexImage1D(lua_State* L) {
  GLenum target = GlRawEnum(L, 1, "TexImage1D");
  GLint level = GlInt(L, 2, "TexImage1D");
  GLint internal = static_cast<GLint>(GlRawEnum(L, 3, "TexImage1D"));
  GLsizei width = GlInt(L, 4, "TexImage1D");
  GLint border = GlInt(L, 5, "TexImage1D");
  GLenum format = GlRawEnum(L, 6, "TexImage1D");
  GLenum type = GlRawEnum(L, 7, "TexImage1D");
  // Checks the buffer before anything is priced or charged, with the 1D image described as one
  // row.
  void* pixels = GlRawPixels(L, 8, format, type, width, 1, 0, false, "TexImage1D");
  DrawTexture(L, target, level, internal, format, type, width, 1, true, "TexImage1D");
  GlChargeTexImage(L, target, level, width, 1, border, "TexImage1D");
  // There is no BeginPackedPixels here, unlike in TexImage: the script's own pixel store settings
  // apply to its raw buffer.
  glTexImage1D(target, level, internal, width, border, format, type, pixels);
  GlSettleTexImage(L, target, level);
  return 0;
}

int GlTexImage2D(lua_State* L) {
  GLenum target = GlRawEnum(L, 1, "TexImage2D");
  GLint level = GlInt(L, 2, "TexImage2D");
  GLint internal = static_cast<GLint>(GlRawEnum(L, 3, "TexImage2D"));
  GLsizei width = GlInt(L, 4, "TexImage2D");
  GLsizei height = GlInt(L, 5, "TexImage2D");
  GLint border = GlInt(L, 6, "TexImage2D");
  GLenum format = GlRawEnum(L, 7, "TexImage2D");
  GLenum type = GlRawEnum(L, 8, "TexImage2D");
  void* pixels = GlRawPixels(L, 9, format, type, width, height, 0, false, "TexImage2D");
  // The target is the script's choice, so this may be a proxy, which costs nothing, or a cube map
  // face, whose level is counted six times.
  DrawTexture(L, target, level, internal, format, type, width, height, true, "TexImage2D");
  GlChargeTexImage(L, target, level, width, height, border, "TexImage2D");
  glTexImage2D(target, level, internal, width, height, border, format, type, pixels);
  GlSettleTexImage(L, target, level);
  return 0;
}

// TexSubImage(level, xoffset, format, pixels) in 1D, (level, xoffset, yoffset, format, rows) in 2D.
int GlTexSubImage(lua_State* L) {
  // The number of arguments decides the form, and with it the slots of the format and the pixels.
  bool two = lua_gettop(L) >= 5;
  GLint level = GlInt(L, 1, "TexSubImage");
  GLint xoffset = GlInt(L, 2, "TexSubImage");
  GLint yoffset = two ? GlInt(L, 3, "TexSubImage") : 0;
  GLenum format = GlRawEnum(L, two ? 4 : 3, "TexSubImage");
  // The format's own count serves as components, so the row check inside passes by construction.
  // An unknown format gives 0 and is refused there.
  Image image = ReadImage(L, two ? 5 : 4, PixelFormatComponents(format), format, "TexSubImage");
  // The table's shape must agree with the argument count: rows given without a yoffset, or a flat
  // table given with one, raise.
  if (two != (image.height != 0)) return GlArgError(L, "TexSubImage");
  // There is no GlChargeTexImage or GlSettleTexImage here, as the texels go into a level that
  // already has its storage.
  DrawTexture(L, two ? GL_TEXTURE_2D : GL_TEXTURE_1D, level, 0, format, GL_UNSIGNED_BYTE, image.width,
              two ? image.height : 1, false, "TexSubImage");
  PackedPixels packed;
  BeginPackedPixels(&packed);
  if (two) {
    glTexSubImage2D(GL_TEXTURE_2D, level, xoffset, yoffset, image.width, image.height, format,
                    GL_UNSIGNED_BYTE, image.pixels.data);
  } else {
    glTexSubImage1D(GL_TEXTURE_1D, level, xoffset, image.width, format, GL_UNSIGNED_BYTE, image.pixels.data);
  }
  EndPackedPixels(&packed);
  GlFreeArray(image.pixels, GlStorage::kTemporary);
  return 0;
}

int GlTexSubImage1D(lua_State* L) {
  GLenum target = GlRawEnum(L, 1, "TexSubImage1D");
  GLint level = GlInt(L, 2, "TexSubImage1D");
  GLint xoffset = GlInt(L, 3, "TexSubImage1D");
  GLsizei width = GlInt(L, 4, "TexSubImage1D");
  GLenum format = GlRawEnum(L, 5, "TexSubImage1D");
  GLenum type = GlRawEnum(L, 6, "TexSubImage1D");
  void* pixels = GlRawPixels(L, 7, format, type, width, 1, 0, false, "TexSubImage1D");
  // The 0 is a placeholder for the internal format, which DrawTexture asks OpenGL for since the
  // image is not whole.
  DrawTexture(L, target, level, 0, format, type, width, 1, false, "TexSubImage1D");
  glTexSubImage1D(target, level, xoffset, width, format, type, pixels);
  return 0;
}

int GlTexSubImage2D(lua_State* L) {
  GLenum target = GlRawEnum(L, 1, "TexSubImage2D");
  GLint level = GlInt(L, 2, "TexSubImage2D");
  GLint xoffset = GlInt(L, 3, "TexSubImage2D");
  GLint yoffset = GlInt(L, 4, "TexSubImage2D");
  GLsizei width = GlInt(L, 5, "TexSubImage2D");
  GLsizei height = GlInt(L, 6, "TexSubImage2D");
  GLenum format = GlRawEnum(L, 7, "TexSubImage2D");
  GLenum type = GlRawEnum(L, 8, "TexSubImage2D");
  // The buffer is checked against the size of the part being replaced, not of the whole level.
  void* pixels = GlRawPixels(L, 9, format, type, width, height, 0, false, "TexSubImage2D");
  DrawTexture(L, target, level, 0, format, type, width, height, false, "TexSubImage2D");
  glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels);
  return 0;
}

int GlTexParameter(lua_State* L) {
  GLenum target = GlEnum(L, 1, "TexParameter");
  GLenum name = GlEnum(L, 2, "TexParameter");
  GlParam value = GlReadParam(L, 3, kGlParamTable | kGlParamNumber | kGlParamString, "TexParameter");
  // llvmpipe's anisotropic filter reads every texel under a pixel: with a small level 0 drawn far smaller
  // a pixel takes milliseconds, past any price of its drawing.
  if (name == GL_TEXTURE_MAX_ANISOTROPY_EXT) {
    // A string's value is in integer; for a number or a table the first double is compared, before
    // any rounding to float.
    const double asked = value.kind == GlParam::kInteger ? value.integer : value.doubles[0];
    // The negated comparison also refuses NaN, which a plain test for greater would let through.
    if (!(asked <= kGlMaxAnisotropy)) {
      return luaL_error(L, "gl.TexParameter : a texture's anisotropy is at most %d, not %f",
                        static_cast<int>(kGlMaxAnisotropy), asked);
    }
  }
  if (value.kind == GlParam::kVector) {
    glTexParameterfv(target, name, value.floats);
  } else if (value.kind == GlParam::kNumber) {
    glTexParameterf(target, name, value.floats[0]);
  } else {
    glTexParameteri(target, name, value.integer);
  }
  return 0;
}

// The texture ledger of each state: the images and names its textures count, and the textures it made.
#include "scripting/gl/gltexturememory.h"

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "scripting/gl/glargs.h"
#include "scripting/gl/gldisplaylists.h"
#include "scripting/limits/timeandmemory.h"

namespace {

// What one state's textures count and which it made.
struct TextureLedger {
  // The texture leads the key, so all the levels and targets of one texture lie next to each other
  // and GlForgetTextures can erase them as one range. The target is part of it because each cube
  // face holds its own image.
  std::map<std::tuple<GLuint, GLenum, GLint>, size_t> images;  // (texture, target, level) -> bytes
  std::set<GLuint> textures;                                   // names the script made
};

// By memory account: the threads of one state share one.
std::map<void*, TextureLedger> texture_ledgers;

// The first use makes an empty ledger. References into a std::map stay valid when other entries
// are added, so callers may keep what they get from here.
TextureLedger& TextureLedgerOf(lua_State* L) {
  return texture_ledgers[ScriptMemoryAccount(L)];
}

// The six cube faces share one binding. A target not listed gives 0, which ImageCount and
// GlSettleTexImage take as a sign not to ask OpenGL.
GLenum Binding(GLenum target) {
  switch (target) {
    case GL_TEXTURE_1D:
      return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_2D:
      return GL_TEXTURE_BINDING_2D;
    case GL_TEXTURE_RECTANGLE:
      return GL_TEXTURE_BINDING_RECTANGLE;
    case GL_TEXTURE_1D_ARRAY:
      return GL_TEXTURE_BINDING_1D_ARRAY;
    case GL_TEXTURE_CUBE_MAP_POSITIVE_X:
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_X:
    case GL_TEXTURE_CUBE_MAP_POSITIVE_Y:
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_Y:
    case GL_TEXTURE_CUBE_MAP_POSITIVE_Z:
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_Z:
      return GL_TEXTURE_BINDING_CUBE_MAP;
    default:
      return 0;
  }
}

// Worked out in long long, so a large size plus its border cannot overflow: 64 with border 1 gives
// 66, and a negative sum gives 0.
size_t Side(GLint size, GLint border) {
  const long long side = static_cast<long long>(size) + 2LL * border;
  return side > 0 ? static_cast<size_t>(side) : 0;
}

// The charge comes before the insert, so a refused one leaves no name recorded that was never paid
// for.
void Own(lua_State* L, std::set<GLuint>& names, GLuint name, size_t bytes, const char* fn) {
  if (name == 0 || names.count(name)) return;
  GlCharge(L, bytes, fn);
  names.insert(name);
}

// The limit is tested by division, since w * h itself could wrap; h is tested first to avoid
// dividing by zero. An image too large counts just under SIZE_MAX, while 64 by 64 counts 4096 * 16
// = 65536 bytes.
size_t ImageBytes(size_t w, size_t h) {
  const size_t texels = h && w > SIZE_MAX / kGlTexelBytes / h ? SIZE_MAX / kGlTexelBytes : w * h;
  return texels * kGlTexelBytes;
}

// What the level of the texture bound to target counts.
size_t& ImageCount(lua_State* L, GLenum target, GLint level) {
  const GLenum binding = Binding(target);
  GLint name = 0;
  if (binding) glGetIntegerv(binding, &name);
  return TextureLedgerOf(L).images[std::make_tuple(static_cast<GLuint>(name), target, level)];
}

}  // namespace

bool GlIsProxyTarget(GLenum target) {
  return target == GL_PROXY_TEXTURE_1D || target == GL_PROXY_TEXTURE_2D ||
         target == GL_PROXY_TEXTURE_CUBE_MAP || target == GL_PROXY_TEXTURE_RECTANGLE ||
         target == GL_PROXY_TEXTURE_1D_ARRAY;
}

void GlChargeTexImage(lua_State* L, GLenum target, GLint level, GLint width, GLint height, GLint border,
                      const char* fn) {
  if (GlIsProxyTarget(target)) return;
  const size_t w = Side(width, border);
  const size_t h = target == GL_TEXTURE_1D ? 1 : Side(height, border);
  const size_t bytes = ImageBytes(w, h);
  size_t& counted = ImageCount(L, target, level);
  // Just the growth is charged: going from 64 by 64 to 128 by 64 adds 65536 bytes. A smaller image
  // changes nothing yet, because the call may still fail and leave the old one in place.
  if (bytes > counted) {
    GlCharge(L, bytes - counted, fn);
    counted = bytes;
  }
}

void GlSettleTexImage(lua_State* L, GLenum target, GLint level) {
  if (GlIsProxyTarget(target) || GlListRecorded()) return;
  // OpenGL records no error while one is pending, and takes these targets and levels when the call did.
  GLint w = 0;
  GLint h = 0;
  // Targets and levels outside these would make the query itself raise an error. They keep 0 by 0,
  // so whatever was charged for them is given back.
  if (Binding(target) && level >= 0 && level < 32) {
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &h);
  }
  // OpenGL's width and height already include the border, hence the 0 here.
  const size_t held = ImageBytes(Side(w, 0), Side(h, 0));
  size_t& counted = ImageCount(L, target, level);
  if (held < counted) {
    RefundScriptMemory(ScriptMemoryAccount(L), counted - held);
    counted = held;
  }
}

void GlNoteBindTexture(lua_State* L, GLuint name) {
  // A name from GenTextures is no texture until its first bind, but Own finds it in the set and
  // does not charge it twice. A texture that exists already and is not in the ledger stays out of
  // it, and so is not deleted with the state.
  if (name != 0 && !glIsTexture(name))
    Own(L, TextureLedgerOf(L).textures, name, kGlTextureNameBytes, "BindTexture");
}

void GlChargeGenTextures(lua_State* L, size_t count) {
  GlCharge(L, kGlTextureNameBytes * count, "GenTextures");
}

void GlNoteGenTextures(lua_State* L, const GLuint* names, size_t count) {
  TextureLedger& ledger = TextureLedgerOf(L);
  for (size_t i = 0; i < count; ++i) {
    // A name already in the set has been paid for, so the charge made for it by
    // GlChargeGenTextures goes back.
    if (!ledger.textures.insert(names[i]).second)
      RefundScriptMemory(ScriptMemoryAccount(L), kGlTextureNameBytes);
  }
}

void GlForgetTextures(lua_State* L, const GLuint* names, size_t count) {
  TextureLedger& ledger = TextureLedgerOf(L);
  void* account = ScriptMemoryAccount(L);
  for (size_t i = 0; i < count; ++i) {
    // The lowest target and level make this the first entry of the texture, if it has one.
    auto first = ledger.images.lower_bound(std::make_tuple(names[i], GLenum(0), GLint(INT32_MIN)));
    auto last = first;
    while (last != ledger.images.end() && std::get<0>(last->first) == names[i]) {
      RefundScriptMemory(account, last->second);
      ++last;
    }
    ledger.images.erase(first, last);
    // A name repeated in the list finds nothing the second time, so its bytes are returned once.
    if (ledger.textures.erase(names[i])) RefundScriptMemory(account, kGlTextureNameBytes);
  }
}

void GlDeleteScriptTextures(lua_State* L) {
  auto found = texture_ledgers.find(ScriptMemoryAccount(L));
  if (found == texture_ledgers.end()) return;
  const std::vector<GLuint> textures(found->second.textures.begin(), found->second.textures.end());
  if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  // Ledgers are keyed by the account's address; one left behind would be picked up by a later
  // account at the same address.
  texture_ledgers.erase(found);
}

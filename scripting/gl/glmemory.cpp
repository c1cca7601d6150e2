/*
 * Counts against a script's memory limit what its gl calls make OpenGL hold, in a ledger for each
 * memory account. Charges come before the OpenGL call, so one that is refused does not reach
 * OpenGL, and the note or settle step after the call corrects the count to what OpenGL did.
 * GlCountedCall wraps the calls and adds the cost of those recorded into a list. Deleting objects
 * refunds their counts, and closing the state deletes the textures and lists still in its ledger.
 */
#include "scripting/gl/glmemory.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glarrays.h"
#include "scripting/gl/gllistwork.h"
#include "scripting/limits/timeandmemory.h"

namespace {

// What one state's gl calls made.
struct Ledger {
  std::map<std::tuple<GLuint, GLenum, GLint>, size_t> images;  // (texture, target, level) -> bytes
  std::set<GLuint> textures;                                   // names the script made
  std::map<GLuint, size_t> lists;                              // bytes each compiled list counted
  std::set<GLuint> own_lists;                                  // lists the script made
  std::vector<std::pair<GLuint, GLsizei>> generated;           // GenLists ranges
};

// By memory account: the threads of one state share one.
std::map<void*, Ledger> ledgers;

Ledger& LedgerOf(lua_State* L) {
  return ledgers[ScriptMemoryAccount(L)];
}

// The six faces of a cube map share one binding, while the ledger still counts each face by its
// own target. 0 means a target with no binding to query.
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

bool IsProxy(GLenum target) {
  return target == GL_PROXY_TEXTURE_1D || target == GL_PROXY_TEXTURE_2D ||
         target == GL_PROXY_TEXTURE_CUBE_MAP || target == GL_PROXY_TEXTURE_RECTANGLE ||
         target == GL_PROXY_TEXTURE_1D_ARRAY;
}

size_t Side(GLint size, GLint border) {
  // Computed in long long, so a large size plus border cannot overflow. 64 with border 1 gives 66,
  // and a negative sum gives 0.
  const long long side = static_cast<long long>(size) + 2LL * border;
  return side > 0 ? static_cast<size_t>(side) : 0;
}

// The bytes of the tables (8 for each number, a row as its length), buffers and strings of a call.
size_t ArgumentBytes(lua_State* L) {
  size_t bytes = 0;
  for (int i = 1; i <= lua_gettop(L); ++i) {
    if (lua_istable(L, i)) {
      const size_t n = lua_objlen(L, i);
      for (size_t j = 1; j <= n; ++j) {
        // Raw access runs no metamethods. Two rows of three numbers count 2 x 8 x 3 = 48 bytes;
        // tables inside a row are not opened.
        lua_rawgeti(L, i, static_cast<int>(j));
        bytes += lua_istable(L, -1) ? 8 * lua_objlen(L, -1) : 8;
        lua_pop(L, 1);
      }
    } else if (lua_type(L, i) == LUA_TSTRING || lua_type(L, i) == LUA_TUSERDATA) {
      bytes += lua_objlen(L, i);
    }
  }
  return bytes;
}

// The charge comes before the insert, so a refused name does not become the script's and is not
// refunded or deleted later.
void Own(lua_State* L, std::set<GLuint>& names, GLuint name, size_t bytes, const char* fn) {
  if (name == 0 || names.count(name)) return;
  GlCharge(L, bytes, fn);
  names.insert(name);
}

size_t ImageBytes(size_t w, size_t h) {
  // The test divides because w * h * 16 could wrap to a small count; a size too large is clamped
  // instead. 256 x 256 texels count 1,048,576 bytes.
  const size_t texels = h && w > SIZE_MAX / kGlTexelBytes / h ? SIZE_MAX / kGlTexelBytes : w * h;
  return texels * kGlTexelBytes;
}

// What the level of the texture bound to target counts.
size_t& ImageCount(lua_State* L, GLenum target, GLint level) {
  const GLenum binding = Binding(target);
  GLint name = 0;
  if (binding) glGetIntegerv(binding, &name);
  return LedgerOf(L).images[std::make_tuple(static_cast<GLuint>(name), target, level)];
}

}  // namespace

void GlCharge(lua_State* L, size_t bytes, const char* fn) {
  if (!ChargeScriptMemory(L, bytes)) GlError(L, "memory limit exceeded in call", fn);
}

void GlChargeTexImage(lua_State* L, GLenum target, GLint level, GLint width, GLint height, GLint border,
                      const char* fn) {
  if (IsProxy(target)) return;
  const size_t w = Side(width, border);
  const size_t h = target == GL_TEXTURE_1D ? 1 : Side(height, border);
  const size_t bytes = ImageBytes(w, h);
  size_t& counted = ImageCount(L, target, level);
  // Only the growth is charged: a level that counts 8 x 8 (1024 bytes) and is given 16 x 16 (4096)
  // charges 3072. counted changes after the charge, since a refused one leaves by an error.
  if (bytes > counted) {
    GlCharge(L, bytes - counted, fn);
    counted = bytes;
  }
}

void GlSettleTexImage(lua_State* L, GLenum target, GLint level) {
  // In a recorded list the image may not be made until the replay, so a query now would give the
  // old size.
  if (IsProxy(target) || GlListRecorded()) return;
  // OpenGL records no error while one is pending, and takes these targets and levels when the call did.
  GLint w = 0;
  GLint h = 0;
  if (Binding(target) && level >= 0 && level < 32) {
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &h);
  }
  // The size OpenGL reports already includes the border, hence 0 here. If OpenGL refused the call,
  // the old size comes back and the growth charged before it is refunded.
  const size_t held = ImageBytes(Side(w, 0), Side(h, 0));
  size_t& counted = ImageCount(L, target, level);
  if (held < counted) {
    RefundScriptMemory(ScriptMemoryAccount(L), counted - held);
    counted = held;
  }
}

void GlNoteBindTexture(lua_State* L, GLuint name) {
  // glIsTexture is also false for a generated name not bound yet; Own finds that one in the ledger
  // and does not charge it twice.
  if (name != 0 && !glIsTexture(name)) Own(L, LedgerOf(L).textures, name, kGlTextureNameBytes, "BindTexture");
}

void GlChargeGenTextures(lua_State* L, size_t count) {
  GlCharge(L, kGlTextureNameBytes * count, "GenTextures");
}

void GlNoteGenTextures(lua_State* L, const GLuint* names, size_t count) {
  Ledger& ledger = LedgerOf(L);
  for (size_t i = 0; i < count; ++i) {
    if (!ledger.textures.insert(names[i]).second)
      RefundScriptMemory(ScriptMemoryAccount(L), kGlTextureNameBytes);
  }
}

void GlForgetTextures(lua_State* L, const GLuint* names, size_t count) {
  Ledger& ledger = LedgerOf(L);
  void* account = ScriptMemoryAccount(L);
  for (size_t i = 0; i < count; ++i) {
    // The smallest possible key of this texture. Keys sort by texture first, so its images follow
    // one another from here.
    auto first = ledger.images.lower_bound(std::make_tuple(names[i], GLenum(0), GLint(INT32_MIN)));
    auto last = first;
    while (last != ledger.images.end() && std::get<0>(last->first) == names[i]) {
      RefundScriptMemory(account, last->second);
      ++last;
    }
    ledger.images.erase(first, last);
    if (ledger.textures.erase(names[i])) RefundScriptMemory(account, kGlTextureNameBytes);
  }
}

bool GlChargeNewList(lua_State* L, GLuint list) {
  // glIsList is true for names from GenLists, which were charged with their range.
  if (list == 0 || glIsList(list) || LedgerOf(L).own_lists.count(list)) return false;
  GlCharge(L, kGlListNameBytes, "NewList");
  return true;
}

void GlNoteNewList(lua_State* L, GLuint list, bool charged, bool started) {
  Ledger& ledger = LedgerOf(L);
  void* account = ScriptMemoryAccount(L);
  if (!started) {
    if (charged) RefundScriptMemory(account, kGlListNameBytes);
    return;
  }
  if (charged) ledger.own_lists.insert(list);
  // A list compiled again replaces its old contents, so the old bytes go back before GlCountedCall
  // adds the new ones. A new list starts from 0.
  size_t& counted = ledger.lists[list];
  RefundScriptMemory(account, counted);
  counted = 0;
}

void GlChargeGenLists(lua_State* L, GLsizei range) {
  if (range > 0) GlCharge(L, kGlListNameBytes * static_cast<size_t>(range), "GenLists");
}

void GlNoteGenLists(lua_State* L, GLuint first, GLsizei range) {
  if (range <= 0) return;
  if (first == 0) {
    RefundScriptMemory(ScriptMemoryAccount(L), kGlListNameBytes * static_cast<size_t>(range));
    return;
  }
  LedgerOf(L).generated.emplace_back(first, range);
}

void GlForgetLists(lua_State* L, GLuint first, GLsizei range) {
  Ledger& ledger = LedgerOf(L);
  void* account = ScriptMemoryAccount(L);
  const GLuint end = range > 0 ? first + static_cast<GLuint>(range) : first;
  for (auto it = ledger.lists.lower_bound(first); it != ledger.lists.end() && it->first < end;) {
    RefundScriptMemory(account, it->second);
    it = ledger.lists.erase(it);
  }
  for (auto it = ledger.own_lists.lower_bound(first); it != ledger.own_lists.end() && *it < end;) {
    RefundScriptMemory(account, kGlListNameBytes);
    it = ledger.own_lists.erase(it);
  }
  // What is left of each generated range outside [first, end).
  std::vector<std::pair<GLuint, GLsizei>> kept;
  for (const auto& generated : ledger.generated) {
    const GLuint from = generated.first;
    const GLuint to = from + static_cast<GLuint>(generated.second);
    // Deleting 12 and 13 from a range of 10 to 14 cuts [12, 14): 2 x 160 = 320 bytes go back, and
    // (10, 2) and (14, 1) are kept.
    const GLuint cut_from = std::max(from, first);
    const GLuint cut_to = std::min(to, end);
    if (cut_from >= cut_to) {
      kept.push_back(generated);
      continue;
    }
    RefundScriptMemory(account, kGlListNameBytes * (cut_to - cut_from));
    if (from < cut_from) kept.emplace_back(from, static_cast<GLsizei>(cut_from - from));
    if (cut_to < to) kept.emplace_back(cut_to, static_cast<GLsizei>(to - cut_to));
  }
  ledger.generated = std::move(kept);
}

int GlCountedCall(lua_State* L) {
  const lua_CFunction call = lua_tocfunction(L, lua_upvalueindex(1));
  bool failed = false;
  try {
    if (const GLuint list = GlListRecorded()) {
      GlListAddWork(1);
      const size_t bytes = kGlListCallBytes + ArgumentBytes(L);
      // A call with one table of three numbers counts 64 + 24 = 88 bytes. A refused charge leaves
      // before the list's count grows and before the call runs.
      GlCharge(L, bytes, lua_tostring(L, lua_upvalueindex(2)));
      LedgerOf(L).lists[list] += bytes;
    }
    return call(L);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  // Raised outside the handler: a Lua error may leave by longjmp, which must not skip the release
  // of the caught exception.
  return failed ? GlError(L, "out of memory in call", lua_tostring(L, lua_upvalueindex(2))) : 0;
}

namespace {

// A Begin the script left open is the program's own End to close.
void EndOpenCalls() {
  GlNoteEnd();
  GlEndOpenList();
}

void FreeScriptGlObjects(lua_State* L) {
  void* account = ScriptMemoryAccount(L);
  GlUncountKeptArrays(account);
  // A list still open comes into being when it ends, so ending it after the deletes would leave it
  // behind.
  GlEndOpenList();
  auto found = ledgers.find(account);
  if (found == ledgers.end()) return;
  Ledger& ledger = found->second;
  const std::vector<GLuint> textures(ledger.textures.begin(), ledger.textures.end());
  if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  std::vector<std::pair<GLuint, GLsizei>> lists = ledger.generated;
  for (GLuint list : ledger.own_lists) lists.emplace_back(list, 1);
  for (const auto& range : lists) {
    glDeleteLists(range.first, range.second);
    GlListsDeleted(range.first, range.second);
  }
  ledgers.erase(found);
}

}  // namespace

void RegisterGlCleanup() {
  RegisterScriptCleanup({EndOpenCalls, FreeScriptGlObjects});
}

// Display-list bookkeeping of the gl table.
// The recording, the replay work by list name and each state's ledger of the lists it counts and made.
#include "scripting/gl/gldisplaylists.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scripting/gl/glargs.h"
#include "scripting/limits/timeandmemory.h"

namespace {

struct ListWork {
  GlListCounts own;
  std::vector<GLuint> calls;
};

struct Recording {
  bool active = false;
  GLuint list = 0;
  GLenum mode = GL_COMPILE;
  ListWork work;
};

std::unordered_map<GLuint, ListWork> list_work;
Recording current_recording;

std::unordered_map<GLuint, ListWork>& Lists() {
  return list_work;
}

Recording& Current() {
  return current_recording;
}

// The larger size; one that is not a number stands for any size.
double Larger(double a, double b) {
  return b <= a ? a : b;
}

void Add(const GlListCounts& own, GlListCounts* counts) {
  // Each list visited counts, so that the walk itself ends soon after the limit.
  counts->units += own.units > 0 ? own.units : 1;
  counts->points += own.points;
  counts->primitives += own.primitives;
  counts->targets += own.targets;
  counts->viewport_width = std::max(counts->viewport_width, own.viewport_width);
  counts->viewport_height = std::max(counts->viewport_height, own.viewport_height);
  counts->size = Larger(counts->size, own.size);
  counts->pops = counts->pops || own.pops;
  counts->program = counts->program || own.program;
}

void AddReplay(GLuint list, int depth, GlListCounts* counts) {
  auto found = Lists().find(list);
  if (found == Lists().end()) {
    counts->units += 1;
    return;
  }
  Add(found->second.own, counts);
  if (depth >= kMaxNesting) return;
  for (GLuint callee : found->second.calls) {
    if (counts->units > kMaxFrameDrawWork) return;
    AddReplay(callee, depth + 1, counts);
  }
}

// What one state's lists count and which it made.
struct ListLedger {
  std::map<GLuint, size_t> lists;                     // bytes each compiled list counted
  std::set<GLuint> own_lists;                         // lists the script made
  std::vector<std::pair<GLuint, GLsizei>> generated;  // GenLists ranges
};

// By memory account: the threads of one state share one.
std::map<void*, ListLedger> list_ledgers;

ListLedger& ListLedgerOf(lua_State* L) {
  return list_ledgers[ScriptMemoryAccount(L)];
}

// The bytes of the tables (8 for each number, a row as its length), buffers and strings of a call.
size_t ArgumentBytes(lua_State* L) {
  size_t bytes = 0;
  for (int i = 1; i <= lua_gettop(L); ++i) {
    if (lua_istable(L, i)) {
      const size_t n = lua_objlen(L, i);
      for (size_t j = 1; j <= n; ++j) {
        lua_rawgeti(L, i, static_cast<int>(j));
        bytes += lua_istable(L, -1) ? kGlListNumberBytes * lua_objlen(L, -1) : kGlListNumberBytes;
        lua_pop(L, 1);
      }
    } else if (lua_type(L, i) == LUA_TSTRING || lua_type(L, i) == LUA_TUSERDATA) {
      bytes += lua_objlen(L, i);
    }
  }
  return bytes;
}

}  // namespace

void GlListStarted(GLuint list, GLenum mode) {
  Recording& r = Current();
  r.active = true;
  r.list = list;
  r.mode = mode;
  r.work = ListWork();
}

void GlListEnded() {
  Recording& r = Current();
  if (!r.active) return;
  r.active = false;
  Lists()[r.list] = std::move(r.work);
  r.work = ListWork();
}

GLuint GlListRecorded() {
  return Current().active ? Current().list : 0;
}

bool GlListExecuting() {
  return !Current().active || Current().mode == GL_COMPILE_AND_EXECUTE;
}

void GlListAddWork(int64_t units) {
  if (Current().active) Current().work.own.units += units;
}

void GlListAddDraw(int64_t points, int64_t primitives, int64_t targets) {
  if (!Current().active) return;
  GlListCounts& own = Current().work.own;
  own.points += points;
  own.primitives += primitives;
  own.targets += targets;
}

void GlListAddPixels(int64_t width, int64_t height) {
  if (width > 0 && height > 0) GlListAddWork(width * height / kPixelsPerUnit);
}

void GlListNoteViewport(double width, double height) {
  if (!Current().active) return;
  GlListCounts& own = Current().work.own;
  own.viewport_width = std::max(own.viewport_width, width);
  own.viewport_height = std::max(own.viewport_height, height);
}

void GlListNoteSize(double size) {
  if (Current().active) Current().work.own.size = Larger(Current().work.own.size, size);
}

void GlListNotePop() {
  if (Current().active) Current().work.own.pops = true;
}

void GlListNoteProgram() {
  if (Current().active) Current().work.own.program = true;
}

void GlListAddCall(GLuint list) {
  if (!Current().active) return;
  // No exception may reach Lua: a call that cannot be kept prices the list past the limit.
  try {
    Current().work.calls.push_back(list);
  } catch (const std::bad_alloc&) {
    Current().work.own.units = kMaxFrameDrawWork + 1;
  }
}

void GlListCount(GLuint list, GlListCounts* counts) {
  AddReplay(list, 1, counts);
}

void GlListsDeleted(GLuint first, GLsizei range) {
  for (GLsizei i = 0; i < range; ++i) Lists().erase(first + static_cast<GLuint>(i));
}

void GlEndOpenList() {
  if (!Current().active) return;
  glEndList();
  GlListEnded();
}

void GlListChargeCall(lua_State* L, const char* fn) {
  if (!Current().active) return;
  GlListAddWork(1);
  const size_t bytes = kGlListCallBytes + ArgumentBytes(L);
  GlCharge(L, bytes, fn);
  ListLedgerOf(L).lists[Current().list] += bytes;
}

bool GlChargeNewList(lua_State* L, GLuint list) {
  if (list == 0 || glIsList(list) || ListLedgerOf(L).own_lists.count(list)) return false;
  GlCharge(L, kGlListNameBytes, "NewList");
  return true;
}

void GlNoteNewList(lua_State* L, GLuint list, bool charged, bool started) {
  ListLedger& ledger = ListLedgerOf(L);
  void* account = ScriptMemoryAccount(L);
  if (!started) {
    if (charged) RefundScriptMemory(account, kGlListNameBytes);
    return;
  }
  if (charged) ledger.own_lists.insert(list);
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
  ListLedgerOf(L).generated.emplace_back(first, range);
}

void GlForgetLists(lua_State* L, GLuint first, GLsizei range) {
  ListLedger& ledger = ListLedgerOf(L);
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

void GlDeleteScriptLists(lua_State* L) {
  auto found = list_ledgers.find(ScriptMemoryAccount(L));
  if (found == list_ledgers.end()) return;
  std::vector<std::pair<GLuint, GLsizei>> lists = found->second.generated;
  for (GLuint list : found->second.own_lists) lists.emplace_back(list, 1);
  for (const auto& range : lists) {
    glDeleteLists(range.first, range.second);
    GlListsDeleted(range.first, range.second);
  }
  list_ledgers.erase(found);
}

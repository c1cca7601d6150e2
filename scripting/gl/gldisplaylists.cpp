// Display-list bookkeeping of the gl table.
// The recording, the replay work by list name and each state's ledger of the lists it counts and made.
#include "scripting/gl/gldisplaylists.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scripting/gl/glargs.h"
#include "scripting/limits/timeandmemory.h"

namespace {

// The one list being recorded, whichever state records it. Its content grows here and reaches
// list_contents when the recording ends, so until then a lookup by the same name still finds what
// the list held before.
struct Recording {
  bool active = false;
  GLuint list = 0;
  GLenum mode = GL_COMPILE;
  GlListContent content;
};

std::unordered_map<GLuint, GlListContent> list_contents;
Recording current_recording;

std::unordered_map<GLuint, GlListContent>& Lists() {
  return list_contents;
}

Recording& Current() {
  return current_recording;
}

// Room for more of a vector without a copy each time.
template <typename T>
void MakeRoom(std::vector<T>* v, size_t more) {
  // At least doubling keeps repeated small additions from copying the vector each time: full at 8
  // with 3 more reserves max(11, 16) = 16. A large addition gets exactly what it needs: 90 of 100
  // used with 200 more reserves 290.
  if (v->capacity() - v->size() < more) v->reserve(std::max(v->size() + more, 2 * v->capacity()));
}

// The run of vertices of n numbers the list ends with, null when it ends otherwise.
GlListOp* OpenRun(int n) {
  GlListContent& c = Current().content;
  if (c.ops.empty()) return nullptr;
  GlListOp& last = c.ops.back();
  // The run must also end where the numbers end, since a joining vertex is appended there. A run
  // at 10 with 5 vertices of 3 joins when the size is 10 + kGlRunBoundNumbers + 15.
  const bool joins = last.kind == GlListOpKind::kVertices && last.components == n &&
                     last.at + kGlRunBoundNumbers + size_t{last.count} * n == c.numbers.size();
  return joins ? &last : nullptr;
}

// Grows a run's bound (the first numbers of the run) by a vertex; one that is not a number is not placed.
void Bound(double* bound, const double* v, int n) {
  // The order of the arguments matters: std::max returns its first argument when the second is
  // NaN, so an unplaced vertex leaves the bound as it was. Swapped, one NaN would replace the
  // bound.
  for (int i = 0; i < n; ++i) bound[i] = std::max(bound[i], std::fabs(v[i]));
}

// What one state's lists count and which it made.
struct ListLedger {
  std::map<GLuint, size_t> lists;                     // bytes each compiled list counted
  std::set<GLuint> own_lists;                         // lists the script made
  std::vector<std::pair<GLuint, GLsizei>> generated;  // GenLists ranges
};

// By memory account: the threads of one state share one.
std::map<void*, ListLedger> list_ledgers;

// Makes an empty ledger on the first use by a state.
ListLedger& ListLedgerOf(lua_State* L) {
  return list_ledgers[ScriptMemoryAccount(L)];
}

// The bytes of the tables (8 for each number, a row as its length), buffers and strings of a call.
size_t ArgumentBytes(lua_State* L) {
  size_t bytes = 0;
  for (int i = 1; i <= lua_gettop(L); ++i) {
    // One level deep: {{1, 2, 3}, {4, 5, 6}, 7} counts 24 + 24 + 8 = 56 bytes. The raw reads run
    // no metamethods of the script's tables.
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

// Drops whatever the recording held but leaves the stored content of the list alone, as OpenGL
// keeps the old definition until glEndList.
void GlListStarted(GLuint list, GLenum mode) {
  Recording& r = Current();
  r.active = true;
  r.list = list;
  r.mode = mode;
  r.content = GlListContent();
}

void GlListEnded() {
  Recording& r = Current();
  if (!r.active) return;
  r.active = false;
  Lists()[r.list] = std::move(r.content);
  // A moved-from content is valid but unspecified, so it is reset before anything can look at it.
  r.content = GlListContent();
}

GLuint GlListRecorded() {
  return Current().active ? Current().list : 0;
}

bool GlListExecuting() {
  return !Current().active || Current().mode == GL_COMPILE_AND_EXECUTE;
}

void GlListAddWork(int64_t units) {
  if (Current().active) Current().content.units += units;
}

void GlListAddTarget() {
  if (Current().active) ++Current().content.targets;
}

void GlListAddPixels(double pixels) {
  // Far past any frame's bound, and still far from overflowing the list's sum.
  constexpr double kMostUnits = static_cast<double>(int64_t{1} << 50);
  // The comparison is false for NaN too, which must not reach the integer cast. The cast drops
  // fractions: 2.5 units add 2.
  if (pixels > 0) GlListAddWork(static_cast<int64_t>(std::min(pixels / kPixelsPerUnit, kMostUnits)));
}

// The charge comes first because it may raise, leaving nothing noted or reserved. The bytes then
// go under the recorded list, where forgetting or recompiling that list finds them to give back.
bool GlListKeep(lua_State* L, size_t numbers, const char* fn) {
  if (!Current().active) return false;
  const size_t bytes = numbers * kGlListNumberBytes;
  GlCharge(L, bytes, fn);
  ListLedgerOf(L).lists[Current().list] += bytes;
  GlListContent& c = Current().content;
  MakeRoom(&c.ops, 1);
  MakeRoom(&c.numbers, numbers);
  return true;
}

void GlListAdd(const GlListOp& op, const double* numbers, size_t count) {
  if (!Current().active) return;
  GlListContent& c = Current().content;
  c.ops.push_back(op);
  // Overwrites any offset the caller set: the numbers of an op start where the content ends now,
  // so this must precede the insert.
  c.ops.back().at = static_cast<uint32_t>(c.numbers.size());
  c.numbers.insert(c.numbers.end(), numbers, numbers + count);
}

void GlListAddCall(lua_State* L, GlListOpKind kind, GLenum value, const double* numbers, size_t count,
                   const char* fn) {
  if (!GlListKeep(L, count, fn)) return;
  GlListOp op{kind};
  op.value = value;
  GlListAdd(op, numbers, count);
}

// Must agree with what GlListAddVertex is about to append, so no op may be added between the two.
// A vertex of 3 numbers keeps 3 in an open run, and 3 + kGlRunBoundNumbers when it has to start
// one.
size_t GlListVertexNumbers(const double* v, int n) {
  if (!v) n = 2;
  return OpenRun(n) ? n : n + kGlRunBoundNumbers;
}

void GlListAddVertex(const double* v, int n) {
  if (!Current().active) return;
  // Not placed: a vertex of two numbers that are not numbers.
  const double unplaced[2] = {NAN, NAN};
  if (!v) {
    v = unplaced;
    n = 2;
  }
  GlListContent& c = Current().content;
  GlListOp* run = OpenRun(n);
  if (!run) {
    GlListOp op{GlListOpKind::kVertices};
    op.components = static_cast<uint8_t>(n);
    // OpenGL takes w as 1 for a vertex of fewer than four numbers, so the bound starts with that;
    // with four, w is measured from the vertices like the rest.
    const double bound[kGlRunBoundNumbers] = {0, 0, 0, n > 3 ? 0.0 : 1.0};
    GlListAdd(op, bound, kGlRunBoundNumbers);
    // Taken after the add, as pushing an op may move the vector and the new run is now its last.
    run = &c.ops.back();
  }
  Bound(&c.numbers[run->at], v, n);
  c.numbers.insert(c.numbers.end(), v, v + n);
  ++run->count;
}

size_t GlListDrawNumbers(const double* data, int components, size_t count) {
  return data ? kGlRunBoundNumbers + count * components : 0;
}

void GlListAddDraw(GLenum mode, const double* data, int components, GLint first, const GLuint* indices,
                   size_t count) {
  if (!Current().active) return;
  GlListContent& c = Current().content;
  GlListOp op{GlListOpKind::kDraw};
  op.value = mode;
  op.count = static_cast<uint32_t>(count);
  // An op with no numbers and its components unset stands for a draw whose places are not known;
  // its count is still kept.
  if (!data) return GlListAdd(op, nullptr, 0);
  op.components = static_cast<uint8_t>(components);
  const double bound[kGlRunBoundNumbers] = {0, 0, 0, components > 3 ? 0.0 : 1.0};
  GlListAdd(op, bound, kGlRunBoundNumbers);
  const size_t at = c.ops.back().at;
  for (size_t i = 0; i < count; ++i) {
    // With indices, first is ignored. Without them, first 2 and 3 components put vertex i = 1 at
    // number (2 + 1) * 3 = 9. The caller must have checked that the array reaches that far.
    const double* v = data + (indices ? indices[i] : static_cast<size_t>(first) + i) * components;
    Bound(&c.numbers[at], v, components);
    c.numbers.insert(c.numbers.end(), v, v + components);
  }
}

// The pointer goes stale when the list is deleted, and what it points at changes when the list is
// recorded again.
const GlListContent* GlListContentOf(GLuint list) {
  auto found = Lists().find(list);
  return found == Lists().end() ? nullptr : &found->second;
}

void GlListsDeleted(GLuint first, GLsizei range) {
  for (GLsizei i = 0; i < range; ++i) Lists().erase(first + static_cast<GLuint>(i));
}

void GlEndOpenList() {
  // glEndList with no list open is an OpenGL error, so this does nothing then.
  if (!Current().active) return;
  glEndList();
  GlListEnded();
}

void GlListChargeCall(lua_State* L, const char* fn) {
  if (!Current().active) return;
  GlListAddWork(1);
  // Measures the whole Lua stack, so it has to run while the stack holds just the arguments of the
  // call.
  const size_t bytes = kGlListCallBytes + ArgumentBytes(L);
  GlCharge(L, bytes, fn);
  ListLedgerOf(L).lists[Current().list] += bytes;
}

bool GlChargeNewList(lua_State* L, GLuint list) {
  // A name from GenLists already is a list to glIsList, and its range was counted when made, so it
  // is not counted twice. The same goes for a name in own_lists.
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
  // A name not charged here stays out of own_lists: it is either in a generated range already or a
  // list this state did not make and must not delete at its close.
  if (charged) ledger.own_lists.insert(list);
  // Has to run before the new recording's calls are charged, as they add to this same entry. A
  // list that counted 640 bytes gets 640 back and starts again from 0; a new one gives back 0.
  size_t& counted = ledger.lists[list];
  RefundScriptMemory(account, counted);
  counted = 0;
}

void GlChargeGenLists(lua_State* L, GLsizei range) {
  // A negative range would turn into a huge size in the cast.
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
  // A range of zero or less makes end equal first, so the loops below find nothing to give back
  // and the generated ranges stay whole.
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
    // Forgetting 3 names from 12 in a generated range of 10 names from 10 cuts [12, 15): 3 * 160 =
    // 480 bytes are given back, and (10, 2) and (15, 5) are kept.
    RefundScriptMemory(account, kGlListNameBytes * (cut_to - cut_from));
    if (from < cut_from) kept.emplace_back(from, static_cast<GLsizei>(cut_from - from));
    if (cut_to < to) kept.emplace_back(cut_to, static_cast<GLsizei>(to - cut_to));
  }
  ledger.generated = std::move(kept);
}

void GlDeleteScriptLists(lua_State* L) {
  // Looked up with find, so that closing a state that made no lists does not create a ledger for
  // it.
  auto found = list_ledgers.find(ScriptMemoryAccount(L));
  if (found == list_ledgers.end()) return;
  std::vector<std::pair<GLuint, GLsizei>> lists = found->second.generated;
  for (GLuint list : found->second.own_lists) lists.emplace_back(list, 1);
  for (const auto& range : lists) {
    glDeleteLists(range.first, range.second);
    GlListsDeleted(range.first, range.second);
  }
  // The ledger is keyed by the account's address, so one left behind could be taken up by a later
  // state whose account lands at the same address.
  list_ledgers.erase(found);
}

/*
 * Prices display lists from two things noted while each is recorded: its own work and the lists it
 * calls. Between GlListStarted and GlListEnded one static recording collects both, and the end
 * stores them under the list's name. GlListWork walks the stored calls when asked, so recording a
 * callee again changes the price of its callers.
 */
#include "scripting/gl/gllistwork.h"

#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// OpenGL runs no list called deeper than this in a replay.
constexpr int kMaxNesting = 64;

struct ListWork {
  int64_t own = 0;
  std::vector<GLuint> calls;
};

struct Recording {
  bool active = false;
  GLuint list = 0;
  GLenum mode = GL_COMPILE;
  ListWork work;
};

std::unordered_map<GLuint, ListWork>& Lists() {
  static std::unordered_map<GLuint, ListWork> lists;
  return lists;
}

Recording& Current() {
  static Recording recording;
  return recording;
}

// A list with own work 10 that calls a list of 5 twice totals 10 + 5 + 5 = 20.
void AddReplay(GLuint list, int depth, int64_t* total) {
  auto found = Lists().find(list);
  if (found == Lists().end()) {
    *total += 1;
    return;
  }
  // Each list visited counts, so that the walk itself ends soon after the limit.
  *total += found->second.own > 0 ? found->second.own : 1;
  // The list at depth 64 is still counted, its callees are not. This also bounds the recursion of
  // a list that calls itself.
  if (depth >= kMaxNesting) return;
  for (GLuint callee : found->second.calls) {
    if (*total > kMaxListWork) return;
    AddReplay(callee, depth + 1, total);
  }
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
  // Until this line the name keeps the price of its earlier recording, which is then replaced
  // whole.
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
  if (Current().active) Current().work.own += units;
}

void GlListAddPixels(int64_t width, int64_t height) {
  // The division truncates, so fewer than 16 pixels add nothing: 3 x 5 gives 0, 64 x 64 gives 256.
  if (width > 0 && height > 0) GlListAddWork(width * height / kPixelsPerUnit);
}

void GlListAddViewportPixels() {
  if (!Current().active) return;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  GlListAddPixels(viewport[2], viewport[3]);
}

void GlListAddCall(GLuint list) {
  if (!Current().active) return;
  // No exception may reach Lua: a call that cannot be kept prices the list past the limit.
  try {
    Current().work.calls.push_back(list);
  } catch (const std::bad_alloc&) {
    Current().work.own = kMaxListWork + 1;
  }
}

int64_t GlListWork(GLuint list) {
  int64_t total = 0;
  AddReplay(list, 1, &total);
  return total;
}

void GlListsDeleted(GLuint first, GLsizei range) {
  for (GLsizei i = 0; i < range; ++i) Lists().erase(first + static_cast<GLuint>(i));
}

void GlEndOpenList() {
  if (!Current().active) return;
  glEndList();
  GlListEnded();
}

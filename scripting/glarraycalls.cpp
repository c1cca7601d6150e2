// gl calls whose arrays OpenGL keeps after the call: the client vertex arrays and the selection and
// feedback buffers, plus the client state and name stack calls that go with them.
#include <GL/glew.h>

#include <cstdlib>
#include <cstring>
#include <lua.hpp>

#include "scripting/glargs.h"
#include "scripting/glcalls.h"

namespace {

// One array OpenGL holds a pointer to. A new array is handed over before the old one is freed, and
// the old one is freed only once OpenGL no longer points at it.
struct Kept {
  GLenum pointer_name;  // the glGetPointerv name of the array
  GlElement type;
  void* data;
  size_t count;
};

Kept kept[] = {
    {GL_VERTEX_ARRAY_POINTER, GlElement::kDouble, nullptr, 0},
    {GL_NORMAL_ARRAY_POINTER, GlElement::kDouble, nullptr, 0},
    {GL_COLOR_ARRAY_POINTER, GlElement::kDouble, nullptr, 0},
    {GL_INDEX_ARRAY_POINTER, GlElement::kDouble, nullptr, 0},
    {GL_TEXTURE_COORD_ARRAY_POINTER, GlElement::kDouble, nullptr, 0},
    {GL_EDGE_FLAG_ARRAY_POINTER, GlElement::kBoolean, nullptr, 0},
    {GL_SELECTION_BUFFER_POINTER, GlElement::kUint, nullptr, 0},
    {GL_FEEDBACK_BUFFER_POINTER, GlElement::kFloat, nullptr, 0},
};

Kept* FindKept(GLenum pointer_name) {
  for (Kept& k : kept) {
    if (k.pointer_name == pointer_name) return &k;
  }
  return nullptr;
}

void* CurrentPointer(GLenum pointer_name) {
  void* pointer = nullptr;
  glGetPointerv(pointer_name, &pointer);
  return pointer;
}

// Called after OpenGL was given `data`: keeps whichever array OpenGL now points at.
void Settle(Kept* k, void* data, size_t count) {
  if (CurrentPointer(k->pointer_name) == data) {
    if (k->data != data) std::free(k->data);
    k->data = data;
    k->count = count;
  } else {
    std::free(data);
  }
}

// nil releases the array; otherwise a flat table with the component count as argument 2, or a
// table of rows whose length is the component count.
using SetPointer = void (*)(GLint size, const void* data);

int ClientArray(lua_State* L, GLenum pointer_name, GLint fixed_size, SetPointer set, const char* fn) {
  Kept* k = FindKept(pointer_name);
  if (lua_isnoneornil(L, 1)) {
    set(fixed_size ? fixed_size : 4, nullptr);
    Settle(k, nullptr, 0);
    return 0;
  }
  GLint size = fixed_size;
  if (!fixed_size && !lua_istable(L, 1)) return GlArgError(L, fn);
  if (!fixed_size) {
    lua_rawgeti(L, 1, 1);
    bool rows = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!rows) size = GlInt(L, 2, fn);
  }
  GlArray array = GlRead2D(L, 1, k->type, GlStorage::kKept, fn);
  if (array.nested && !fixed_size) size = static_cast<GLint>(array.cols);
  set(size, array.data);
  Settle(k, array.data, array.count());
  return 0;
}

}  // namespace

int GlColorPointer(lua_State* L) {
  return ClientArray(
      L, GL_COLOR_ARRAY_POINTER, 0,
      [](GLint size, const void* data) { glColorPointer(size, GL_DOUBLE, 0, data); }, "ColorPointer");
}

int GlEdgeFlagPointer(lua_State* L) {
  return ClientArray(
      L, GL_EDGE_FLAG_ARRAY_POINTER, 1, [](GLint, const void* data) { glEdgeFlagPointer(0, data); },
      "EdgeFlagPointer");
}

int GlIndexPointer(lua_State* L) {
  return ClientArray(
      L, GL_INDEX_ARRAY_POINTER, 1, [](GLint, const void* data) { glIndexPointer(GL_DOUBLE, 0, data); },
      "IndexPointer");
}

int GlNormalPointer(lua_State* L) {
  return ClientArray(
      L, GL_NORMAL_ARRAY_POINTER, 3, [](GLint, const void* data) { glNormalPointer(GL_DOUBLE, 0, data); },
      "NormalPointer");
}

int GlTexCoordPointer(lua_State* L) {
  return ClientArray(
      L, GL_TEXTURE_COORD_ARRAY_POINTER, 0,
      [](GLint size, const void* data) { glTexCoordPointer(size, GL_DOUBLE, 0, data); }, "TexCoordPointer");
}

int GlVertexPointer(lua_State* L) {
  return ClientArray(
      L, GL_VERTEX_ARRAY_POINTER, 0,
      [](GLint size, const void* data) { glVertexPointer(size, GL_DOUBLE, 0, data); }, "VertexPointer");
}

// Only arrays this binding handed to OpenGL are read, and no further than they reach.
int GlGetPointer(lua_State* L) {
  GLenum name = GlEnum(L, 1, "GetPointer");
  GLint count = GlInt(L, 2, "GetPointer");
  Kept* k = FindKept(name);
  void* pointer = k ? CurrentPointer(name) : nullptr;
  if (!pointer || pointer != k->data) return 0;
  size_t n = count < 0 ? 0 : static_cast<size_t>(count);
  GlPushTable(L, k->data, n < k->count ? n : k->count, k->type);
  return 1;
}

int GlEnableClientState(lua_State* L) {
  glEnableClientState(GlEnum(L, 1, "EnableClientState"));
  return 0;
}

int GlDisableClientState(lua_State* L) {
  glDisableClientState(GlEnum(L, 1, "DisableClientState"));
  return 0;
}

int GlSelectBuffer(lua_State* L) {
  GLint size = GlInt(L, 1, "SelectBuffer");
  if (size < 0) return GlArgError(L, "SelectBuffer");
  void* buffer = std::calloc(size ? size : 1, sizeof(GLuint));
  if (!buffer) return GlError(L, "out of memory in argument", "SelectBuffer");
  glSelectBuffer(size, static_cast<GLuint*>(buffer));
  Kept* k = FindKept(GL_SELECTION_BUFFER_POINTER);
  Settle(k, buffer, size);
  GlPushTable(L, k->data, k->count, k->type);
  return 1;
}

int GlFeedbackBuffer(lua_State* L) {
  GLint size = GlInt(L, 1, "FeedbackBuffer");
  GLenum type = GlEnum(L, 2, "FeedbackBuffer");
  if (size < 0) return GlArgError(L, "FeedbackBuffer");
  void* buffer = std::calloc(size ? size : 1, sizeof(GLfloat));
  if (!buffer) return GlError(L, "out of memory in argument", "FeedbackBuffer");
  glFeedbackBuffer(size, type, static_cast<GLfloat*>(buffer));
  Kept* k = FindKept(GL_FEEDBACK_BUFFER_POINTER);
  Settle(k, buffer, size);
  GlPushTable(L, k->data, k->count, k->type);
  return 1;
}

int GlRenderMode(lua_State* L) {
  lua_pushnumber(L, glRenderMode(GlEnum(L, 1, "RenderMode")));
  return 1;
}

int GlInitNames(lua_State*) {
  glInitNames();
  return 0;
}

int GlLoadName(lua_State* L) {
  glLoadName(GlUint(L, 1, "LoadName"));
  return 0;
}

int GlPassThrough(lua_State* L) {
  glPassThrough(static_cast<GLfloat>(GlNumber(L, 1, "PassThrough")));
  return 0;
}

int GlPopName(lua_State*) {
  glPopName();
  return 0;
}

int GlPushName(lua_State* L) {
  glPushName(GlUint(L, 1, "PushName"));
  return 0;
}

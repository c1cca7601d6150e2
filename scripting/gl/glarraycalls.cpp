// gl calls whose arrays OpenGL keeps after the call.
// The client vertex arrays and the selection and feedback buffers, plus the client state and name
// stack calls that go with them.
#include <GL/glew.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glarrays.h"
#include "scripting/gl/glcalls.h"
#include "scripting/limits/timeandmemory.h"

namespace {

// How a draw reads one vertex array, asked of OpenGL at the draw: a PopClientAttrib may have brought
// back an older pointer, size, type or stride. 0 names a value the array does not have.
struct ArrayState {
  GLenum array;    // the client state
  GLenum binding;  // its buffer object
  GLenum size;     // its component count, or 0 for a fixed one
  GLint fixed_size;
  GLenum type;
  GLenum stride;
};

// One array OpenGL holds a pointer to. A new array is handed over before the old one is freed, and
// the old one is freed only once OpenGL no longer points at it.
struct Kept {
  GLenum pointer_name;  // the glGetPointerv name of the array
  GlElement type;
  ArrayState reads;  // all 0 for the selection and feedback buffers
  void* data = nullptr;
  size_t count = 0;
  void* account = nullptr;  // the memory account charged for data
  size_t charged = 0;
};

Kept kept[] = {
    {GL_VERTEX_ARRAY_POINTER,
     GlElement::kDouble,
     {GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_BUFFER_BINDING, GL_VERTEX_ARRAY_SIZE, 0, GL_VERTEX_ARRAY_TYPE,
      GL_VERTEX_ARRAY_STRIDE}},
    {GL_NORMAL_ARRAY_POINTER,
     GlElement::kDouble,
     {GL_NORMAL_ARRAY, GL_NORMAL_ARRAY_BUFFER_BINDING, 0, 3, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE}},
    {GL_COLOR_ARRAY_POINTER,
     GlElement::kDouble,
     {GL_COLOR_ARRAY, GL_COLOR_ARRAY_BUFFER_BINDING, GL_COLOR_ARRAY_SIZE, 0, GL_COLOR_ARRAY_TYPE,
      GL_COLOR_ARRAY_STRIDE}},
    {GL_INDEX_ARRAY_POINTER,
     GlElement::kDouble,
     {GL_INDEX_ARRAY, GL_INDEX_ARRAY_BUFFER_BINDING, 0, 1, GL_INDEX_ARRAY_TYPE, GL_INDEX_ARRAY_STRIDE}},
    {GL_TEXTURE_COORD_ARRAY_POINTER,
     GlElement::kDouble,
     {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, GL_TEXTURE_COORD_ARRAY_SIZE, 0,
      GL_TEXTURE_COORD_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_STRIDE}},
    {GL_EDGE_FLAG_ARRAY_POINTER,
     GlElement::kBoolean,
     {GL_EDGE_FLAG_ARRAY, GL_EDGE_FLAG_ARRAY_BUFFER_BINDING, 0, 1, 0, GL_EDGE_FLAG_ARRAY_STRIDE}},
    {GL_SELECTION_BUFFER_POINTER, GlElement::kUint, {}},
    {GL_FEEDBACK_BUFFER_POINTER, GlElement::kFloat, {}},
};

// Between Begin and End OpenGL answers no query, and the arrays cannot change: ArrayElement is checked
// against what they held at Begin, and every call that would change them is refused until End.
bool in_begin = false;
size_t begin_limit = 0;
// The vertex array as it was at Begin: the places ArrayElement draws.
const double* begin_vertices = nullptr;
GLint begin_components = 0;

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

GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

bool Enabled(GLenum array) {
  return glIsEnabled(array) == GL_TRUE;
}

// A vertex array this binding did not set, enabled: the texture coordinates of the other units, the
// secondary colour and fog coordinates, and the generic attributes.
bool ForeignArrayEnabled() {
  if (Enabled(GL_SECONDARY_COLOR_ARRAY) || Enabled(GL_FOG_COORD_ARRAY)) return true;
  GLint active = Integer(GL_CLIENT_ACTIVE_TEXTURE);
  GLint units = Integer(GL_MAX_TEXTURE_COORDS);
  bool found = false;
  for (GLint u = 0; u < units && !found; ++u) {
    GLenum unit = GL_TEXTURE0 + static_cast<GLenum>(u);
    if (unit == static_cast<GLenum>(active)) continue;
    glClientActiveTexture(unit);
    found = Enabled(GL_TEXTURE_COORD_ARRAY);
  }
  glClientActiveTexture(static_cast<GLenum>(active));
  GLint attributes = Integer(GL_MAX_VERTEX_ATTRIBS);
  for (GLint a = 0; a < attributes && !found; ++a) {
    GLint enabled = 0;
    glGetVertexAttribiv(static_cast<GLuint>(a), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    found = enabled != 0;
  }
  return found;
}

// How many vertices a draw may read: every enabled array must be a kept one, tightly packed doubles
// (bytes for edge flags) in client memory. With none enabled OpenGL reads nothing but still walks
// the count, inside one call the script's time limit cannot end: then no vertex may be drawn.
// The components of each vertex of an enabled array a draw reads from the array kept, tightly packed
// doubles (bytes for edge flags) in client memory; 0 for any other.
GLint OwnComponents(const Kept& k) {
  const ArrayState& a = k.reads;
  GLint components = a.size ? Integer(a.size) : a.fixed_size;
  bool ours = k.data && CurrentPointer(k.pointer_name) == k.data && Integer(a.binding) == 0 &&
              Integer(a.stride) == 0 && (!a.type || Integer(a.type) == GL_DOUBLE) && components > 0;
  return ours ? components : 0;
}

size_t ArrayLimit() {
  if (!GlAnswers()) return 0;
  size_t limit = SIZE_MAX;
  bool any = false;
  for (const Kept& k : kept) {
    const ArrayState& a = k.reads;
    if (!a.array || !Enabled(a.array)) continue;
    any = true;
    GLint components = OwnComponents(k);
    size_t vertices = components ? k.count / static_cast<size_t>(components) : 0;
    if (vertices < limit) limit = vertices;
  }
  // The other arrays take many more queries: only asked when the draw would read something.
  return any && limit && !ForeignArrayEnabled() ? limit : 0;
}

// Called after OpenGL was given `data`, of `bytes` charged to the account: keeps whichever array OpenGL
// now points at.
void Settle(Kept* k, void* data, size_t count, void* account, size_t bytes) {
  if (CurrentPointer(k->pointer_name) == data) {
    if (k->data != data) {
      std::free(k->data);
      RefundScriptMemory(k->account, k->charged);
    }
    k->data = data;
    k->count = count;
    k->account = account;
    k->charged = bytes;
  } else {
    std::free(data);
    RefundScriptMemory(account, bytes);
  }
}

// The array's bytes, charged to the script's account; else the array is freed and the call refused.
void ChargeKept(lua_State* L, void* data, size_t bytes, const char* fn) {
  if (ChargeScriptMemory(L, bytes)) return;
  std::free(data);
  GlError(L, "memory limit exceeded in call", fn);
}

// nil releases the array; otherwise a flat table with the component count as argument 2, or a
// table of rows whose length is the component count.
using SetPointer = void (*)(GLint size, const void* data);

// The pointer is set with no array buffer bound, so OpenGL takes it as client memory whatever the
// program left bound.
void SetClientPointer(SetPointer set, GLint size, const void* data) {
  GLint buffer = Integer(GL_ARRAY_BUFFER_BINDING);
  if (buffer) glBindBuffer(GL_ARRAY_BUFFER, 0);
  set(size, data);
  if (buffer) glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
}

int ClientArray(lua_State* L, GLenum pointer_name, GLint fixed_size, SetPointer set, const char* fn) {
  GlRequireOutsideBegin(L, fn);
  Kept* k = FindKept(pointer_name);
  if (lua_isnoneornil(L, 1)) {
    SetClientPointer(set, fixed_size ? fixed_size : 4, nullptr);
    Settle(k, nullptr, 0, nullptr, 0);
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
  const size_t bytes = array.count() * GlElementSize(k->type);
  ChargeKept(L, array.data, bytes, fn);
  SetClientPointer(set, size, array.data);
  Settle(k, array.data, array.count(), ScriptMemoryAccount(L), bytes);
  return 0;
}

}  // namespace

bool GlAnswers() {
  GLint value = -1;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &value);
  return value >= 0;
}

void GlCheckArrays(lua_State* L, size_t vertices, const char* fn) {
  if (vertices && vertices > (in_begin ? begin_limit : ArrayLimit())) GlArgError(L, fn);
}

// Calls that hand OpenGL a pointer it keeps, or change which arrays a draw reads.
void GlRequireOutsideBegin(lua_State* L, const char* fn) {
  if (in_begin || !GlAnswers()) GlArgError(L, fn);
}

void GlRequireArrayCapOutsideBegin(lua_State* L, unsigned cap, const char* fn) {
  bool array = cap == GL_SECONDARY_COLOR_ARRAY || cap == GL_FOG_COORD_ARRAY;
  for (const Kept& k : kept) array = array || (k.reads.array && cap == k.reads.array);
  if (array) GlRequireOutsideBegin(L, fn);
}

void GlUncountKeptArrays(void* account) {
  for (Kept& k : kept) {
    if (k.account != account) continue;
    k.account = nullptr;
    k.charged = 0;
  }
}

void GlNoteBegin() {
  begin_limit = ArrayLimit();
  begin_vertices = nullptr;
  begin_components = 0;
  GlCurrentVertexArray(&begin_vertices, &begin_components);
  in_begin = true;
}

bool GlCurrentVertexArray(const double** data, int* components) {
  const Kept& vertices = kept[0];
  if (!GlAnswers() || !Enabled(GL_VERTEX_ARRAY)) return false;
  const GLint own = OwnComponents(vertices);
  if (!own) return false;
  *data = static_cast<const double*>(vertices.data);
  *components = own;
  return true;
}

bool GlBeginVertexArray(const double** data, int* components) {
  if (!in_begin || !begin_vertices) return false;
  *data = begin_vertices;
  *components = begin_components;
  return true;
}

void GlNoteEnd() {
  in_begin = false;
}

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
  GlRequireOutsideBegin(L, "EnableClientState");
  glEnableClientState(GlEnum(L, 1, "EnableClientState"));
  return 0;
}

int GlDisableClientState(lua_State* L) {
  GlRequireOutsideBegin(L, "DisableClientState");
  glDisableClientState(GlEnum(L, 1, "DisableClientState"));
  return 0;
}

int GlSelectBuffer(lua_State* L) {
  GlRequireOutsideBegin(L, "SelectBuffer");
  GLint size = GlInt(L, 1, "SelectBuffer");
  if (size < 0 || size > kMaxHitBuffer) return GlArgError(L, "SelectBuffer");
  void* buffer = std::calloc(size ? size : 1, sizeof(GLuint));
  if (!buffer) return GlError(L, "out of memory in argument", "SelectBuffer");
  ChargeKept(L, buffer, size * sizeof(GLuint), "SelectBuffer");
  glSelectBuffer(size, static_cast<GLuint*>(buffer));
  Kept* k = FindKept(GL_SELECTION_BUFFER_POINTER);
  Settle(k, buffer, size, ScriptMemoryAccount(L), size * sizeof(GLuint));
  GlPushTable(L, k->data, k->count, k->type);
  return 1;
}

int GlFeedbackBuffer(lua_State* L) {
  GlRequireOutsideBegin(L, "FeedbackBuffer");
  GLint size = GlInt(L, 1, "FeedbackBuffer");
  GLenum type = GlEnum(L, 2, "FeedbackBuffer");
  if (size < 0 || size > kMaxHitBuffer) return GlArgError(L, "FeedbackBuffer");
  void* buffer = std::calloc(size ? size : 1, sizeof(GLfloat));
  if (!buffer) return GlError(L, "out of memory in argument", "FeedbackBuffer");
  ChargeKept(L, buffer, size * sizeof(GLfloat), "FeedbackBuffer");
  glFeedbackBuffer(size, type, static_cast<GLfloat*>(buffer));
  Kept* k = FindKept(GL_FEEDBACK_BUFFER_POINTER);
  Settle(k, buffer, size, ScriptMemoryAccount(L), size * sizeof(GLfloat));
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

// Reading the arguments of the gl script calls and raising their errors.
#include "scripting/gl/glargs.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scripting/gl/glenums.h"
#include "scripting/gl/glscratch.h"
#include "scripting/limits/timeandmemory.h"

// luaL_error leaves by longjmp and never returns, so the release has to come first. The int result
// only lets a script call write "return GlError(...)".
int GlError(lua_State* L, const char* what, const char* fn) {
  ReleaseGlTemporaries();
  return luaL_error(L, "%s to function 'gl.%s'", what, fn);
}

void GlCharge(lua_State* L, size_t bytes, const char* fn) {
  if (!ChargeScriptMemory(L, bytes)) GlError(L, "memory limit exceeded in call", fn);
}

double GlNumber(lua_State* L, int index, const char* fn) {
  // lua_isnumber also accepts a string Lua can convert, so "12" passes as 12.
  if (!lua_isnumber(L, index)) GlArgError(L, fn);
  return lua_tonumber(L, index);
}

namespace {

// The range is tested before the cast because converting a double that does not fit an int is
// undefined in C++. So 3e9 gives INT32_MAX, -2.9 gives -2, and NaN gives 0.
GLint ToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<GLint>(value);
}

// The detour through int64_t makes negative values wrap: a negative double cast straight to
// unsigned is undefined. So -1 gives 4294967295 and 4294967301 gives 5.
GLuint ToUint(double value) {
  if (std::isnan(value)) return 0;
  // Beyond 2^53 a double holds no fraction and no low bits worth keeping.
  if (std::fabs(value) >= 9007199254740992.0) return value > 0 ? UINT32_MAX : 0;
  return static_cast<GLuint>(static_cast<int64_t>(value));
}

GLenum ReadEnum(lua_State* L, int index, const char* fn, const char* not_found) {
  if (!lua_isstring(L, index)) GlArgError(L, fn);
  // lua_isstring is true for numbers too, and a numeric string such as "3553" is used as that
  // number; other strings are looked up as constant names.
  if (lua_isnumber(L, index)) return ToUint(lua_tonumber(L, index));
  size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  uint32_t value = 0;
  if (!ParseGlEnum(text, length, &value)) GlError(L, not_found, fn);
  return value;
}

// The type must be the one the array was allocated for, since it sets the element stride. Bytes
// keep the low 8 bits of ToUint, so 256 becomes 0 and -1 becomes 255; for booleans any value but 0
// is true, 0.5 included.
void Store(void* data, size_t i, GlElement type, double value) {
  switch (type) {
    case GlElement::kDouble:
      static_cast<GLdouble*>(data)[i] = value;
      break;
    case GlElement::kFloat:
      static_cast<GLfloat*>(data)[i] = static_cast<GLfloat>(value);
      break;
    case GlElement::kUint:
      static_cast<GLuint*>(data)[i] = ToUint(value);
      break;
    case GlElement::kUbyte:
      static_cast<GLubyte*>(data)[i] = static_cast<GLubyte>(ToUint(value));
      break;
    case GlElement::kBoolean:
      static_cast<GLboolean*>(data)[i] = value != 0 ? GL_TRUE : GL_FALSE;
      break;
  }
}

// The reverse of Store. Booleans come back as numbers, not as Lua booleans.
double Load(const void* data, size_t i, GlElement type) {
  switch (type) {
    case GlElement::kDouble:
      return static_cast<const GLdouble*>(data)[i];
    case GlElement::kFloat:
      return static_cast<const GLfloat*>(data)[i];
    case GlElement::kUint:
      return static_cast<const GLuint*>(data)[i];
    case GlElement::kUbyte:
      return static_cast<const GLubyte*>(data)[i];
    case GlElement::kBoolean:
      return static_cast<const GLboolean*>(data)[i];
  }
  return 0;
}

void* Allocate(lua_State* L, size_t count, GlElement type, GlStorage storage, const char* fn) {
  size_t bytes = count * GlElementSize(type);
  // malloc(0) may return null, which the next line would take for a failure, so an empty table
  // still asks for one byte.
  void* data = storage == GlStorage::kTemporary ? TakeGlTemporary(bytes) : std::malloc(bytes ? bytes : 1);
  if (!data) GlError(L, "out of memory in argument", fn);
  return data;
}

// Reads entries 1 to `count` of the table at `index` into data[offset...]; a non-number fails.
void ReadRow(lua_State* L, int index, size_t count, void* data, size_t offset, GlElement type,
             GlStorage storage, const char* fn) {
  for (size_t i = 0; i < count; ++i) {
    lua_rawgeti(L, index, static_cast<int>(i + 1));
    // Lua booleans are accepted for boolean arrays alone; for the other types they fail like any
    // non-number.
    if (type == GlElement::kBoolean && lua_isboolean(L, -1)) {
      Store(data, offset + i, type, lua_toboolean(L, -1));
    } else if (lua_isnumber(L, -1)) {
      Store(data, offset + i, type, lua_tonumber(L, -1));
    } else {
      lua_pop(L, 1);
      // GlError releases only temporaries, so a kept array must be freed before the longjmp or it
      // leaks. data is the start of the whole array, not of this row, so freeing it is right for
      // any offset.
      if (storage == GlStorage::kKept) std::free(data);
      GlArgError(L, fn);
    }
    lua_pop(L, 1);
  }
}

// Turns an index counted from the top into one counted from the bottom, which stays valid while
// entries are pushed: with 5 values on the stack, -1 becomes 5. Pseudo-indices such as the
// registry are left alone.
int Absolute(lua_State* L, int index) {
  return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

}  // namespace

GLint GlInt(lua_State* L, int index, const char* fn) {
  return ToInt(GlNumber(L, index, fn));
}

GLint GlNameCount(lua_State* L, int index, const char* fn) {
  // GlInt clamps instead of wrapping, so a huge count such as 1e12 arrives as INT32_MAX and is
  // refused below.
  GLint count = GlInt(L, index, fn);
  if (count < 0 || count > kGlMaxNames) GlArgError(L, fn);
  return count;
}

GLuint GlUint(lua_State* L, int index, const char* fn) {
  return ToUint(GlNumber(L, index, fn));
}

GLenum GlEnum(lua_State* L, int index, const char* fn) {
  return ReadEnum(L, index, fn, "incorrect string argument");
}

GLenum GlRawEnum(lua_State* L, int index, const char* fn) {
  return ReadEnum(L, index, fn, "incorrect enum argument");
}

// A string is always read in base 2, even when Lua could read it as a number. Bits beyond the 32nd
// are dropped; any character but "0" and "1" is an error.
GLuint GlMask(lua_State* L, int index, const char* fn) {
  if (lua_type(L, index) == LUA_TNUMBER) return ToUint(lua_tonumber(L, index));
  if (lua_type(L, index) != LUA_TSTRING) GlArgError(L, fn);
  size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  GLuint mask = 0;
  for (size_t k = 0; k < length; ++k) {
    if (text[k] != '0' && text[k] != '1') GlArgError(L, fn);
    // The last character is bit 0: "110" sets bits 2 and 1 and gives 6. The test against 32 also
    // keeps the shift defined, and an empty string gives 0.
    size_t bit = length - 1 - k;
    if (text[k] == '1' && bit < 32) mask |= 1u << bit;
  }
  return mask;
}

// Returns how many entries were written; the rest of out is left untouched, so callers that need a
// fixed number must check the result.
int GlVector(lua_State* L, int first, double* out, int max, const char* fn) {
  if (lua_istable(L, first)) {
    size_t count = lua_objlen(L, first);
    // Checked before the first write, because out has room for max entries only.
    if (count > static_cast<size_t>(max)) GlArgError(L, fn);
    for (size_t i = 0; i < count; ++i) {
      lua_rawgeti(L, first, static_cast<int>(i + 1));
      if (!lua_isnumber(L, -1)) GlArgError(L, fn);
      out[i] = lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
    return static_cast<int>(count);
  }
  int count = lua_gettop(L) - first + 1;
  if (count > max) GlArgError(L, fn);
  for (int i = 0; i < count; ++i) out[i] = GlNumber(L, first + i, fn);
  // With first more than one past the stack top the difference is negative, which counts as no
  // numbers: first 3 and top 1 give -1, returned as 0.
  return count < 0 ? 0 : count;
}

size_t GlElementSize(GlElement type) {
  switch (type) {
    case GlElement::kDouble:
      return sizeof(GLdouble);
    case GlElement::kFloat:
      return sizeof(GLfloat);
    case GlElement::kUint:
      return sizeof(GLuint);
    case GlElement::kUbyte:
      return sizeof(GLubyte);
    case GlElement::kBoolean:
      return sizeof(GLboolean);
  }
  return 1;
}

GlArray GlReadArray(lua_State* L, int index, GlElement type, GlStorage storage, const char* fn) {
  index = Absolute(L, index);
  if (!lua_istable(L, index)) GlArgError(L, fn);
  size_t count = lua_objlen(L, index);
  GlArray array{Allocate(L, count, type, storage, fn), 1, count};
  // A nil hole within the counted length fails here as a non-number, so a returned array is filled
  // completely.
  ReadRow(L, index, count, array.data, 0, type, storage, fn);
  return array;
}

// The first entry decides the shape and the first row sets the column count. {{1,2,3},{4,5,6}}
// gives 2 rows of 3, the second stored from element 3. An empty table has no first row, so it is
// read as a flat array of 0 entries.
GlArray GlRead2D(lua_State* L, int index, GlElement type, GlStorage storage, const char* fn) {
  index = Absolute(L, index);
  if (!lua_istable(L, index)) GlArgError(L, fn);
  lua_rawgeti(L, index, 1);
  bool nested = lua_istable(L, -1);
  size_t cols = nested ? lua_objlen(L, -1) : 0;
  lua_pop(L, 1);
  if (!nested) return GlReadArray(L, index, type, storage, fn);
  size_t rows = lua_objlen(L, index);
  GlArray array{Allocate(L, rows * cols, type, storage, fn), rows, cols, true};
  for (size_t r = 0; r < rows; ++r) {
    lua_rawgeti(L, index, static_cast<int>(r + 1));
    // A shorter row would leave elements unset and a longer one would run into the next row or
    // past the end.
    if (!lua_istable(L, -1) || lua_objlen(L, -1) != cols) {
      if (storage == GlStorage::kKept) std::free(array.data);
      GlArgError(L, fn);
    }
    ReadRow(L, lua_gettop(L), cols, array.data, r * cols, type, storage, fn);
    lua_pop(L, 1);
  }
  return array;
}

// storage must be the value the array was read with, as it picks the allocator that gets the
// memory back.
void GlFreeArray(const GlArray& array, GlStorage storage) {
  if (storage == GlStorage::kTemporary) {
    ReleaseGlTemporary(array.data);
  } else {
    std::free(array.data);
  }
}

void GlPushTable(lua_State* L, const void* data, size_t count, GlElement type) {
  // This allocation may raise a Lua error and skip the caller's cleanup; code that holds an array
  // should make its table first and then use GlFillTable.
  lua_createtable(L, static_cast<int>(count), 0);
  GlFillTable(L, data, count, type);
}

void GlFillTable(lua_State* L, const void* data, size_t count, GlElement type) {
  for (size_t i = 0; i < count; ++i) {
    lua_pushnumber(L, Load(data, i, type));
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
}

// accepted is a set of kGlParam bits: 3 takes tables and numbers and refuses the rest. lua_type
// keeps the cases strict, so the string "1" goes to the string case, not the number case.
GlParam GlReadParam(lua_State* L, int index, int accepted, const char* fn) {
  // Zeroes both arrays, so a vector of 3 entries reads as 0 from the fourth on.
  GlParam param{};
  int type = lua_type(L, index);
  if (type == LUA_TTABLE && (accepted & kGlParamTable)) {
    param.kind = GlParam::kVector;
    int count = GlVector(L, index, param.doubles, 16, fn);
    for (int i = 0; i < count; ++i) param.floats[i] = static_cast<GLfloat>(param.doubles[i]);
  } else if (type == LUA_TNUMBER && (accepted & kGlParamNumber)) {
    param.kind = GlParam::kNumber;
    param.doubles[0] = lua_tonumber(L, index);
    param.floats[0] = static_cast<GLfloat>(param.doubles[0]);
  } else if (type == LUA_TSTRING && (accepted & kGlParamString)) {
    // Only integer is filled here and the arrays stay 0, so callers must look at kind before
    // reading a value.
    param.kind = GlParam::kInteger;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    uint32_t value = 0;
    ParseGlEnum(text, length, &value);
    param.integer = static_cast<GLint>(value);
  } else if (type == LUA_TBOOLEAN && (accepted & kGlParamBoolean)) {
    param.kind = GlParam::kNumber;
    param.floats[0] = lua_toboolean(L, index) ? 1.0f : 0.0f;
    param.doubles[0] = param.floats[0];
  } else {
    GlArgError(L, fn);
  }
  return param;
}

// Argument reading and errors shared by the gl script calls.
// Every failure releases the temporary arrays and raises a Lua error. Lua unwinds by longjmp, so
// callers keep no object with a destructor alive across these calls.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <lua.hpp>

// Raises "<what> to function 'gl.<fn>'" after releasing the temporary arrays.
int GlError(lua_State* L, const char* what, const char* fn);
inline int GlArgError(lua_State* L, const char* fn) {
  return GlError(L, "incorrect argument", fn);
}
// Raises "memory limit exceeded in call to function 'gl.<fn>'" after releasing the temporary arrays,
// unless the bytes fit the script's limit; they are counted then.
void GlCharge(lua_State* L, size_t bytes, const char* fn);

double GlNumber(lua_State* L, int index, const char* fn);
// Truncated toward zero and held to the 32-bit range.
GLint GlInt(lua_State* L, int index, const char* fn);
// Names one call may make or free: the driver handles each name of a range on its own, inside one
// call the script's time limit cannot end, and a level needs a few hundred at most.
constexpr GLint kGlMaxNames = 1 << 16;
// GlInt from 0 to kGlMaxNames; anything else raises the argument error.
GLint GlNameCount(lua_State* L, int index, const char* fn);
// Truncated toward zero and taken modulo 2^32, so -1 and 4294967295 both give all bits.
GLuint GlUint(lua_State* L, int index, const char* fn);
// A number, or a string of constant names joined by ","; an unknown string raises the string error.
GLenum GlEnum(lua_State* L, int index, const char* fn);
// The same for the raw-data and texture-image calls, which raise the enum error.
GLenum GlRawEnum(lua_State* L, int index, const char* fn);
// A number, or a string of "0" and "1" read as a base-2 number.
GLuint GlMask(lua_State* L, int index, const char* fn);

// One table at `first`, or the numbers from `first` to the stack top; at most `max` of them.
int GlVector(lua_State* L, int first, double* out, int max, const char* fn);

enum class GlElement { kDouble, kFloat, kUint, kUbyte, kBoolean };
size_t GlElementSize(GlElement type);

// Where an array read from a table lives: a tracked temporary, or a plain heap array the caller
// keeps (for pointers OpenGL holds on to).
enum class GlStorage { kTemporary, kKept };

struct GlArray {
  void* data;
  size_t rows;          // 1 for a flat table
  size_t cols;          // entries per row
  bool nested = false;  // read from a table of rows
  size_t count() const { return rows * cols; }
};

// Entries 1 to #t of a table.
GlArray GlReadArray(lua_State* L, int index, GlElement type, GlStorage storage, const char* fn);
// A table of equal rows, or a flat table when its first entry is not a table.
GlArray GlRead2D(lua_State* L, int index, GlElement type, GlStorage storage, const char* fn);
void GlFreeArray(const GlArray& array, GlStorage storage);

// Pushes a new table of `count` elements.
void GlPushTable(lua_State* L, const void* data, size_t count, GlElement type);
// Fills entries 1 to `count` of the table at the top, made with room for them, without allocating:
// safe while a temporary array is held.
void GlFillTable(lua_State* L, const void* data, size_t count, GlElement type);

// The last argument of the parameter setters (TexParameter, Fog, Light, ...): a table for the
// vector variant, a number for the float variant, a string for the integer variant with the
// string's enum value, a boolean as 0 or 1.
struct GlParam {
  enum Kind { kVector, kNumber, kInteger } kind;
  GLfloat floats[16];  // the vector, zero beyond its entries; floats[0] for kNumber
  GLdouble doubles[16];
  GLint integer;
};
constexpr int kGlParamTable = 1, kGlParamNumber = 2, kGlParamString = 4, kGlParamBoolean = 8;
GlParam GlReadParam(lua_State* L, int index, int accepted, const char* fn);

// The check of the gl table's array draws against the client arrays the scripts set.
#pragma once

#include <cstddef>
#include <lua.hpp>

// Raises the argument error naming fn unless some vertex array is enabled and every enabled one is
// one this binding set and holds `vertices` vertices; a draw of none passes.
void GlCheckArrays(lua_State* L, size_t vertices, const char* fn);

// False inside a Begin (one a failed script left open too), where OpenGL leaves a query's answer unset.
bool GlAnswers();

// Begin and End of the gl table: between them OpenGL answers no query, so ArrayElement is checked
// against the arrays as they were at Begin, and the calls that would change them are refused. The end
// of the outermost call into a script counts as End too.
void GlNoteBegin();
void GlNoteEnd();
// The vertex array a draw reads places from, when it is one this binding set (the arrays that draws
// may read are checked by GlCheckArrays): now, and as it was at Begin (for ArrayElement).
bool GlCurrentVertexArray(const double** data, int* components);
bool GlBeginVertexArray(const double** data, int* components);
// The state with the memory account closes: the arrays kept for it stay (OpenGL may point at them, even
// inside a Begin a failed script left open), counted by none until a script replaces them.
void GlUncountKeptArrays(void* account);

// Raises the argument error naming fn between Begin and End, or inside a Begin a failed script left
// open.
void GlRequireOutsideBegin(lua_State* L, const char* fn);
// The same for Enable and Disable of a client vertex array, which OpenGL also takes as client state:
// changed between Begin and End it would let ArrayElement read an array its check never saw.
void GlRequireArrayCapOutsideBegin(lua_State* L, unsigned cap, const char* fn);

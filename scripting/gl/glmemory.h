// What the gl table makes OpenGL keep for a script counts against its state's memory limit: the texture
// images it specifies, the display lists it compiles and the arrays OpenGL points at. The textures and
// display lists a script made are deleted when its state closes.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <lua.hpp>

// Counted for each texel of a texture image, whatever its format: what the largest formats take.
constexpr size_t kGlTexelBytes = 16;
// Counted for each call compiled into a display list, besides the tables, buffers and strings given.
constexpr size_t kGlListCallBytes = 64;
// Counted for each texture name and each display-list name the script makes (a GenLists range counts
// each of its names): what the driver keeps for one.
constexpr size_t kGlTextureNameBytes = 2048;
constexpr size_t kGlListNameBytes = 160;

// Raises "memory limit exceeded in call to function 'gl.<fn>'" after releasing the temporary arrays,
// unless the bytes fit the script's limit; they are counted then.
void GlCharge(lua_State* L, size_t bytes, const char* fn);

// Before a texture image call: counts the image (width and height with the border, a 1D target taken
// as one row) at the level of the texture bound to target when it is larger than what the level counts
// already, so the call is refused before OpenGL takes it. Proxy targets take nothing.
void GlChargeTexImage(lua_State* L, GLenum target, GLint level, GLint width, GLint height, GLint border,
                      const char* fn);
// After the call: the level counts what OpenGL holds there, the call accepted or not. Leaves OpenGL's
// error state as the call left it. While a list is recorded the level keeps the larger count.
void GlSettleTexImage(lua_State* L, GLenum target, GLint level);
// Before BindTexture: a name that is no texture yet becomes the script's.
void GlNoteBindTexture(lua_State* L, GLuint name);
// Names are counted before OpenGL makes them (a refused charge leaves nothing made) and noted after.
void GlChargeGenTextures(lua_State* L, size_t count);
void GlNoteGenTextures(lua_State* L, const GLuint* names, size_t count);
// Before DeleteTextures: gives back what the textures' images counted.
void GlForgetTextures(lua_State* L, const GLuint* names, size_t count);

// Display lists, their names counted before OpenGL makes them, so that a refused charge leaves no list
// behind. Before NewList: counts a name that is no list yet and not the script's, true then. After it,
// with whether OpenGL records the list (gllistwork.h knows which list that is): a list recorded becomes
// the script's when charged, and what it counted before is given back (it is compiled again); a name
// charged for a list OpenGL refused is given back.
bool GlChargeNewList(lua_State* L, GLuint list);
void GlNoteNewList(lua_State* L, GLuint list, bool charged, bool started);
// Before GenLists: counts the range. After it: notes the range made, or gives the count back when
// OpenGL made none (first 0).
void GlChargeGenLists(lua_State* L, GLsizei range);
void GlNoteGenLists(lua_State* L, GLuint first, GLsizei range);
// Before DeleteLists: gives back what the lists counted and forgets the names of GenLists ranges
// inside [first, first + range), so the close does not delete them again.
void GlForgetLists(lua_State* L, GLuint first, GLsizei range);

// Every gl call goes through this closure (upvalue 1 the call, upvalue 2 its name): while a list is
// recorded, the call counts kGlListCallBytes and the bytes of its arguments.
int GlCountedCall(lua_State* L);

// Registers with the budget what the gl table leaves to clean up: at the end of every outermost call,
// the Begin or the list a script left open; when a state closes, the textures and lists it made
// (gllistwork.h forgets their prices). The gl table's opener calls it.
void RegisterGlCleanup();

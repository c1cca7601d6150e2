// What the textures scripts make count against their state's memory limit.
// The texture names and the images specified at each level. The textures a script made are deleted
// when its state closes.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <lua.hpp>

// Counted for each texel of a texture image, whatever its format: what the largest formats take.
constexpr size_t kGlTexelBytes = 16;
// Counted for each texture name the script makes: what the driver keeps for one.
constexpr size_t kGlTextureNameBytes = 2048;

// A proxy target: OpenGL only checks the image.
bool GlIsProxyTarget(GLenum target);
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

// The state closes: deletes the textures it made; what they counted goes with the state's account.
void GlDeleteScriptTextures(lua_State* L);

// gl calls of the matrix stacks.
#include <GL/glew.h>

#include <lua.hpp>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glcalls.h"

namespace {

void Sixteen(lua_State* L, double* m, const char* fn) {
  if (GlVector(L, 1, m, 16, fn) != 16) GlArgError(L, fn);
}

void Six(lua_State* L, double* v, const char* fn) {
  for (int i = 0; i < 6; ++i) v[i] = GlNumber(L, i + 1, fn);
}

}  // namespace

int GlFrustum(lua_State* L) {
  double v[6];
  Six(L, v, "Frustum");
  glFrustum(v[0], v[1], v[2], v[3], v[4], v[5]);
  return 0;
}

int GlLoadIdentity(lua_State*) {
  glLoadIdentity();
  return 0;
}

int GlLoadMatrix(lua_State* L) {
  double m[16];
  Sixteen(L, m, "LoadMatrix");
  glLoadMatrixd(m);
  return 0;
}

int GlMatrixMode(lua_State* L) {
  glMatrixMode(GlEnum(L, 1, "MatrixMode"));
  return 0;
}

int GlMultMatrix(lua_State* L) {
  double m[16];
  Sixteen(L, m, "MultMatrix");
  glMultMatrixd(m);
  return 0;
}

int GlOrtho(lua_State* L) {
  double v[6];
  Six(L, v, "Ortho");
  glOrtho(v[0], v[1], v[2], v[3], v[4], v[5]);
  return 0;
}

int GlPopMatrix(lua_State*) {
  glPopMatrix();
  return 0;
}

int GlPushMatrix(lua_State*) {
  glPushMatrix();
  return 0;
}

int GlRotate(lua_State* L) {
  glRotated(GlNumber(L, 1, "Rotate"), GlNumber(L, 2, "Rotate"), GlNumber(L, 3, "Rotate"),
            GlNumber(L, 4, "Rotate"));
  return 0;
}

int GlScale(lua_State* L) {
  glScaled(GlNumber(L, 1, "Scale"), GlNumber(L, 2, "Scale"), GlNumber(L, 3, "Scale"));
  return 0;
}

int GlTranslate(lua_State* L) {
  glTranslated(GlNumber(L, 1, "Translate"), GlNumber(L, 2, "Translate"), GlNumber(L, 3, "Translate"));
  return 0;
}

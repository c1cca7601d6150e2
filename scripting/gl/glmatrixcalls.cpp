// gl calls of the matrix stacks.
#include <GL/glew.h>

#include <lua.hpp>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glcalls.h"
#include "scripting/gl/gldisplaylists.h"
#include "scripting/gl/gltransform.h"

namespace {

// GlArgError has to leave by a Lua error, since nothing is returned to tell the callers that m is
// incomplete.
void Sixteen(lua_State* L, double* m, const char* fn) {
  if (GlVector(L, 1, m, 16, fn) != 16) GlArgError(L, fn);
}

void Six(lua_State* L, double* v, const char* fn) {
  for (int i = 0; i < 6; ++i) v[i] = GlNumber(L, i + 1, fn);
}

// A list being recorded keeps the call for pricing its replays.
void Record(lua_State* L, GlMatrixCall call, const double* v, const char* fn) {
  // The kind of matrix call travels in the GLenum slot. The count comes from the kind, not from
  // the caller, so v must hold at least that many numbers.
  GlListAddCall(L, GlListOpKind::kMatrixCall, static_cast<GLenum>(call), v, GlMatrixCallNumbers(call), fn);
}

}  // namespace

int GlFrustum(lua_State* L) {
  double v[6];
  Six(L, v, "Frustum");
  // Recorded after the arguments are read and before OpenGL runs the call, the order the other
  // calls here keep too.
  Record(L, GlMatrixCall::kFrustum, v, "Frustum");
  glFrustum(v[0], v[1], v[2], v[3], v[4], v[5]);
  return 0;
}

int GlLoadIdentity(lua_State* L) {
  GlListAddCall(L, GlListOpKind::kLoadIdentity, 0, nullptr, 0, "LoadIdentity");
  glLoadIdentity();
  return 0;
}

int GlLoadMatrix(lua_State* L) {
  double m[16];
  Sixteen(L, m, "LoadMatrix");
  Record(L, GlMatrixCall::kLoadMatrix, m, "LoadMatrix");
  // OpenGL takes the sixteen numbers column by column, so a translation sits in m[12] to m[14].
  glLoadMatrixd(m);
  return 0;
}

int GlMatrixMode(lua_State* L) {
  const GLenum mode = GlEnum(L, 1, "MatrixMode");
  // Later matrix calls act on the stack chosen here, so the walk of a replay needs the mode in
  // order with them.
  GlListAddCall(L, GlListOpKind::kMatrixMode, mode, nullptr, 0, "MatrixMode");
  glMatrixMode(mode);
  return 0;
}

int GlMultMatrix(lua_State* L) {
  double m[16];
  Sixteen(L, m, "MultMatrix");
  Record(L, GlMatrixCall::kMultMatrix, m, "MultMatrix");
  // The current matrix is multiplied on the right, so m acts on vertices before the transforms set
  // earlier.
  glMultMatrixd(m);
  return 0;
}

int GlOrtho(lua_State* L) {
  double v[6];
  Six(L, v, "Ortho");
  Record(L, GlMatrixCall::kOrtho, v, "Ortho");
  glOrtho(v[0], v[1], v[2], v[3], v[4], v[5]);
  return 0;
}

int GlPopMatrix(lua_State* L) {
  GlListAddCall(L, GlListOpKind::kPopMatrix, 0, nullptr, 0, "PopMatrix");
  glPopMatrix();
  return 0;
}

int GlPushMatrix(lua_State* L) {
  GlListAddCall(L, GlListOpKind::kPushMatrix, 0, nullptr, 0, "PushMatrix");
  glPushMatrix();
  return 0;
}

int GlRotate(lua_State* L) {
  double v[4];
  for (int i = 0; i < 4; ++i) v[i] = GlNumber(L, i + 1, "Rotate");
  Record(L, GlMatrixCall::kRotate, v, "Rotate");
  // The angle comes first, in degrees, then the axis x, y, z.
  glRotated(v[0], v[1], v[2], v[3]);
  return 0;
}

int GlScale(lua_State* L) {
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = GlNumber(L, i + 1, "Scale");
  Record(L, GlMatrixCall::kScale, v, "Scale");
  glScaled(v[0], v[1], v[2]);
  return 0;
}

int GlTranslate(lua_State* L) {
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = GlNumber(L, i + 1, "Translate");
  Record(L, GlMatrixCall::kTranslate, v, "Translate");
  glTranslated(v[0], v[1], v[2]);
  return 0;
}

// gl calls that set OpenGL state: capabilities, buffers, tests, blending, lighting and fog.
#include <GL/glew.h>

#include <lua.hpp>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glarrays.h"
#include "scripting/gl/glcalls.h"
#include "scripting/gl/gldisplaylists.h"
#include "scripting/gl/gldrawwork.h"

namespace {

// Four numbers, as one table or separately.
void Four(lua_State* L, double* v, const char* fn) {
  // Callers read all four values straight afterwards, so this relies on GlArgError raising rather
  // than returning.
  if (GlVector(L, 1, v, 4, fn) != 4) GlArgError(L, fn);
}

}  // namespace

int GlAccum(lua_State* L) {
  GLenum op = GlEnum(L, 1, "Accum");
  auto value = static_cast<GLfloat>(GlNumber(L, 2, "Accum"));
  // Both arguments are read by now, so a bad one raises before the draw target is touched.
  GlDrawTarget(L, "Accum");
  glAccum(op, value);
  return 0;
}

int GlAlphaFunc(lua_State* L) {
  glAlphaFunc(GlEnum(L, 1, "AlphaFunc"), static_cast<GLclampf>(GlNumber(L, 2, "AlphaFunc")));
  return 0;
}

int GlBlendFunc(lua_State* L) {
  // C++ sets no order between the two reads. Each names its own slot, so the order decides only
  // which of two bad arguments is reported.
  glBlendFunc(GlEnum(L, 1, "BlendFunc"), GlEnum(L, 2, "BlendFunc"));
  return 0;
}

int GlClear(lua_State* L) {
  GLenum mask = GlEnum(L, 1, "Clear");
  GlDrawTarget(L, "Clear");
  glClear(mask);
  return 0;
}

int GlClearAccum(lua_State* L) {
  double v[4];
  Four(L, v, "ClearAccum");
  glClearAccum(static_cast<GLfloat>(v[0]), static_cast<GLfloat>(v[1]), static_cast<GLfloat>(v[2]),
               static_cast<GLfloat>(v[3]));
  return 0;
}

int GlClearColor(lua_State* L) {
  double v[4];
  Four(L, v, "ClearColor");
  glClearColor(static_cast<GLclampf>(v[0]), static_cast<GLclampf>(v[1]), static_cast<GLclampf>(v[2]),
               static_cast<GLclampf>(v[3]));
  return 0;
}

int GlClearDepth(lua_State* L) {
  glClearDepth(GlNumber(L, 1, "ClearDepth"));
  return 0;
}

int GlClearIndex(lua_State* L) {
  glClearIndex(static_cast<GLfloat>(GlNumber(L, 1, "ClearIndex")));
  return 0;
}

int GlClearStencil(lua_State* L) {
  glClearStencil(GlInt(L, 1, "ClearStencil"));
  return 0;
}

int GlClipPlane(lua_State* L) {
  GLenum plane = GlEnum(L, 1, "ClipPlane");
  double v[4];
  if (GlVector(L, 2, v, 4, "ClipPlane") != 4) return GlArgError(L, "ClipPlane");
  // The array goes in uncast because glClipPlane takes doubles. OpenGL transforms the plane by the
  // modelview matrix current at this call, so later matrix changes do not move it.
  glClipPlane(plane, v);
  return 0;
}

int GlColorMask(lua_State* L) {
  // Lua truth applies: a missing argument or nil is false, but the number 0 is true. ColorMask()
  // therefore blocks all four channels, while ColorMask(0, 0, 0, 0) opens them all.
  glColorMask(lua_toboolean(L, 1) ? GL_TRUE : GL_FALSE, lua_toboolean(L, 2) ? GL_TRUE : GL_FALSE,
              lua_toboolean(L, 3) ? GL_TRUE : GL_FALSE, lua_toboolean(L, 4) ? GL_TRUE : GL_FALSE);
  return 0;
}

int GlColorMaterial(lua_State* L) {
  glColorMaterial(GlEnum(L, 1, "ColorMaterial"), GlEnum(L, 2, "ColorMaterial"));
  return 0;
}

int GlCullFace(lua_State* L) {
  glCullFace(GlEnum(L, 1, "CullFace"));
  return 0;
}

int GlDepthFunc(lua_State* L) {
  glDepthFunc(GlEnum(L, 1, "DepthFunc"));
  return 0;
}

int GlDepthMask(lua_State* L) {
  // As in ColorMask, DepthMask(0) leaves depth writes on; only false, nil or no argument turns
  // them off.
  glDepthMask(lua_toboolean(L, 1) ? GL_TRUE : GL_FALSE);
  return 0;
}

int GlDepthRange(lua_State* L) {
  glDepthRange(GlNumber(L, 1, "DepthRange"), GlNumber(L, 2, "DepthRange"));
  return 0;
}

int GlDisable(lua_State* L) {
  GLenum cap = GlEnum(L, 1, "Disable");
  // The check is given the capability because its answer depends on which one is switched. It has
  // to run before OpenGL sees the change.
  GlRequireArrayCapOutsideBegin(L, cap, "Disable");
  glDisable(cap);
  return 0;
}

int GlDrawBuffer(lua_State* L) {
  glDrawBuffer(GlEnum(L, 1, "DrawBuffer"));
  return 0;
}

int GlEnable(lua_State* L) {
  GLenum cap = GlEnum(L, 1, "Enable");
  GlRequireArrayCapOutsideBegin(L, cap, "Enable");
  glEnable(cap);
  return 0;
}

int GlFinish(lua_State*) {
  glFinish();
  return 0;
}

int GlFlush(lua_State*) {
  glFlush();
  return 0;
}

int GlFog(lua_State* L) {
  GLenum name = GlEnum(L, 1, "Fog");
  GlParam value = GlReadParam(L, 2, kGlParamTable | kGlParamNumber | kGlParamString, "Fog");
  // The kind read picks the OpenGL variant: a table such as a colour goes as a vector, a density
  // of 0.5 as a float, and a named mode as the integer of its enum.
  if (value.kind == GlParam::kVector) {
    glFogfv(name, value.floats);
  } else if (value.kind == GlParam::kNumber) {
    glFogf(name, value.floats[0]);
  } else {
    glFogi(name, value.integer);
  }
  return 0;
}

int GlFrontFace(lua_State* L) {
  glFrontFace(GlEnum(L, 1, "FrontFace"));
  return 0;
}

int GlHint(lua_State* L) {
  glHint(GlEnum(L, 1, "Hint"), GlEnum(L, 2, "Hint"));
  return 0;
}

int GlIndexMask(lua_State* L) {
  glIndexMask(GlMask(L, 1, "IndexMask"));
  return 0;
}

int GlLight(lua_State* L) {
  GLenum light = GlEnum(L, 1, "Light");
  GLenum name = GlEnum(L, 2, "Light");
  // Strings are not accepted here, so whatever is not a vector below is a number and floats[0]
  // holds it.
  GlParam value = GlReadParam(L, 3, kGlParamTable | kGlParamNumber, "Light");
  if (value.kind == GlParam::kVector) {
    glLightfv(light, name, value.floats);
  } else {
    glLightf(light, name, value.floats[0]);
  }
  return 0;
}

int GlLightModel(lua_State* L) {
  GLenum name = GlEnum(L, 1, "LightModel");
  GlParam value = GlReadParam(L, 2, kGlParamTable | kGlParamNumber, "LightModel");
  if (value.kind == GlParam::kVector) {
    glLightModelfv(name, value.floats);
  } else {
    glLightModelf(name, value.floats[0]);
  }
  return 0;
}

int GlLineStipple(lua_State* L) {
  // OpenGL's stipple pattern is 16 bits wide, so higher bits of the mask are dropped: 0x1F0F0
  // becomes 0xF0F0.
  glLineStipple(GlInt(L, 1, "LineStipple"), static_cast<GLushort>(GlMask(L, 2, "LineStipple")));
  return 0;
}

int GlLineWidth(lua_State* L) {
  auto width = static_cast<GLfloat>(GlNumber(L, 1, "LineWidth"));
  // Widened back from the float, not taken from the script's number, so the list entry and OpenGL
  // get the same width: 0.1 is kept as about 0.1000000015.
  const double kept = width;
  // The list entry is made before the OpenGL call, so if it raises, the line width is still
  // unchanged.
  GlListAddCall(L, GlListOpKind::kLineWidth, 0, &kept, 1, "LineWidth");
  glLineWidth(width);
  return 0;
}

int GlLogicOp(lua_State* L) {
  glLogicOp(GlEnum(L, 1, "LogicOp"));
  return 0;
}

int GlMaterial(lua_State* L) {
  GLenum face = GlEnum(L, 1, "Material");
  GLenum name = GlEnum(L, 2, "Material");
  GlParam value = GlReadParam(L, 3, kGlParamTable | kGlParamNumber, "Material");
  if (value.kind == GlParam::kVector) {
    glMaterialfv(face, name, value.floats);
  } else {
    glMaterialf(face, name, value.floats[0]);
  }
  return 0;
}

int GlPointSize(lua_State* L) {
  auto size = static_cast<GLfloat>(GlNumber(L, 1, "PointSize"));
  // Holds the size after its rounding to float, for the same reason as in LineWidth.
  const double kept = size;
  GlListAddCall(L, GlListOpKind::kPointSize, 0, &kept, 1, "PointSize");
  glPointSize(size);
  return 0;
}

int GlPolygonMode(lua_State* L) {
  const GLenum face = GlEnum(L, 1, "PolygonMode");
  const GLenum mode = GlEnum(L, 2, "PolygonMode");
  // The entry has one integer operand, used for the face, so the mode travels among the numbers. A
  // double holds any 32-bit enum exactly.
  const double kept = mode;
  GlListAddCall(L, GlListOpKind::kPolygonMode, face, &kept, 1, "PolygonMode");
  glPolygonMode(face, mode);
  return 0;
}

int GlPolygonOffset(lua_State* L) {
  glPolygonOffset(static_cast<GLfloat>(GlNumber(L, 1, "PolygonOffset")),
                  static_cast<GLfloat>(GlNumber(L, 2, "PolygonOffset")));
  return 0;
}

int GlPopAttrib(lua_State* L) {
  // The entry carries no operands: what is restored depends on the attribute stack at the time of
  // the call.
  GlListAddCall(L, GlListOpKind::kPopAttrib, 0, nullptr, 0, "PopAttrib");
  glPopAttrib();
  return 0;
}

int GlPopClientAttrib(lua_State* L) {
  // OpenGL runs client attribute calls at once even while a list is compiled, so there is no list
  // entry to add here, unlike in PopAttrib.
  GlRequireOutsideBegin(L, "PopClientAttrib");
  glPopClientAttrib();
  return 0;
}

int GlPushAttrib(lua_State* L) {
  const GLbitfield mask = GlEnum(L, 1, "PushAttrib");
  // The same mask goes to the entry and to OpenGL, so both speak of the same attribute groups.
  GlListAddCall(L, GlListOpKind::kPushAttrib, mask, nullptr, 0, "PushAttrib");
  glPushAttrib(mask);
  return 0;
}

int GlPushClientAttrib(lua_State* L) {
  glPushClientAttrib(GlEnum(L, 1, "PushClientAttrib"));
  return 0;
}

int GlReadBuffer(lua_State* L) {
  glReadBuffer(GlEnum(L, 1, "ReadBuffer"));
  return 0;
}

int GlScissor(lua_State* L) {
  // The four reads may run in any order, which is harmless since each has a fixed slot: x, y,
  // width, height.
  glScissor(GlInt(L, 1, "Scissor"), GlInt(L, 2, "Scissor"), GlInt(L, 3, "Scissor"), GlInt(L, 4, "Scissor"));
  return 0;
}

int GlShadeModel(lua_State* L) {
  glShadeModel(GlEnum(L, 1, "ShadeModel"));
  return 0;
}

int GlStencilFunc(lua_State* L) {
  glStencilFunc(GlEnum(L, 1, "StencilFunc"), GlInt(L, 2, "StencilFunc"), GlMask(L, 3, "StencilFunc"));
  return 0;
}

int GlStencilMask(lua_State* L) {
  glStencilMask(GlMask(L, 1, "StencilMask"));
  return 0;
}

int GlStencilOp(lua_State* L) {
  glStencilOp(GlEnum(L, 1, "StencilOp"), GlEnum(L, 2, "StencilOp"), GlEnum(L, 3, "StencilOp"));
  return 0;
}

int GlViewport(lua_State* L) {
  GLint v[4];
  // All four are read before anything else happens, so a bad height raises with neither the list
  // nor the viewport changed.
  for (int i = 0; i < 4; ++i) v[i] = GlInt(L, i + 1, "Viewport");
  // GLint values convert to double without loss, so the entry matches what glViewport receives
  // below.
  const double kept[4] = {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
                          static_cast<double>(v[3])};
  GlListAddCall(L, GlListOpKind::kViewport, 0, kept, 4, "Viewport");
  glViewport(v[0], v[1], v[2], v[3]);
  return 0;
}

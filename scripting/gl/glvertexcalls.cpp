// gl calls of immediate mode, display lists and evaluators.
#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <lua.hpp>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glarrays.h"
#include "scripting/gl/glcalls.h"
#include "scripting/gl/gldisplaylists.h"
#include "scripting/gl/gldrawwork.h"

namespace {

// Points of the grid lines first to last; none when last comes first.
int64_t MeshLine(GLint first, GLint last) {
  return last < first ? 0 : int64_t{last} - first + 1;
}

// Components of each evaluator map target; 0 for a target OpenGL rejects before reading.
int MapComponents(GLenum target) {
  // GlMap takes this as the least number of columns its points need, and GlGetMap multiplies by it
  // to size its result.
  switch (target) {
    case GL_MAP1_INDEX:
    case GL_MAP2_INDEX:
    case GL_MAP1_TEXTURE_COORD_1:
    case GL_MAP2_TEXTURE_COORD_1:
      return 1;
    case GL_MAP1_TEXTURE_COORD_2:
    case GL_MAP2_TEXTURE_COORD_2:
      return 2;
    case GL_MAP1_NORMAL:
    case GL_MAP2_NORMAL:
    case GL_MAP1_TEXTURE_COORD_3:
    case GL_MAP2_TEXTURE_COORD_3:
    case GL_MAP1_VERTEX_3:
    case GL_MAP2_VERTEX_3:
      return 3;
    case GL_MAP1_COLOR_4:
    case GL_MAP2_COLOR_4:
    case GL_MAP1_TEXTURE_COORD_4:
    case GL_MAP2_TEXTURE_COORD_4:
    case GL_MAP1_VERTEX_4:
    case GL_MAP2_VERTEX_4:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

int GlArrayElement(lua_State* L) {
  GLint i = GlInt(L, 1, "ArrayElement");
  if (i < 0) return GlArgError(L, "ArrayElement");
  // Element i needs arrays of i + 1 elements: index 4 needs 5. The check precedes the call because
  // OpenGL reads the arrays without knowing their length.
  GlCheckArrays(L, static_cast<size_t>(i) + 1, "ArrayElement");
  GlDrawArrayVertex(L, static_cast<size_t>(i), "ArrayElement");
  glArrayElement(i);
  return 0;
}

int GlBegin(lua_State* L) {
  GLenum mode = GlEnum(L, 1, "Begin");
  GlDrawBegin(L, mode, "Begin");
  // Noted before glBegin, while GlEnd notes the end after glEnd, so the noted span encloses
  // OpenGL's own.
  GlNoteBegin();
  glBegin(mode);
  return 0;
}

int GlCallList(lua_State* L) {
  GLuint list = GlUint(L, 1, "CallList");
  // The base is 0 because glCallList takes the name as it is; the list base applies to glCallLists
  // alone.
  GlDrawLists(L, &list, 1, 0, "CallList");
  GlListAddCall(L, GlListOpKind::kCallList, list, nullptr, 0, "CallList");
  glCallList(list);
  return 0;
}

// A list recording a CallLists could not be priced: the base its names add to may change in a replay.
int GlCallLists(lua_State* L) {
  if (GlListRecorded()) {
    return luaL_error(
        L, "gl.CallLists : a list being recorded cannot call lists by name, their base may change");
  }
  GlArray lists = GlReadArray(L, 1, GlElement::kUint, GlStorage::kTemporary, "CallLists");
  GLint base = 0;
  // OpenGL adds this base to each name, so the work has to be counted with it too: with base 100,
  // names 1 and 2 run lists 101 and 102.
  glGetIntegerv(GL_LIST_BASE, &base);
  GlDrawLists(L, static_cast<const GLuint*>(lists.data), lists.count(), static_cast<GLuint>(base),
              "CallLists");
  glCallLists(static_cast<GLsizei>(lists.count()), GL_UNSIGNED_INT, lists.data);
  GlFreeArray(lists, GlStorage::kTemporary);
  return 0;
}

int GlColor(lua_State* L) {
  double v[4];
  int n = GlVector(L, 1, v, 4, "Color");
  // With three components OpenGL sets alpha to 1. Fewer than three are an error.
  if (n == 3) {
    glColor3dv(v);
  } else if (n == 4) {
    glColor4dv(v);
  } else {
    return GlArgError(L, "Color");
  }
  return 0;
}

int GlDeleteLists(lua_State* L) {
  GLuint first = GlUint(L, 1, "DeleteLists");
  GLsizei range = GlNameCount(L, 2, "DeleteLists");
  // GlForgetLists runs while the lists still exist and GlListsDeleted once OpenGL has dropped
  // them; keep the two on their sides of the call.
  GlForgetLists(L, first, range);
  glDeleteLists(first, range);
  GlListsDeleted(first, range);
  return 0;
}

int GlDrawArrays(lua_State* L) {
  GLenum mode = GlEnum(L, 1, "DrawArrays");
  GLint first = GlInt(L, 2, "DrawArrays");
  GLint count = GlInt(L, 3, "DrawArrays");
  // A count of 0 draws nothing and a negative one is refused by OpenGL, so neither needs its
  // arrays checked.
  if (count > 0) {
    if (first < 0) return GlArgError(L, "DrawArrays");
    // Added as size_t, since first + count could overflow a GLint. First 10 and count 5 need 15
    // elements.
    GlCheckArrays(L, static_cast<size_t>(first) + static_cast<size_t>(count), "DrawArrays");
    // This is another overload, taking the draw's details, and not a call of this function to
    // itself.
    GlDrawArrays(L, mode, first, static_cast<size_t>(count), nullptr, "DrawArrays");
  }
  glDrawArrays(mode, first, count);
  return 0;
}

// The indices are client memory: an element buffer the program left bound is set aside for the call.
int GlDrawElements(lua_State* L) {
  GLenum mode = GlEnum(L, 1, "DrawElements");
  GlArray indices = GlReadArray(L, 2, GlElement::kUint, GlStorage::kTemporary, "DrawElements");
  const GLuint* index = static_cast<const GLuint*>(indices.data);
  size_t vertices = 0;
  for (size_t i = 0; i < indices.count(); ++i) {
    // Ends as the highest index plus one: indices 2, 7, 3 need 8 elements, and an empty list needs
    // none. The cast comes before the + 1 so that the largest GLuint does not wrap to 0.
    if (index[i] >= vertices) vertices = static_cast<size_t>(index[i]) + 1;
  }
  GlCheckArrays(L, vertices, "DrawElements");
  GlDrawArrays(L, mode, 0, indices.count(), index, "DrawElements");
  GLint buffer = 0;
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffer);
  // With a buffer bound, OpenGL would read the pointer as an offset into that buffer. The binding
  // is put back after the draw, so the program finds its state unchanged.
  if (buffer) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDrawElements(mode, static_cast<GLsizei>(indices.count()), GL_UNSIGNED_INT, indices.data);
  if (buffer) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(buffer));
  GlFreeArray(indices, GlStorage::kTemporary);
  return 0;
}

int GlEdgeFlag(lua_State* L) {
  // Lua's idea of truth applies: nil, false or no argument clears the flag, while the number 0
  // sets it.
  glEdgeFlag(lua_toboolean(L, 1) ? GL_TRUE : GL_FALSE);
  return 0;
}

int GlEnd(lua_State* L) {
  GlDrawEnd(L, "End");
  glEnd();
  GlNoteEnd();
  return 0;
}

int GlEndList(lua_State*) {
  glEndList();
  GlListEnded();
  return 0;
}

int GlEvalCoord(lua_State* L) {
  double v[2];
  int n = GlVector(L, 1, v, 2, "EvalCoord");
  // The work is counted before OpenGL evaluates. The vertex is unplaced because its position comes
  // from the evaluator map and not from the arguments.
  if (n == 1 || n == 2) {
    GlDrawEvaluated(L, n, "EvalCoord");
    GlDrawUnplacedVertex(L, "EvalCoord");
  }
  if (n == 1) {
    glEvalCoord1dv(v);
  } else if (n == 2) {
    glEvalCoord2dv(v);
  } else {
    return GlArgError(L, "EvalCoord");
  }
  return 0;
}

int GlEvalMesh(lua_State* L) {
  GLenum mode = GlEnum(L, 1, "EvalMesh");
  GLint i1 = GlInt(L, 2, "EvalMesh");
  GLint i2 = GlInt(L, 3, "EvalMesh");
  // The number of arguments picks the form: with five or more it is a surface mesh, otherwise a
  // curve, whose second side counts as a single line.
  bool two = lua_gettop(L) >= 5;
  GLint j1 = two ? GlInt(L, 4, "EvalMesh") : 0;
  GLint j2 = two ? GlInt(L, 5, "EvalMesh") : 0;
  // Two full GLint ranges make 2^64 points, past int64_t.
  int64_t points = 0;
  if (__builtin_mul_overflow(MeshLine(i1, i2), two ? MeshLine(j1, j2) : 1, &points) ||
      points > kMaxMeshPoints) {
    return GlArgError(L, "EvalMesh");
  }
  // Grid lines and cells along each side; a wrong mode draws nothing, counted as the most.
  const int64_t cells_i = std::max<int64_t>(MeshLine(i1, i2) - 1, 0);
  const int64_t cells_j = two ? std::max<int64_t>(MeshLine(j1, j2) - 1, 0) : 0;
  // Lines run along both sides: a grid of 5 by 3 points has 4 * 3 + 5 * 2 = 22 segments and 4 * 2
  // = 8 cells. Neither product exceeds twice the points, which have passed the limit above.
  const int64_t lines = two ? cells_i * MeshLine(j1, j2) + MeshLine(i1, i2) * cells_j : cells_i;
  const int64_t primitives = mode == GL_POINT  ? 0
                             : mode == GL_LINE ? lines
                             : mode == GL_FILL ? cells_i * cells_j
                                               : points;
  // Lines and polygons evaluate each grid point twice: along one side, then the other or the next row.
  const int64_t evaluations = mode == GL_POINT ? points : 2 * points;
  GlDrawMesh(L, two ? 2 : 1, points, evaluations, mode == GL_LINE || mode == GL_FILL ? 0 : points, primitives,
             "EvalMesh");
  if (two) {
    glEvalMesh2(mode, i1, i2, j1, j2);
  } else {
    glEvalMesh1(mode, i1, i2);
  }
  return 0;
}

int GlEvalPoint(lua_State* L) {
  GLint i = GlInt(L, 1, "EvalPoint");
  // For a curve j is a placeholder that is never passed on. The same argument count decides the
  // dimensions counted and the OpenGL call below, so the tests must agree.
  GLint j = lua_gettop(L) < 2 ? 0 : GlInt(L, 2, "EvalPoint");
  GlDrawEvaluated(L, lua_gettop(L) < 2 ? 1 : 2, "EvalPoint");
  GlDrawUnplacedVertex(L, "EvalPoint");
  if (lua_gettop(L) < 2) {
    glEvalPoint1(i);
  } else {
    glEvalPoint2(i, j);
  }
  return 0;
}

int GlGenLists(lua_State* L) {
  GLsizei range = GlNameCount(L, 1, "GenLists");
  // Charged before the names exist, then noted with the first name OpenGL gave. That name is 0
  // when OpenGL could not make the range, and the script receives the 0.
  GlChargeGenLists(L, range);
  GLuint first = glGenLists(range);
  GlNoteGenLists(L, first, range);
  lua_pushnumber(L, first);
  return 1;
}

// Returns the map's order, domain or control points as a table.
int GlGetMap(lua_State* L) {
  GLenum target = GlEnum(L, 1, "GetMap");
  GLenum query = GlEnum(L, 2, "GetMap");
  // Relies on OpenGL numbering the surface targets consecutively from GL_MAP2_COLOR_4 to
  // GL_MAP2_VERTEX_4.
  bool two = target >= GL_MAP2_COLOR_4 && target <= GL_MAP2_VERTEX_4;
  // A target OpenGL refuses leaves the zeros, so a query for its control points counts none.
  GLint order[2] = {0, 0};
  glGetMapiv(target, GL_ORDER, order);
  size_t count = 0;
  if (query == GL_ORDER) {
    count = two ? 2 : 1;
  } else if (query == GL_DOMAIN) {
    count = two ? 4 : 2;
  } else if (query == GL_COEFF) {
    // The number of control points times their components: a GL_MAP2_VERTEX_3 map of orders 4 and
    // 3 holds 4 * 3 * 3 = 36 numbers.
    count = static_cast<size_t>(order[0]) * (two ? order[1] : 1) * MapComponents(target);
  } else {
    return GlError(L, "incorrect string argument", "GetMap");
  }
  // A userdata holds the results, so the collector frees it whatever happens next.
  auto* values = static_cast<GLdouble*>(lua_newuserdata(L, (count ? count : 1) * sizeof(GLdouble)));
  glGetMapdv(target, query, values);
  GlPushTable(L, values, count, GlElement::kDouble);
  return 1;
}

int GlIndex(lua_State* L) {
  double v[1];
  if (GlVector(L, 1, v, 1, "Index") != 1) return GlArgError(L, "Index");
  glIndexdv(v);
  return 0;
}

int GlIsList(lua_State* L) {
  lua_pushboolean(L, glIsList(GlUint(L, 1, "IsList")));
  return 1;
}

int GlListBase(lua_State* L) {
  // Nothing is noted here, as GlCallLists asks OpenGL for the base when it needs it.
  glListBase(GlUint(L, 1, "ListBase"));
  return 0;
}

// Map(target, u1, u2, points) for a curve, Map(target, u1, u2, v1, v2, uorder, points) for a
// surface; the points are rows of control point components.
int GlMap(lua_State* L) {
  GLenum target = GlEnum(L, 1, "Map");
  double u1 = GlNumber(L, 2, "Map");
  double u2 = GlNumber(L, 3, "Map");
  bool surface = lua_gettop(L) >= 7;
  int points_index = surface ? 7 : 4;
  double v1 = surface ? GlNumber(L, 4, "Map") : 0;
  double v2 = surface ? GlNumber(L, 5, "Map") : 0;
  // A curve takes 1, which lets any number of rows pass the division test below. An order under 1
  // is refused before it can become a divisor.
  GLint uorder = surface ? GlInt(L, 6, "Map") : 1;
  if (!lua_istable(L, points_index) || uorder < 1) return GlArgError(L, "Map");
  GlArray points = GlRead2D(L, points_index, GlElement::kDouble, GlStorage::kTemporary, "Map");
  // OpenGL reads MapComponents numbers from each row, so shorter rows would send it past their
  // end; longer ones are stepped over by the stride. The rows must also fill the surface evenly.
  if (points.cols < static_cast<size_t>(MapComponents(target)) || points.rows % uorder != 0) {
    return GlArgError(L, "Map");
  }
  GLint stride = static_cast<GLint>(points.cols);
  GLint rows = static_cast<GLint>(points.rows);
  const GLdouble* data = static_cast<const GLdouble*>(points.data);
  if (surface) {
    GLint vorder = rows / uorder;
    // Points along v are adjacent and a step along u skips a whole run of them. With 12 rows of 3
    // columns and uorder 4, vorder is 3, the v stride 3 and the u stride 9 doubles.
    glMap2d(target, u1, u2, stride * vorder, uorder, v1, v2, stride, vorder, data);
  } else {
    glMap1d(target, u1, u2, stride, rows, data);
  }
  // glMap copies the control points, so the array is not needed after the call.
  GlFreeArray(points, GlStorage::kTemporary);
  return 0;
}

int GlMapGrid(lua_State* L) {
  GLint un = GlInt(L, 1, "MapGrid");
  double u1 = GlNumber(L, 2, "MapGrid");
  double u2 = GlNumber(L, 3, "MapGrid");
  // The surface form needs all six arguments; with fewer, just the first three are used.
  if (lua_gettop(L) < 6) {
    glMapGrid1d(un, u1, u2);
  } else {
    glMapGrid2d(un, u1, u2, GlInt(L, 4, "MapGrid"), GlNumber(L, 5, "MapGrid"), GlNumber(L, 6, "MapGrid"));
  }
  return 0;
}

int GlNewList(lua_State* L) {
  GLuint list = GlUint(L, 1, "NewList");
  GLenum mode = GlEnum(L, 2, "NewList");
  const bool charged = GlChargeNewList(L, list);
  // OpenGL refuses a list 0, a wrong mode and a second NewList before EndList.
  GLint before = 0;
  // GL_LIST_INDEX is 0 while no list is being built. Reading it on both sides of glNewList tells
  // whether this call opened one, without touching OpenGL's error state.
  glGetIntegerv(GL_LIST_INDEX, &before);
  glNewList(list, mode);
  GLint after = 0;
  glGetIntegerv(GL_LIST_INDEX, &after);
  // A NewList inside another list finds before already set, so it does not pass for a start even
  // though after is set too.
  const bool started = before == 0 && after != 0;
  if (started) GlListStarted(list, mode);
  // Called whether or not the list started, so that it learns of a charge made for a list OpenGL
  // refused.
  GlNoteNewList(L, list, charged, started);
  return 0;
}

int GlNormal(lua_State* L) {
  double v[3];
  if (GlVector(L, 1, v, 3, "Normal") != 3) return GlArgError(L, "Normal");
  glNormal3dv(v);
  return 0;
}

int GlRasterPos(lua_State* L) {
  double v[4];
  int n = GlVector(L, 1, v, 4, "RasterPos");
  // Coordinates not given are taken by OpenGL as z = 0 and w = 1.
  if (n == 2) {
    glRasterPos2dv(v);
  } else if (n == 3) {
    glRasterPos3dv(v);
  } else if (n == 4) {
    glRasterPos4dv(v);
  } else {
    return GlArgError(L, "RasterPos");
  }
  return 0;
}

int GlRect(lua_State* L) {
  double v[4];
  // Two forms are accepted: two corner tables, or four plain values. Rect({0, 0}, {4, 3}) and
  // Rect(0, 0, 4, 3) both fill v with 0, 0, 4, 3.
  if (lua_istable(L, 1)) {
    double second[2];
    if (GlVector(L, 1, v, 2, "Rect") != 2 || !lua_istable(L, 2) || GlVector(L, 2, second, 2, "Rect") != 2) {
      return GlArgError(L, "Rect");
    }
    v[2] = second[0];
    v[3] = second[1];
  } else if (GlVector(L, 1, v, 4, "Rect") != 4) {
    return GlArgError(L, "Rect");
  }
  GlDrawRect(L, v, "Rect");
  glRectd(v[0], v[1], v[2], v[3]);
  return 0;
}

int GlTexCoord(lua_State* L) {
  double v[4];
  int n = GlVector(L, 1, v, 4, "TexCoord");
  // OpenGL fills in the coordinates left out: 0 for the second and third, 1 for the fourth.
  if (n == 1) {
    glTexCoord1dv(v);
  } else if (n == 2) {
    glTexCoord2dv(v);
  } else if (n == 3) {
    glTexCoord3dv(v);
  } else if (n == 4) {
    glTexCoord4dv(v);
  } else {
    return GlArgError(L, "TexCoord");
  }
  return 0;
}

int GlVertex(lua_State* L) {
  double v[4];
  int n = GlVector(L, 1, v, 4, "Vertex");
  // The count goes along because the entries of v past n are not set. A vertex with fewer than two
  // coordinates is not counted, as it ends in the error below.
  if (n >= 2) GlDrawVertex(L, v, n, "Vertex");
  if (n == 2) {
    glVertex2dv(v);
  } else if (n == 3) {
    glVertex3dv(v);
  } else if (n == 4) {
    glVertex4dv(v);
  } else {
    return GlArgError(L, "Vertex");
  }
  return 0;
}

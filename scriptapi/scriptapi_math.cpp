// Script API: vectors, quaternions and poses as Lua tables, and the corner frames of regular solids.
// A vector is {x, y, z}, a quaternion {w, x, y, z}, a matrix 16 numbers column by column.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <lua.hpp>
#include <sstream>
#include <vector>

#include "arena/halfedgemesh.h"
#include "scriptapi/scriptapi.h"
#include "scripting/lua/scriptlog.h"
#include "utils/quaternion.h"

namespace scriptapi {

namespace {

// Entries 1 to n; all zero when the value is not a table.
template <class T>
void ReadEntries(lua_State* L, int index, int n, T* out) {
  for (int i = 0; i < n; ++i) {
    out[i] = 0;
    if (!lua_istable(L, index)) continue;
    lua_rawgeti(L, index, i + 1);
    out[i] = static_cast<T>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
}

template <class T>
void PushEntries(lua_State* L, int n, const T* values) {
  lua_createtable(L, n, 0);
  for (int i = 0; i < n; ++i) {
    lua_pushnumber(L, values[i]);
    lua_rawseti(L, -2, i + 1);
  }
}

// The quaternion (w, x, y, z) of a rotation matrix given row by row.
template <class T>
void MatrixToQuaternion(const T m[9], T q[4]) {
  auto at = [m](int row, int col) { return m[row * 3 + col]; };
  const T trace = at(0, 0) + at(1, 1) + at(2, 2);
  if (trace > T(-0.9)) {
    const T root = std::sqrt(trace + 1);
    const T s = T(0.5) / root;
    q[0] = root / 2;
    q[1] = (at(2, 1) - at(1, 2)) * s;
    q[2] = (at(0, 2) - at(2, 0)) * s;
    q[3] = (at(1, 0) - at(0, 1)) * s;
    return;
  }
  int i = 0;
  if (at(1, 1) > at(0, 0)) i = 1;
  if (at(2, 2) > at(i, i)) i = 2;
  const int j = (i + 1) % 3, k = (i + 2) % 3;
  const T r = std::sqrt(at(i, i) - at(j, j) - at(k, k) + 1);
  const T s = T(0.5) / r;
  q[0] = (at(k, j) - at(j, k)) * s;
  q[1 + i] = r / 2;
  q[1 + j] = (at(j, i) + at(i, j)) * s;
  q[1 + k] = (at(k, i) + at(i, k)) * s;
}

// One frame per face corner of the solid, each as a quaternion.
std::vector<std::array<float, 4>> SolidFrames(int kind, int subdivisions) {
  HalfEdgeMesh mesh;
  mesh.MakeSolid(kind);
  for (int n = 0; n < subdivisions; ++n) {
    HalfEdgeMesh finer;
    finer.SubdivideFaces(mesh);
    for (HalfEdgeMesh::Vertex& v : finer.vertices) {
      const math3::Vec3f& p = v.position;
      v.position = p * (1.0f / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    }
    mesh = finer;
  }
  std::vector<FaceFrame> frames;
  mesh.GetFaceTransforms(frames);
  std::vector<std::array<float, 4>> out(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) MatrixToQuaternion(frames[i].m, out[i].data());
  return out;
}

// Corner frames of the solid before any subdivision: one per half-edge.
size_t SolidCorners(int kind) {
  HalfEdgeMesh mesh;
  mesh.MakeSolid(kind);
  return mesh.half_edges.size();
}

// The log lines carry this function's name; they are what a script makes the program log.
void CrossProd_(const double a[3], const double b[3]) {
  for (const double* v : {a, b}) {
    std::ostringstream text;
    text << "[" << v[0] << ",\t" << v[1] << ",\t" << v[2] << "]";
    WriteScriptLine(__FUNCTION__, "CrossProdTest", "vector:");
    WriteScriptLine(__FUNCTION__, "CrossProdTest", text.str());
  }
}

}  // namespace

int MulQuatVec(lua_State* L) {
  if (lua_gettop(L) != 2) return luaL_error(L, "wrong number of arguments to MulQuatVector");
  if (!lua_istable(L, 1)) return luaL_error(L, "MulQuatVector : first argument must be a table");
  if (!lua_istable(L, 2)) return luaL_error(L, "MulQuatVector : second argument must be a table");
  double q[4], v[3];
  ReadEntries(L, 1, 4, q);
  ReadEntries(L, 2, 3, v);
  const math3::Vec3<double> r =
      QuatToMatrix3(math3::Quaterniond(q[0], q[1], q[2], q[3])) * math3::Vec3<double>(v[0], v[1], v[2]);
  const double out[3] = {r.x, r.y, r.z};
  PushEntries(L, 3, out);
  return 1;
}

int PolyhedraTransforms(lua_State* L) {
  int argc = lua_gettop(L);
  if (argc != 1 && argc != 2) return luaL_error(L, "wrong number of arguments to PolyhedraTransforms");
  const int kind = static_cast<int>(lua_tointeger(L, 1));
  const int subdivisions = argc == 2 ? static_cast<int>(lua_tointeger(L, 2)) : 0;
  // Each subdivision quadruples the corners, and the time and memory of building them.
  const size_t solid_corners = SolidCorners(kind);
  size_t corners = solid_corners;
  for (int n = 0; n < subdivisions && corners <= kMaxSolidCorners; ++n) corners *= 4;
  if (corners > kMaxSolidCorners) {
    return luaL_error(L, "PolyhedraTransforms : a solid has at most %d corner frames, not %d x 4^%d",
                      static_cast<int>(kMaxSolidCorners), static_cast<int>(solid_corners), subdivisions);
  }
  // The frames are copied into Lua's memory before the tables are built: no vector may be alive
  // while a Lua call raises. The mesh throws for a face that is not a triangle; the registration
  // turns that into a Lua error.
  auto* quaternions =
      static_cast<std::array<float, 4>*>(lua_newuserdata(L, corners * sizeof(std::array<float, 4>)));
  {
    const std::vector<std::array<float, 4>> frames = SolidFrames(kind, subdivisions);
    corners = std::min(corners, frames.size());
    std::copy(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(corners), quaternions);
  }
  lua_createtable(L, static_cast<int>(corners), 0);
  for (size_t i = 0; i < corners; ++i) {
    PushEntries(L, 4, quaternions[i].data());
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return 1;
}

int PosOriToMatrix(lua_State* L) {
  if (lua_gettop(L) != 2) return luaL_error(L, "wrong number of arguments to QuaternionToMatrix");
  if (!lua_istable(L, 1)) return luaL_error(L, "PosOriToMatrix : first argument must be a table");
  if (!lua_istable(L, 2)) return luaL_error(L, "PosOriToMatrix : second argument must be a table");
  double v[3], q[4];
  ReadEntries(L, 1, 3, v);
  ReadEntries(L, 2, 4, q);
  const math3::Matrix3<double> r = QuatToMatrix3(math3::Quaterniond(q[0], q[1], q[2], q[3]));
  double m[16] = {};
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) m[col * 4 + row] = r(row, col);
    m[12 + col] = v[col];
  }
  m[15] = 1;
  PushEntries(L, 16, m);
  return 1;
}

int MatrixToPosOri(lua_State* L) {
  if (lua_gettop(L) != 1) return luaL_error(L, "wrong number of arguments to MatrixToPosOri");
  if (!lua_istable(L, 1)) return luaL_error(L, "MatrixToPosOri : argument must be a table");
  double m[16];
  ReadEntries(L, 1, 16, m);
  double rotation[9];
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) rotation[row * 3 + col] = m[col * 4 + row];
  double q[4];
  MatrixToQuaternion(rotation, q);
  PushEntries(L, 3, m + 12);
  PushEntries(L, 4, q);
  return 2;
}

int CrossProdTest(lua_State* L) {
  double a[3], b[3];
  ReadEntries(L, 1, 3, a);
  ReadEntries(L, 2, 3, b);
  CrossProd_(a, b);
  const double out[3] = {a[1] * b[2] - b[1] * a[2], a[2] * b[0] - b[2] * a[0], a[0] * b[1] - b[0] * a[1]};
  PushEntries(L, 3, out);
  return 1;
}

}  // namespace scriptapi

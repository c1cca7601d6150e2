/*
 * Derives a sphere of cells from an icosahedron purely by half-edge index arithmetic, then turns
 * each cell edge into two line endpoints for GL. The draw fetches one shared buffer that is built
 * and uploaded at its first request, so a GL context must be current by then.
 */
#include "bots/hexmesh.h"

#include <GL/glew.h>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/glerror.h"
#include "utils/log.h"

namespace {

constexpr int kHexSubdivisions = 5;

}  // namespace

HalfEdgeMesh BuildHexCellMesh() {
  // Subdivision writes scratch fields into its source, so the two meshes take turns.
  HalfEdgeMesh a, b;
  a.MakeIcosahedron();
  for (int i = 0; i < kHexSubdivisions; ++i) {
    if (i % 2 == 0)
      b.SubdivideFaces(a);
    else
      a.SubdivideFaces(b);
  }
  // Step i writes b when i is even, so the last of the five steps (i = 4) leaves the finest mesh
  // in b; an even number of steps would end in a.
  const HalfEdgeMesh& s = kHexSubdivisions % 2 == 1 ? b : a;

  HalfEdgeMesh dual;
  dual.vertices.resize(s.faces.size());
  dual.half_edges.resize(s.half_edges.size());
  dual.faces.resize(s.vertices.size());
  for (size_t f = 0; f < s.faces.size(); ++f) {
    const int start = s.faces[f].edge;
    math3::Vec3<double> sum;
    int e = start;
    for (int k = 0; k < 3; ++k, e = s.half_edges.at(static_cast<size_t>(e)).next)
      sum += math3::Vec3<double>(
          s.vertices.at(static_cast<size_t>(s.half_edges.at(static_cast<size_t>(e)).origin)).position);
    // A half-edge of the triangle ends at the dual vertex (the dual's half-edge of that number).
    dual.vertices[f] = {math3::Vec3<float>(sum * (1 / sum.Length())), start, 0};
  }
  // Dual half-edge i borders the cell of the vertex where i ends, so the edge stored for a vertex
  // must be one that arrives there.
  for (size_t v = 0; v < s.vertices.size(); ++v) dual.faces[v].edge = s.vertices[v].edge;
  for (size_t i = 0; i < s.half_edges.size(); ++i) {
    // Twins differ in the lowest bit: 6 ^ 1 is 7 and 7 ^ 1 is 6. The dual half-edge runs from the
    // twin's triangle to this one's, which keeps that pairing.
    const HalfEdgeMesh::HalfEdge& twin = s.half_edges[i ^ 1];
    dual.half_edges[i] = {twin.face, twin.origin, s.half_edges[i].next ^ 1, -2, -2};
  }
  return dual;
}

HexMeshBuffer::HexMeshBuffer() {
  const HalfEdgeMesh d = BuildHexCellMesh();
  line_vertices.reserve(d.half_edges.size());
  for (size_t k = 0; 2 * k + 1 < d.half_edges.size(); ++k) {
    line_vertices.push_back(d.vertices.at(static_cast<size_t>(d.half_edges[2 * k].origin)).position);
    line_vertices.push_back(d.vertices.at(static_cast<size_t>(d.half_edges[2 * k + 1].origin)).position);
  }
  // An emptied list makes DrawHexMesh return before it touches GL.
  if (!Upload(line_vertices.data(), static_cast<long>(line_vertices.size() * sizeof(math3::Vec3<float>)),
              true))
    line_vertices.clear();
  vertex_count = static_cast<int>(line_vertices.size());
}

HexMeshBuffer* GetHexMeshBuffer() {
  static GlobalObjectHolder<HexMeshBuffer> holder;
  return holder.Get();
}

void DrawHexMesh() {
  HexMeshBuffer* mesh = GetHexMeshBuffer();
  if (mesh->line_vertices.empty()) return;
  glGetError();
  try {
    DrawMeshBuffer(mesh, 3, GL_LINES);
  } catch (const GLException&) {
    VLOG("GLException in "
         << "DrawHexMesh");
  }
  // Placed after the catch so that a failed draw is cleaned up too.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
}

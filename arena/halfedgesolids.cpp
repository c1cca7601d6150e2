// The five regular solids of HalfEdgeMesh.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "arena/halfedgemesh.h"

using math3::Vec3f;

namespace {

using FaceList = std::vector<std::vector<int>>;

// A solid from its corner positions and face loops. The edges are added as pairs in sorted order of
// their end vertices (so every vertex's edge is the last pair touching it), then the loops are linked.
// `incoming_from`, when given, picks each vertex's edge as the half-edge arriving from that vertex.
HalfEdgeMesh BuildSolid(const std::vector<Vec3f>& positions, const FaceList& loops,
                        const std::vector<int>& incoming_from = {}) {
  HalfEdgeMesh mesh;
  for (const Vec3f& p : positions) mesh.vertices.push_back({p, -1, 0});
  std::set<std::pair<int, int>> edges;
  for (const auto& loop : loops) {
    for (size_t k = 0; k < loop.size(); ++k) edges.insert(std::minmax(loop[k], loop[(k + 1) % loop.size()]));
  }
  std::map<std::pair<int, int>, int> directed;
  for (const auto& e : edges) {
    const int r = mesh.AddEdgePair(e.first, e.second);
    directed[{e.first, e.second}] = r;
    directed[{e.second, e.first}] = r + 1;
  }
  for (size_t f = 0; f < loops.size(); ++f) {
    const auto& loop = loops[f];
    const size_t n = loop.size();
    mesh.faces.push_back({directed.at({loop[0], loop[1]})});
    for (size_t k = 0; k < n; ++k) {
      HalfEdgeMesh::HalfEdge& he = mesh.half_edges[directed.at({loop[k], loop[(k + 1) % n]})];
      he.face = static_cast<int>(f);
      he.next = directed.at({loop[(k + 1) % n], loop[(k + 2) % n]});
    }
  }
  for (size_t v = 0; v < incoming_from.size(); ++v) {
    mesh.vertices[v].edge = directed.at({incoming_from[v], static_cast<int>(v)});
  }
  return mesh;
}

}  // namespace

void HalfEdgeMesh::MakeTetrahedron() {
  static const HalfEdgeMesh solid = BuildSolid({{0.0f, 0.0f, 1.0f},
                                                {0.942809042f, 0.0f, -0.333333333f},
                                                {-0.471404521f, -0.816496581f, -0.333333333f},
                                                {-0.471404521f, 0.816496581f, -0.333333333f}},
                                               {{0, 1, 2}, {1, 0, 3}, {0, 2, 3}, {2, 1, 3}});
  CopyFrom(solid);
}

void HalfEdgeMesh::MakeCube() {
  constexpr float k = 0.577350269f;
  static const HalfEdgeMesh solid = BuildSolid(
      {{-k, -k, -k}, {k, -k, -k}, {k, k, -k}, {-k, k, -k}, {-k, -k, k}, {k, -k, k}, {k, k, k}, {-k, k, k}},
      {{0, 3, 2, 1}, {7, 4, 5, 6}, {4, 0, 1, 5}, {5, 1, 2, 6}, {6, 2, 3, 7}, {7, 3, 0, 4}});
  CopyFrom(solid);
}

void HalfEdgeMesh::MakeOctahedron() {
  static const HalfEdgeMesh solid =
      BuildSolid({{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}},
                 {{0, 2, 4}, {2, 0, 5}, {3, 0, 4}, {0, 3, 5}, {2, 1, 4}, {1, 2, 5}, {1, 3, 4}, {3, 1, 5}});
  CopyFrom(solid);
}

void HalfEdgeMesh::MakeIcosahedron() {
  // Edge length 1: two poles on the z axis and two rings of five, turned 36 degrees apart. The
  // dodecahedron's face order follows from the vertices' edges (the vertex each arrives from).
  static const HalfEdgeMesh solid =
      BuildSolid({{0.0f, 0.0f, -0.951056516f},
                  {0.850650808f, 0.0f, -0.425325404f},
                  {0.262865556f, 0.809016994f, -0.425325404f},
                  {-0.68819096f, 0.5f, -0.425325404f},
                  {-0.68819096f, -0.5f, -0.425325404f},
                  {0.262865556f, -0.809016994f, -0.425325404f},
                  {0.68819096f, 0.5f, 0.425325404f},
                  {-0.262865556f, 0.809016994f, 0.425325404f},
                  {-0.850650808f, 1.04174679e-16f, 0.425325404f},
                  {-0.262865556f, -0.809016994f, 0.425325404f},
                  {0.68819096f, -0.5f, 0.425325404f},
                  {0.0f, 0.0f, 0.951056516f}},
                 {{1, 0, 2},  {0, 1, 5},  {2, 0, 3},   {3, 0, 4},  {4, 0, 5},  {1, 2, 6},  {5, 1, 10},
                  {1, 6, 10}, {2, 3, 7},  {6, 2, 7},   {3, 4, 8},  {7, 3, 8},  {4, 5, 9},  {8, 4, 9},
                  {9, 5, 10}, {6, 7, 11}, {10, 6, 11}, {7, 8, 11}, {8, 9, 11}, {9, 10, 11}},
                 {1, 0, 0, 0, 0, 0, 1, 2, 3, 4, 1, 6});
  CopyFrom(solid);
}

void HalfEdgeMesh::MakeDodecahedron() {
  // The dual of the icosahedron: a vertex per face at the face's centre direction, a face per vertex,
  // and half-edge k crossing the icosahedron's half-edge k.
  HalfEdgeMesh ico;
  ico.MakeIcosahedron();
  vertices.resize(ico.faces.size());
  half_edges.resize(ico.half_edges.size());
  faces.resize(ico.vertices.size());
  for (size_t i = 0; i < ico.faces.size(); ++i) {
    const int start = ico.faces[i].edge;
    Vec3f sum;
    int e = start;
    do {
      sum += ico.vertices.at(ico.half_edges.at(e).origin).position;
      e = ico.half_edges.at(e).next;
    } while (e != start);
    const double x = sum.x, y = sum.y, z = sum.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    vertices[i] = {
        {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)},
        start,
        0};
  }
  for (size_t j = 0; j < ico.vertices.size(); ++j) faces[j].edge = ico.vertices[j].edge;
  for (size_t k = 0; k < ico.half_edges.size(); ++k) {
    const HalfEdge& twin = ico.half_edges[k ^ 1];
    half_edges[k] = {twin.face, twin.origin, ico.half_edges[k].next ^ 1, -2, -2};
  }
  if (!CheckConsistency()) throw std::runtime_error("Custom my_assert failed");
}

bool HalfEdgeMesh::MakeSolid(int index) {
  switch (index) {
    case 0:
      MakeTetrahedron();
      return true;
    case 1:
      MakeCube();
      return true;
    case 2:
      MakeOctahedron();
      return true;
    case 3:
      MakeDodecahedron();
      return true;
    case 4:
      MakeIcosahedron();
      return true;
    default:
      return false;
  }
}

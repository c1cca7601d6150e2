/*
 * Builds and checks the links of a half-edge mesh, and derives from them a finer sphere mesh and a
 * list of corner frames. AddEdgePair creates edges without face or next; SetTriangleFace then
 * fills in both, with LinkEdges choosing which half of each pair belongs to the loop, so edges
 * must exist before their face. SubdivideFaces uses these calls on its copy while it walks the
 * unchanged loops of the source, which must therefore be another object.
 */
#include "arena/halfedgemesh.h"

#include <cmath>
#include <stdexcept>

#include "utils/log.h"

using math3::Vec3f;

namespace {

[[noreturn]] void Fail() {
  throw std::runtime_error("Custom my_assert failed");
}

// v scaled to length 1, the reciprocal length taken in double.
Vec3f Unit(const Vec3f& v) {
  // A zero vector makes k infinite and each component NaN, so the input must have some length.
  const double x = v.x, y = v.y, z = v.z;
  const double k = 1.0 / std::sqrt(x * x + y * y + z * z);
  return {static_cast<float>(x * k), static_cast<float>(y * k), static_cast<float>(z * k)};
}

bool Report(const char* text) {
  utils::OutLine(text);
  return false;
}

}  // namespace

void HalfEdgeMesh::CopyFrom(const HalfEdgeMesh& other) {
  vertices = other.vertices;
  half_edges = other.half_edges;
  faces = other.faces;
}

int HalfEdgeMesh::AddEdgePair(int a, int b) {
  // An even count makes r even, so that r ^ 1 is r + 1 and Twin finds the partner: the first pairs
  // are 0, 1 and 2, 3.
  if (half_edges.size() % 2 != 0) Fail();
  Vertex& va = vertices.at(a);
  Vertex& vb = vertices.at(b);
  const int r = static_cast<int>(half_edges.size());
  half_edges.push_back({a, -1, -1, -2, -2});
  half_edges.push_back({b, -1, -1, -2, -2});
  va.edge = r + 1;
  vb.edge = r;
  return r;
}

// Compares the end vertices and flips whichever edge points the wrong way. With p running 0 to 1
// and q 2 to 1, the ends agree, so q becomes its twin, 1 to 2, and p's next is set to that.
bool HalfEdgeMesh::LinkEdges(int& p, int& q) {
  const int ps = half_edges.at(p).origin, pe = EndVertex(p);
  const int qs = half_edges.at(q).origin, qe = EndVertex(q);
  int np = p, nq = q;
  if (ps == qs) {
    np = Twin(p);
  } else if (pe == qs) {
    // already head to tail
  } else if (ps == qe) {
    np = Twin(p);
    nq = Twin(q);
  } else if (pe == qe) {
    nq = Twin(q);
  } else {
    return false;
  }
  half_edges.at(np).next = nq;
  p = np;
  q = nq;
  return true;
}

void HalfEdgeMesh::SetTriangleFace(int face, int a, int b, int c) {
  Face& f = faces.at(face);
  if (!LinkEdges(a, b)) Fail();
  const int b_dir = b;
  // The first link has fixed b's direction, so a flip here means c does not continue from b's end.
  // Edges 0-1, 0-2 and 0-3 fail this way: b runs 0 to 2 but meets c at 0. A throw leaves the links
  // written so far.
  if (!LinkEdges(b, c) || b != b_dir) Fail();
  const int a_dir = a, c_dir = c;
  if (!LinkEdges(c, a) || c != c_dir || a != a_dir) Fail();
  f.edge = a;
  half_edges.at(a).face = face;
  half_edges.at(b).face = face;
  half_edges.at(c).face = face;
}

int HalfEdgeMesh::AddTriangleFace(int a, int b, int c) {
  const int face = static_cast<int>(faces.size());
  faces.push_back({a});
  SetTriangleFace(face, a, b, c);
  return face;
}

// The first pass walks from each face and vertex; the second starts from each half-edge and
// requires that its face's loop and its end vertex's fan reach it, which catches a second loop
// claiming the same face. Following an index of -1 throws std::out_of_range instead of returning
// false.
bool HalfEdgeMesh::CheckConsistency() const {
  // No loop of a sound mesh is longer than the half-edge count; a longer walk never closes.
  const size_t limit = half_edges.size();
  const int face_count = static_cast<int>(faces.size());
  const int vertex_count = static_cast<int>(vertices.size());
  const int edge_count = static_cast<int>(half_edges.size());

  for (int f = 0; f < face_count; ++f) {
    const int start = faces.at(f).edge;
    int e = start;
    size_t steps = 0;
    do {
      if (half_edges.at(e).face != f || ++steps > limit) {
        return Report("pass1:Face refers to edge that does not refer to face");
      }
      e = half_edges.at(e).next;
    } while (e != start);
  }
  for (int v = 0; v < vertex_count; ++v) {
    const int start = vertices.at(v).edge;
    int e = start;
    size_t steps = 0;
    do {
      if (half_edges.at(Twin(e)).origin != v || ++steps > limit) {
        return Report("pass1:Vertex refers to edge that does not refer to vertex");
      }
      e = Twin(half_edges.at(e).next);
    } while (e != start);
  }

  for (int i = 0; i < edge_count; ++i) {
    const int f = half_edges.at(i).face;
    const int face_start = faces.at(f).edge;
    int e = face_start;
    size_t steps = 0;
    bool met = false;
    do {
      if (half_edges.at(e).face != f) return Report("pass2:Edges of same loop do not refer to same face");
      if (e == i) {
        met = true;
        break;
      }
      e = half_edges.at(e).next;
    } while (e != face_start && ++steps <= limit);
    if (!met) return Report("pass2:Edge is not in face loop of face it refers to");

    const int v = EndVertex(i);
    const int fan_start = vertices.at(v).edge;
    e = fan_start;
    steps = 0;
    met = false;
    do {
      if (EndVertex(e) != v) return Report("pass2:Edges of same loop do not refer to same vertex");
      if (e == i) {
        met = true;
        break;
      }
      e = Twin(half_edges.at(e).next);
    } while (e != fan_start && ++steps <= limit);
    if (!met) return Report("pass2:Edge is not in vertex loop of vertex it refers to");
  }
  return true;
}

void HalfEdgeMesh::SubdivideFaces(HalfEdgeMesh& source) {
  CopyFrom(source);
  std::vector<int> midpoints, boundary;
  const int face_count = static_cast<int>(source.faces.size());
  for (int i = 0; i < face_count; ++i) {
    // Split the edges of the face (those not split from a neighbour already) and collect, edge by edge,
    // the half from its start to the midpoint and the half from the midpoint to its end.
    midpoints.clear();
    boundary.clear();
    const int start = source.faces.at(i).edge;
    int d = start;
    do {
      HalfEdge& sd = source.half_edges.at(d);
      if (sd.split_vertex < 0) {
        const int a = sd.origin, b = source.EndVertex(d);
        const int m = static_cast<int>(vertices.size());
        vertices.push_back({source.vertices.at(a).position + source.vertices.at(b).position, d, 0});
        HalfEdge& here = half_edges.at(d);
        HalfEdge& twin = half_edges.at(Twin(d));
        // In the copy d now runs from a to m and its twin from m to a. AddEdgePair adds m to b and
        // makes b refer to it, as b may have referred to d; it can also reallocate half_edges,
        // which ends the use of here and twin.
        twin.origin = m;
        here.split_vertex = here.split_edge = twin.split_vertex = twin.split_edge = -2;
        const int s = AddEdgePair(m, b);
        boundary.push_back(d);
        boundary.push_back(s);
        HalfEdge& source_twin = source.half_edges.at(Twin(d));
        sd.split_vertex = source_twin.split_vertex = m;
        sd.split_edge = source_twin.split_edge = s;
        midpoints.push_back(m);
      } else {
        // The neighbour split this edge from the other side, so d now covers midpoint to end and
        // the twin of split_edge covers start to midpoint.
        boundary.push_back(Twin(sd.split_edge));
        boundary.push_back(d);
        midpoints.push_back(sd.split_vertex);
      }
      d = sd.next;
    } while (d != start);

    if (midpoints.size() != 3) VLOG("Trying to subdivide non triangle face!");
    if (boundary.size() != 6) VLOG("Incorrect boundary length");
    if (midpoints.size() != 3 || boundary.size() != 6) Fail();

    const int a = AddEdgePair(midpoints[0], midpoints[1]);
    const int b = AddEdgePair(midpoints[1], midpoints[2]);
    const int c = AddEdgePair(midpoints[2], midpoints[0]);
    // The inner triangle keeps index i and the corner triangles are appended: a tetrahedron's 4
    // faces, 4 vertices and 6 edges become 16, 10 and 24.
    SetTriangleFace(i, a, b, c);
    AddTriangleFace(a, boundary[1], boundary[2]);
    AddTriangleFace(b, boundary[3], boundary[4]);
    AddTriangleFace(c, boundary[5], boundary[0]);
  }
  for (Vertex& v : vertices) v.position = Unit(v.position);
  VLOG("Vertices: " << vertices.size());
  VLOG("Faces: " << faces.size());
  VLOG("Edges: " << half_edges.size() / 2);
}

void HalfEdgeMesh::GetFaceTransforms(std::vector<FaceFrame>& out) const {
  for (const Face& f : faces) {
    int e = f.edge;
    do {
      const Vec3f a = vertices.at(half_edges.at(e).origin).position;
      const Vec3f b = vertices.at(EndVertex(e)).position;
      const Vec3f r = Unit(a);
      // For a = (0, 0, 1) and b = (1, 0, 0), n is (0, -1, 0) and t is (1, 0, 0), pointing from the
      // corner towards b. Ends in line with the origin give NaN.
      const Vec3f n = Unit(Cross(b, a));
      const Vec3f t = Cross(r, n);
      out.push_back({{r.x, n.x, t.x, r.y, n.y, t.y, r.z, n.z, t.z}});
      e = half_edges.at(e).next;
    } while (e != f.edge);
  }
}

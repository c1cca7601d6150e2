// Hand tools for sphere meshes: edge splitting, area relaxation, smoothing, area report and dumps.
#include <cmath>
#include <fstream>
#include <iomanip>

#include "arena/halfedgemesh.h"
#include "utils/log.h"
#include "utils/pi.h"

using math3::Vec3;
using math3::Vec3f;

void HalfEdgeMesh::Corners(const Face& f, Vec3f corner[3]) const {
  int e = f.edge;
  for (int i = 0; i < 3; ++i) {
    corner[i] = vertices.at(half_edges.at(e).origin).position;
    e = Next(e);
  }
}

// Half the cross product's length: the area of the flat triangle through the corners, not of the
// sphere patch above it.
double HalfEdgeMesh::Area(const Face& f) const {
  Vec3f p[3];
  Corners(f, p);
  const Vec3<double> p0 = Vec3<double>(p[0]);
  return Cross(Vec3<double>(p[1]) - p0, Vec3<double>(p[2]) - p0).Length() / 2;
}

int HalfEdgeMesh::SplitEdge(int a) {
  // The surroundings are read before any link changes: a runs o to m, b m to h and c h to o on
  // face f; across the edge, d runs o to l and e l to m on face g.
  const int o = half_edges.at(a).origin;
  const int m = EndVertex(a);
  const int b = Next(a);
  const int c = Next(b);
  const int f = half_edges.at(a).face;
  const int h = EndVertex(b);
  const int d = Next(Twin(a));
  const int e = Next(d);
  const int g = half_edges.at(Twin(a)).face;
  const int l = EndVertex(d);

  vertices.at(m).edge = Twin(b);
  const int n = static_cast<int>(vertices.size());
  vertices.push_back({(vertices.at(o).position + vertices.at(m).position).Normalized(), a, 0});
  half_edges.at(Twin(a)).origin = n;

  const int E = AddEdgePair(n, m);
  const int F = AddEdgePair(n, h);
  const int G = AddEdgePair(n, l);
  // With a now ending at n, f becomes o, n, h and g becomes m, n, l; the appended faces are n, m,
  // h and n, o, l. Either half of an edge may be passed, since SetTriangleFace orients them.
  SetTriangleFace(f, a, F, c);
  SetTriangleFace(g, E, G, e);
  AddTriangleFace(E, b, F);
  return AddTriangleFace(a, d, G);
}

void HalfEdgeMesh::RelaxFaceAreas() {
  const double target = 4 * kPi / static_cast<double>(faces.size());
  std::vector<Vec3f> shift(vertices.size());
  for (const Face& f : faces) {
    Vec3f p[3];
    Corners(f, p);
    // Positive for a face that is too small, which pushes its corners away from the opposite
    // edge's midpoint, negative for one too large. With 20 faces the target is about 0.628, so an
    // area of 0.314 gives 0.5. Shifts are summed first so that each area comes from the old
    // positions.
    const double w = (target - Area(f)) / target;
    int e = f.edge;
    for (int i = 0; i < 3; ++i) {
      const Vec3f away = p[i] - (p[(i + 1) % 3] + p[(i + 2) % 3]) / 2.0f;
      shift.at(half_edges.at(e).origin) += away * static_cast<float>(w);
      e = Next(e);
    }
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i].position = (vertices[i].position + shift[i] * 0.1f).Normalized();
  }
}

void HalfEdgeMesh::SmoothVertices() {
  for (Vertex& v : vertices) {
    Vec3<double> sum;
    int e = v.edge;
    do {
      // e ends at v, so its origin is a neighbour; the twin of its next ends at v again, one face
      // on. Positions change in place, so later vertices see neighbours already moved.
      sum += Vec3<double>(vertices.at(half_edges.at(e).origin).position);
      e = Twin(Next(e));
    } while (e != v.edge);
    v.position = Vec3f(sum.Normalized());
  }
}

void HalfEdgeMesh::DumpFaceAreasRatio() const {
  double largest = -1e8, smallest = 1e6;
  for (const Face& f : faces) {
    const double area = Area(f);
    largest = std::max(largest, area);
    smallest = std::min(smallest, area);
  }
  // Equal faces give a ratio of 1 and an error of 0; without faces, -100 replaces a quotient of
  // the two starting values.
  const double ratio = faces.empty() ? -100 : largest / smallest;
  VLOG("Max/min area ratio=" << ratio);
  VLOG("Relative error=" << ratio - 1);
}

void HalfEdgeMesh::DumpAsArrays() const {
  std::ofstream out("dump_" + std::to_string(faces.size()) + ".txt", std::ios::trunc);
  if (!out) return;
  out << "const int teapot_vertices_size=" << 3 * vertices.size() << ";\n";
  out << "const float teapot_vertices[mesh_vertices_size]={\n" << std::fixed << std::setprecision(7);
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vec3f& p = vertices[i].position;
    out << (i ? ",\n" : "") << p.x << "," << p.y << "," << p.z;
  }
  out << "\n};\n";
  // The loops below write one value per half-edge, so this count fits a mesh of triangles.
  out << "const int teapot_faces_size=" << 3 * faces.size() << ";\n";
  // One line per face: what each half-edge of its loop gives, separated by ", ".
  auto write_loops = [&](auto value_of) {
    for (size_t i = 0; i < faces.size(); ++i) {
      out << (i ? ",\n" : "");
      int e = faces[i].edge;
      do {
        out << (e == faces[i].edge ? "" : ", ") << value_of(e);
        e = Next(e);
      } while (e != faces[i].edge);
    }
    out << "\n};\n";
  };
  out << "const int teapot_faces[teapot_faces_size]={\n";
  write_loops([&](int e) { return half_edges.at(e).origin; });
  out << "const int teapot_face_neighbours[teapot_faces_size]={\n";
  // Entry k of a face is the face across the edge that starts at its corner k.
  write_loops([&](int e) { return half_edges.at(Twin(e)).face; });
}

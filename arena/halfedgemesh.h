// Half-edge meshes of closed solids around the origin: the five regular solids, their subdivision onto
// the unit sphere and one orthonormal frame per face corner (used to place objects on a solid's faces).
#pragma once

#include <vector>

#include "utils/vec.h"

// A 3 by 3 matrix, row by row; its columns are a corner's radial direction, the normal of the plane
// through the origin and the corner's edge, and their cross product.
struct FaceFrame {
  float m[9];
};

// A plain value (copies all three arrays). Half-edges come in twin pairs: the twin of i is i ^ 1. Every
// index access is bounds-checked (std::out_of_range); broken invariants throw std::runtime_error
// "Custom my_assert failed".
class HalfEdgeMesh {
 public:
  struct Vertex {
    math3::Vec3f position;
    int edge;  // one half-edge ending at this vertex
    int mark;  // 0; read by nothing here
  };
  struct HalfEdge {
    int origin;        // start vertex; the half-edge ends at its twin's origin
    int face;          // -1 while unassigned
    int next;          // the following half-edge of the face loop, -1 while unassigned
    int split_vertex;  // scratch of SubdivideFaces, -2 when unset
    int split_edge;    // scratch of SubdivideFaces, -2 when unset
  };
  struct Face {
    int edge;  // one half-edge of the loop; the corners are listed from its origin
  };

  std::vector<Vertex> vertices;
  std::vector<HalfEdge> half_edges;
  std::vector<Face> faces;

  // Each builder replaces the mesh with its solid. Loops run clockwise seen from outside for the
  // tetrahedron and dodecahedron, counter-clockwise for the others. Vertices lie on the unit sphere,
  // except the icosahedron's, whose edges have length 1.
  void MakeTetrahedron();
  void MakeCube();
  void MakeOctahedron();
  void MakeIcosahedron();
  void MakeDodecahedron();
  // The solid of an index: 0 tetrahedron, 1 cube, 2 octahedron, 3 dodecahedron, 4 icosahedron. False,
  // changing nothing, for any other index.
  bool MakeSolid(int index);

  // Walks every face loop and vertex fan; writes the first broken invariant found to standard output and
  // returns false.
  bool CheckConsistency() const;

  // Appends the half-edge a -> b and its twin; returns the index of the first.
  int AddEdgePair(int a, int b);
  // Orients the edges p and q (each given by either half-edge) so that p ends where q starts and links
  // p to q. False, changing nothing, when they share no vertex.
  bool LinkEdges(int& p, int& q);
  // Makes the edges a, b, c the loop of an existing face, starting at a.
  void SetTriangleFace(int face, int a, int b, int c);
  // The same for a new face; returns its index.
  int AddTriangleFace(int a, int b, int c);

  // This mesh := the source with every triangle split into four, all vertices moved onto the unit
  // sphere. Fills in the source's split fields, so a source serves one subdivision only. Faces that are
  // not triangles throw std::runtime_error "Custom my_assert failed" after the warnings are logged.
  void SubdivideFaces(HalfEdgeMesh& source);

  // Appends one frame per half-edge, face by face in loop order.
  void GetFaceTransforms(std::vector<FaceFrame>& out) const;

  // Tools for shaping sphere meshes by hand; each face counts as the triangle of its first three
  // corners.
  // Splits the edge of half-edge a, whose two faces must be triangles, at its midpoint moved onto
  // the unit sphere; returns the index of the last face appended.
  int SplitEdge(int a);
  // One step towards triangles of equal area on the unit sphere.
  void RelaxFaceAreas();
  // Moves every vertex, in index order, to the normalised sum of its neighbours.
  void SmoothVertices();
  // Logs the ratio of the largest to the smallest face area.
  void DumpFaceAreasRatio() const;
  // One triangle batch with the current GL state: per face its normal, then its corners.
  void DrawTriangles() const;
  // Writes the mesh as C arrays to "dump_<faces>.txt" in the working folder; nothing when the file
  // cannot be made.
  void DumpAsArrays() const;

 private:
  int Twin(int e) const { return e ^ 1; }
  int EndVertex(int e) const { return half_edges.at(e ^ 1).origin; }
  int Next(int e) const { return half_edges.at(e).next; }
  // The first three corners of a face's loop.
  void Corners(const Face& f, math3::Vec3f corner[3]) const;
  double Area(const Face& f) const;
  void CopyFrom(const HalfEdgeMesh& other);
};

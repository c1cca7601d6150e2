// The hexagonal cell sphere that the second portal look and the music wave source draw: the dual of an
// icosahedron subdivided five times, and its edges as a static GL line list.
#pragma once

#include <vector>

#include "arena/halfedgemesh.h"
#include "utils/vec.h"
#include "world/meshbuffers.h"

// The dual of the five times subdivided icosahedron: a unit vertex at every triangle's centroid and a
// cell around every vertex (12 pentagons, 10230 hexagons). It keeps the subdivided mesh's half-edge
// numbering, so half-edges 2k and 2k + 1 are one edge. Logs the counts of each subdivision.
HalfEdgeMesh BuildHexCellMesh();

// Every edge of the cell mesh once as a segment of two vertices, three floats each. line_vertices
// stays empty when the upload's bind failed.
class HexMeshBuffer : public MeshBuffer {
 public:
  HexMeshBuffer();
  std::vector<math3::Vec3<float>> line_vertices;
};

// Built on the first call, destroyed with the other program-wide objects.
HexMeshBuffer* GetHexMeshBuffer();

// The cell edges as GL_LINES in the current matrix, program and colour; a GL error is logged and ends
// the draw. Leaves no buffer bound and the vertex array off.
void DrawHexMesh();

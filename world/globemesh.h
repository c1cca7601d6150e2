// The globe mesh: a geodesic unit sphere of 2562 vertices that main builds once; the renderer draws
// its vertices as points.
#pragma once

#include "arena/halfedgemesh.h"

// Lives until shut-down deletes the program-wide objects; empty until BuildGlobeMesh.
HalfEdgeMesh& GetGlobeMesh();
// The regular icosahedron subdivided four times onto the unit sphere.
void BuildGlobeMesh();

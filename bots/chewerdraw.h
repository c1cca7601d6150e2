// The chewer's vertex buffers and shader programs: program-wide, built on their first request.
#pragma once

#include <vector>

#include "glhelper/gl/shaders.h"
#include "utils/vec.h"
#include "world/meshbuffers.h"

// The teeth: a zig-zag strip of ten teeth across x from 0 to 1, 201 vertices of two floats. The
// list stays in memory; it is empty when the upload failed.
class ChewerMeshBuffer : public MeshBuffer {
 public:
  static constexpr int kVertices = 201;
  ChewerMeshBuffer();
  std::vector<math3::Vec2<float>> vertices;
};

// The unit square as one serpentine triangle strip of ten columns, 420 vertices of two floats.
class SolidPlaneMeshBuffer : public MeshBuffer {
 public:
  static constexpr int kVertices = 420;
  SolidPlaneMeshBuffer();
};

// The globe mesh's faces as separate triangles, three floats a vertex.
class SolidGlobeMeshBuffer : public MeshBuffer {
 public:
  SolidGlobeMeshBuffer();
};

// Registered with the globals manager, so shut-down deletes them.
ChewerMeshBuffer* GetChewerMeshBuffer();
SolidPlaneMeshBuffer* GetSolidPlaneMeshBuffer();
SolidGlobeMeshBuffer* GetSolidGlobeMeshBuffer();

// Registered with the globals manager too. The teeth and mouth program and the depth pass's occluder
// program.
ProgramObject* GetChewerShader();
ProgramObject* GetChewerOccluderShader();

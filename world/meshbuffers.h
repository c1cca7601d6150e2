// Static point and line geometry kept in GL vertex buffers, uploaded on the first draw: the unit circle
// and the globe point cloud that objects without a shape of their own are drawn with.
#pragma once

#include "glhelper/gl/bufferobject.h"
#include "utils/vec.h"

// A vertex buffer filled once with GL_STATIC_DRAW. A buffer that cannot be bound at its first use
// sets gl_failed and stays empty.
class MeshBuffer : public BufferObject {
 public:
  int vertex_count = 0;

 protected:
  // False when the bind failed and nothing was uploaded. log_success also logs the checks that pass.
  bool Upload(const void* data, long bytes, bool log_success = false);
};

// 128 vertices (cos, sin) of the unit circle, two floats each.
class CircleMeshBuffer : public MeshBuffer {
 public:
  static constexpr int kVertices = 128;
  CircleMeshBuffer();
};

// The globe mesh's vertex positions in the mesh's order, three floats each.
class GlobeMeshBuffer : public MeshBuffer {
 public:
  GlobeMeshBuffer();
};

// Fills the buffer bound at target once with GL_STATIC_DRAW. False, with gl_failed set, when the buffer
// has no name or cannot be bound; log_success also logs the checks that pass.
bool UploadStatic(BufferObject& buffer, GLenum target, const void* data, long bytes,
                  bool log_success = false);

// Built on the first call, destroyed with the other program-wide objects.
CircleMeshBuffer* GetCircleMeshBuffer();
GlobeMeshBuffer* GetGlobeMeshBuffer();

// Binds the buffer, points the vertex array at its vertices of components floats and draws them all;
// each GL step is checked and throws GLException. Leaves the buffer bound and the vertex array on.
void DrawMeshBuffer(MeshBuffer* buffer, int components, GLenum mode);

// Each draws in the current colour, transform and program; a GL error is logged and ends the draw.
// The unit circle in the z = 0 plane as one line loop.
void DrawCircle1();
// A circle of the radius about the origin, in the plane perpendicular to the normal.
void DrawCircle(const math3::Vec3<float>& normal, float radius);
// Every vertex of the globe mesh as a point.
void DrawGlobePoints();

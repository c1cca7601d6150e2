/*
 * Uploads fixed vertex data into GL buffers and draws it through the fixed-function vertex array.
 * The circle and globe buffers compute and upload their vertices in their constructors, which the
 * holders run on the first draw, so a GL context must be current by then. A draw skips a buffer
 * without a name, drops a pending GL error, lets DrawMeshBuffer throw on a failed step, logs that,
 * and restores the client state either way.
 */
#include "world/meshbuffers.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/glerror.h"
#include "utils/log.h"
#include "utils/pi.h"
#include "utils/quaternion.h"
#include "world/globemesh.h"

void DrawMeshBuffer(MeshBuffer* buffer, int components, GLenum mode) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer->Id());
  CheckGLErrorThrow("glBindBuffer", false);
  glEnableClientState(GL_VERTEX_ARRAY);
  CheckGLErrorThrow("glEnableClientState(GL_VERTEX_ARRAY)", false);
  // With the colour array off, the vertices take the current colour.
  glDisableClientState(GL_COLOR_ARRAY);
  CheckGLErrorThrow("glDisableClientState(GL_COLOR_ARRAY)", false);
  glDisableClientState(GL_INDEX_ARRAY);
  CheckGLErrorThrow("glDisableClientState(GL_INDEX_ARRAY)", false);
  // With a buffer bound, the pointer is an offset into it, so nullptr means its first byte; the
  // bind has to come first. The stride assumes tightly packed floats: 8 bytes for 2 components, 12
  // for 3.
  glVertexPointer(components, GL_FLOAT, components * static_cast<int>(sizeof(float)), nullptr);
  CheckGLErrorThrow("glVertexPointer", false);
  glDrawArrays(mode, 0, buffer->vertex_count);
  CheckGLErrorThrow("glDrawArrays", false);
}

namespace {

// Leaves no client array enabled, so no later draw reads through this draw's pointer.
void EndMeshDraw() {
  glDisableClientState(GL_VERTEX_ARRAY);
  // With no buffer bound, later pointer calls take client addresses again rather than offsets into
  // this buffer.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace

bool MeshBuffer::Upload(const void* data, long bytes, bool log_success) {
  return UploadStatic(*this, GL_ARRAY_BUFFER, data, bytes, log_success);
}

bool UploadStatic(BufferObject& buffer, GLenum target, const void* data, long bytes, bool log_success) {
  const GLuint id = buffer.Id();
  // Without a name the data would go to client memory at address 0, and draws would read from there.
  if (id == 0) {
    gl_failed = true;
    return false;
  }
  // Takes a pending error off first, so that an earlier call's error is not blamed on the bind.
  glGetError();
  glBindBuffer(target, id);
  if (CheckGLError("glBindBuffer", log_success) != GL_NO_ERROR) {
    gl_failed = true;
    return false;
  }
  glBufferData(target, bytes, data, GL_STATIC_DRAW);
  CheckGLError("glBufferData", log_success);
  glBindBuffer(target, 0);
  return true;
}

CircleMeshBuffer::CircleMeshBuffer() {
  vertex_count = kVertices;
  std::vector<float> xy(2 * kVertices);
  for (int i = 0; i < kVertices; ++i) {
    // The angle stops one step short of the full turn, as GL_LINE_LOOP joins the last vertex to
    // the first. For i = 32 it is a quarter turn, and (0, 1) goes to xy[64] and xy[65].
    const double a = 2 * kPi * i / kVertices;
    xy[2 * i] = static_cast<float>(std::cos(a));
    xy[2 * i + 1] = static_cast<float>(std::sin(a));
  }
  Upload(xy.data(), static_cast<long>(xy.size() * sizeof(float)));
}

GlobeMeshBuffer::GlobeMeshBuffer() {
  const HalfEdgeMesh& globe = GetGlobeMesh();
  vertex_count = static_cast<int>(globe.vertices.size());
  std::vector<math3::Vec3<float>> positions;
  positions.reserve(globe.vertices.size());
  // Copied out of the mesh's vertex records into a packed array, because DrawMeshBuffer steps
  // through the buffer by three floats.
  for (const HalfEdgeMesh::Vertex& v : globe.vertices) positions.push_back(v.position);
  Upload(positions.data(), static_cast<long>(positions.size() * sizeof(math3::Vec3<float>)));
}

CircleMeshBuffer* GetCircleMeshBuffer() {
  static GlobalObjectHolder<CircleMeshBuffer> holder;
  return holder.Get();
}

GlobeMeshBuffer* GetGlobeMeshBuffer() {
  static GlobalObjectHolder<GlobeMeshBuffer> holder;
  return holder.Get();
}

void DrawCircle1() {
  CircleMeshBuffer* buffer = GetCircleMeshBuffer();
  if (buffer->Id() == 0) return;
  // An older error left pending would make the first check throw and lose this draw.
  glGetError();
  try {
    DrawMeshBuffer(buffer, 2, GL_LINE_LOOP);
  } catch (const GLException&) {
    VLOG("GLException in DrawCircle1()");
  }
  // Reached after a logged exception too, so a failed draw leaves no array enabled.
  EndMeshDraw();
}

void DrawCircle(const math3::Vec3<float>& normal, float radius) {
  glPushMatrix();
  // The z axis, nudged so that a normal of (0, 0, -1) still has a defined rotation.
  const math3::Quaternion<float> q = math3::QuaternionBetween({1e-10f, 1e-10f, 1}, normal);
  const math3::Matrix3<float> r = math3::QuaternionToMatrix3(q);
  // Column-major, as GL takes it.
  const float m[16] = {r(0, 0) * radius,
                       r(1, 0) * radius,
                       r(2, 0) * radius,
                       0,
                       r(0, 1) * radius,
                       r(1, 1) * radius,
                       r(2, 1) * radius,
                       0,
                       r(0, 2) * radius,
                       r(1, 2) * radius,
                       r(2, 2) * radius,
                       0,
                       0,
                       0,
                       0,
                       1};
  // All three columns carry the radius, so the z axis lands on the normal's direction and the unit
  // circle grows to the radius: at radius 2, a vertex at distance 1 from the origin ends at
  // distance 2.
  glMultMatrixf(m);
  DrawCircle1();
  // DrawCircle1 catches its own GLException, so a GL error does not skip this pop and leave the
  // matrix stack one deeper.
  glPopMatrix();
}

void DrawGlobePoints() {
  GlobeMeshBuffer* buffer = GetGlobeMeshBuffer();
  if (buffer->Id() == 0) return;
  glGetError();
  try {
    DrawMeshBuffer(buffer, 3, GL_POINTS);
  } catch (const GLException&) {
    VLOG("GLException in DrawGlobePoints()");
  }
  EndMeshDraw();
}

// Immediate-mode drawing of a half-edge mesh.
#include <GL/glew.h>

#include "arena/halfedgemesh.h"

void HalfEdgeMesh::DrawTriangles() const {
  glBegin(GL_TRIANGLES);
  for (const Face& f : faces) {
    math3::Vec3f p[3];
    Corners(f, p);
    const math3::Vec3<double> p0(p[0]);
    // The one normal applies to the three vertices after it, so each triangle is flat; it points
    // outward when the loop runs counter-clockwise seen from outside.
    const math3::Vec3<double> n =
        Cross(math3::Vec3<double>(p[1]) - p0, math3::Vec3<double>(p[2]) - p0).Normalized();
    glNormal3d(n.x, n.y, n.z);
    for (const math3::Vec3f& c : p) glVertex3f(c.x, c.y, c.z);
  }
  glEnd();
}

/*
 * Converts poses, colours and rectangles into calls on the current GL context. Both pose functions
 * fill a 4x4 array column by column, with the rotation in the upper 3x3, the translation in
 * elements 12 to 14 and 0, 0, 0, 1 as the bottom row.
 */
#include "glhelper/gl/glmath.h"

#include <GL/glew.h>

#include "utils/rgbe.h"

void MultMatrixPosOri(const math3::Pose<float>& pose) {
  const math3::Matrix3<float> rot = math3::QuaternionToMatrix3(pose.orientation);
  // Column order: element [column * 4 + row].
  GLdouble m[16];
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) m[col * 4 + row] = rot(row, col);
    m[col * 4 + 3] = 0;
  }
  m[12] = pose.position.x;
  m[13] = pose.position.y;
  m[14] = pose.position.z;
  m[15] = 1;
  glMultMatrixd(m);
}

void LoadInverseViewMatrix(const math3::Pose<double>& pose) {
  const math3::Quaternion<double>& q = pose.orientation;
  // The conjugate rotation; negating w alone gives the same matrix as negating x, y and z.
  const math3::Matrix3<double> rot = QuatToMatrix3(math3::Quaternion<double>(-q.w, q.x, q.y, q.z));
  // The inverse maps x to R'(x - p) = R'x - R'p, hence the negated t below. An unrotated camera at
  // (0, 0, 5) gets m[14] = -5.
  const math3::Vec3<double> t = rot * pose.position;
  GLdouble m[16];
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) m[col * 4 + row] = rot(row, col);
    m[col * 4 + 3] = 0;
  }
  m[12] = -t.x;
  m[13] = -t.y;
  m[14] = -t.z;
  m[15] = 1;
  glLoadMatrixd(m);
}

void GLColorRGBE(const math3::Color<float>& c) {
  const uint32_t packed = PackColorRGBE(c);
  // Shifts keep the order independent of the machine's byte order: 0x80402010 becomes 0x10, 0x20,
  // 0x40, 0x80.
  const GLubyte bytes[4] = {static_cast<GLubyte>(packed), static_cast<GLubyte>(packed >> 8),
                            static_cast<GLubyte>(packed >> 16), static_cast<GLubyte>(packed >> 24)};
  glColor4ubv(bytes);
}

void GLColorRGBE(float r, float g, float b) {
  GLColorRGBE(math3::Color<float>(r, g, b));
}

void DrawTexturedQuad(const math3::Vec2<double>& p1, const math3::Vec2<double>& p2,
                      const math3::Vec2<double>& t1, const math3::Vec2<double>& t2) {
  // glVertex2d picks up the texture coordinate current at that moment, so each coordinate must
  // precede its vertex.
  glTexCoord2d(t1.x, t1.y);
  glVertex2d(p1.x, p1.y);
  glTexCoord2d(t1.x, t2.y);
  glVertex2d(p1.x, p2.y);
  glTexCoord2d(t2.x, t2.y);
  glVertex2d(p2.x, p2.y);
  glTexCoord2d(t2.x, t1.y);
  glVertex2d(p2.x, p1.y);
}

/*
 * Turns the orbit of a generator map into a vertex buffer and draws leading parts of it. FillShape
 * samples the orbit, subtracts the mean, finds the farthest point, lets Orient pick the rotation
 * and scale, applies both, derives the colour matrix from the map's box, shuffles and uploads.
 * BuildShape does the same into a new Shape. For drawing, BindArrays has to come before
 * DrawPointArrays and UnbindPointArrays after it; Shape::Draw runs the three in that order and
 * unbinds even after a GLException.
 */
#include "arena/shape.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

#include "arena/arenapoint.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glstate.h"
#include "utils/log.h"
#include "utils/rgbe.h"

using math3::Vec3d;
using math3::Vec3f;

namespace {

constexpr GLsizei kShapeStride = sizeof(ArenaPoint);

// Rows of the orientation matrix and the scale that puts the farthest point on the unit sphere.
struct Orientation {
  Vec3d rows[3];
  float k;
};

Vec3d Widened(const Vec3f& v) {
  return {v.x, v.y, v.z};
}

// Expects centred points, and in max the squared length of far: a farthest distance of 20 comes in
// as 400 and gives k = 0.05. The rows are the images' axes, so a point is turned by taking its dot
// product with each row.
Orientation Orient(const std::vector<ArenaPoint>& points, Vec3f far, float max, ShapeOrientation how,
                   bool swap) {
  Orientation o;
  o.k = static_cast<float>(1 / std::sqrt(static_cast<double>(max)));
  if (how == ShapeOrientation::kPrincipalAxes) {
    Vec3f a = far.Normalized();
    Vec3f candidate(1, 0, 0);
    float max2 = 0;
    for (const ArenaPoint& q : points) {
      const Vec3f p(q.x, q.y, q.z);
      // Removes the part of p along a, which leaves its offset from that axis; the longest such
      // offset becomes the second axis and is perpendicular to a by construction.
      const Vec3f across = p - a * math3::Dot(a, p);
      const float length2 = math3::Dot(across, across);
      if (!(length2 <= max2)) {
        candidate = across;
        max2 = length2;
      }
    }
    Vec3f b = candidate.Normalized();
    // The swap comes before the cross product, so the third axis follows the exchanged pair and
    // the determinant stays +1: the shape is turned, not mirrored.
    if (swap) std::swap(a, b);
    o.rows[0] = Widened(b);
    o.rows[1] = Widened(math3::Cross(a, b));
    o.rows[2] = Widened(a);
  } else {
    far.x = 0;
    const float length = std::sqrt(far.y * far.y + far.z * far.z);
    // Sine and cosine of the farthest point's angle in the y-z plane. For y = 3, z = 4 they are
    // 0.6 and 0.8; the rows below then give y = -2.4 + 2.4 = 0 and z = -1.8 - 3.2 = -5.
    const float s = far.y / length, c = far.z / length;
    o.rows[0] = {1, 0, 0};
    o.rows[1] = {0, -c, s};
    o.rows[2] = {0, -s, -c};
  }
  return o;
}

double Determinant(const Vec3d* r) {
  return math3::Dot(r[0], math3::Cross(r[1], r[2]));
}

void Check(const char* where) {
  CheckGLErrorThrow(where, false);
}

}  // namespace

void Shape::BindArrays() {
  // Takes an error left by earlier GL calls off the queue, so that the checks below don't blame it
  // on this method.
  glGetError();
  glBindBuffer(GL_ARRAY_BUFFER, Id());
  Check("bind buffer");
  glEnableClientState(GL_VERTEX_ARRAY);
  Check("glEnableClientState(GL_VERTEX_ARRAY)");
  glEnableClientState(GL_COLOR_ARRAY);
  Check("glEnableClientState(GL_COLOR_ARRAY)");
  glDisableClientState(GL_INDEX_ARRAY);
  Check("glDisableClientState(GL_INDEX_ARRAY)");
  glVertexPointer(3, GL_FLOAT, kShapeStride, nullptr);
  Check("glVertexPointer");
  // The colour bytes follow three 4-byte floats, hence offset 12; a change to the layout of
  // ArenaPoint has to be matched here.
  glColorPointer(4, GL_UNSIGNED_BYTE, kShapeStride, reinterpret_cast<const void*>(12));
  Check("glColorPointer");
}

void DrawPointArrays(int count) {
  // A count of 10000 draws 6000 points, the number the buffer holds; zero or a negative count
  // draws nothing and leaves the counter alone.
  const int n = count < Shape::kPoints ? count : Shape::kPoints;
  if (n <= 0) return;
  DrawnPointsCounter() += n;
  glDrawArrays(GL_POINTS, 0, n);
  Check("glDrawArrays");
}

void UnbindPointArrays() {
  glDisableClientState(GL_COLOR_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Shape::Draw(int count) {
  try {
    BindArrays();
    DrawPointArrays(count);
  } catch (const GLException&) {
    VLOG("GLException in Shape::Draw");
  }
  // Runs after a caught exception too, so a failure halfway through does not leave the buffer
  // bound for the next draw.
  UnbindPointArrays();
}

void FillShape(Shape& shape, GeneratorParams& p, ShapeOrientation orientation, bool swap) {
  p.Restart();
  p.ResetBox();
  // These 1000 steps store no points, so the orbit can run in from its start point; the box is
  // reset again before sampling begins.
  for (int i = 0; i < 1000; ++i) p.Step();
  p.ResetBox();

  std::vector<ArenaPoint> points(Shape::kPoints);
  double sum[3] = {0, 0, 0};
  for (ArenaPoint& q : points) {
    q.x = static_cast<float>(p.point.x);
    q.y = static_cast<float>(p.point.y);
    q.z = static_cast<float>(p.point.z);
    sum[0] += q.x;
    sum[1] += q.y;
    sum[2] += q.z;
    const Vec3d n = p.NormalizedPoint();
    // Amounts to (v + 0.01) * 3.6: 0 becomes 0.036, so no channel is black at the box's low edge,
    // and 0.5 becomes 1.836. Values above 1 are the reason for a packed format with an exponent.
    auto channel = [](double v) { return ((static_cast<float>(v) + 0.01f) * 0.6f) * 0.6f * 10.f; };
    q.colour = PackColorRGBE({channel(n.x), channel(n.y), channel(n.z)});
    p.Step();
  }
  // The factor is 1 / 6000 and has to change together with Shape::kPoints. The sums are kept in
  // double so that adding thousands of floats loses little precision.
  const Vec3f mean(static_cast<float>(sum[0] * 0.00016666666666666666),
                   static_cast<float>(sum[1] * 0.00016666666666666666),
                   static_cast<float>(sum[2] * 0.00016666666666666666));

  Vec3f far(0, 0, -1);
  float max = 0;
  for (ArenaPoint& q : points) {
    q.x -= mean.x;
    q.y -= mean.y;
    q.z -= mean.z;
    const float length2 = q.x * q.x + q.y * q.y + q.z * q.z;
    if (length2 > max) {
      far = Vec3f(q.x, q.y, q.z);
      max = length2;
    }
  }

  const Orientation o = Orient(points, far, max, orientation, swap);
  std::ostringstream determinant;
  determinant << Determinant(o.rows);
  utils::OutLine(determinant.str());
  for (ArenaPoint& q : points) {
    // A copy of the old position: each row needs all three old coordinates, while q is overwritten
    // one coordinate at a time.
    const Vec3d v(q.x, q.y, q.z);
    q.x = static_cast<float>(o.k * math3::Dot(o.rows[0], v));
    q.y = static_cast<float>(o.k * math3::Dot(o.rows[1], v));
    q.z = static_cast<float>(o.k * math3::Dot(o.rows[2], v));
  }

  // The generator box after centring and scaling, without the turn.
  const float lo[3] = {(static_cast<float>(p.box_min.x) - mean.x) * o.k,
                       (static_cast<float>(p.box_min.y) - mean.y) * o.k,
                       (static_cast<float>(p.box_min.z) - mean.z) * o.k};
  const float hi[3] = {(static_cast<float>(p.box_max.x) - mean.x) * o.k,
                       (static_cast<float>(p.box_max.y) - mean.y) * o.k,
                       (static_cast<float>(p.box_max.z) - mean.z) * o.k};
  for (float& e : shape.colour_matrix) e = 0;
  for (int i = 0; i < 3; ++i) {
    // Elements 0, 5 and 10 are the diagonal and 12 to 14 the translation, sending lo to 0 and hi
    // to 1. With lo = -0.5 and hi = 0.75 the scale is 0.8 and the offset 0.4: -0.4 + 0.4 = 0 and
    // 0.6 + 0.4 = 1.
    shape.colour_matrix[i * 5] = 1 / (hi[i] - lo[i]);
    shape.colour_matrix[12 + i] = -lo[i] / (hi[i] - lo[i]);
  }
  shape.colour_matrix[15] = 1;

  // A Fisher-Yates shuffle running upwards; the partner index may be i itself, which leaves the
  // point in place. Whole points move, so colours stay with their positions.
  for (int i = 1; i < Shape::kPoints; ++i) std::swap(points[i], points[std::rand() % (i + 1)]);

  glGetError();
  glBindBuffer(GL_ARRAY_BUFFER, shape.Id());
  Check("glBindBuffer");
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size()) * kShapeStride, points.data(),
               GL_STATIC_DRAW);
  Check("glBufferData");
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  Check("glBindBuffer");
}

StrongPtr<Shape> BuildShape(GeneratorParams& p, ShapeOrientation orientation, bool swap) {
  StrongPtr<Shape> shape(new Shape);
  // The strong pointer already owns the shape here, so it is released if the upload throws.
  FillShape(*shape, p, orientation, swap);
  return shape;
}

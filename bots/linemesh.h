// The line meshes of the snowflake and the Christmas tree: the vertex record, the capped growth, the
// one-time upload into a static GL array buffer and the drawing with the line program.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "utils/pose.h"
#include "utils/vec.h"

// The GL array buffer's vertex layout: two per line segment.
struct LineVertex {
  float x, y, z;
  // PackColorRGBE word.
  uint32_t colour;
  // x: the distance along the branches; y: 0.
  float txpos[2];
};
static_assert(sizeof(LineVertex) == 24, "the record is the vertex layout GL reads");

class LineMesh {
 public:
  // Growth stops once the mesh holds more than this many vertices.
  static constexpr size_t kMaxVertices = 1000000;

  LineMesh() = default;
  // Deletes the buffer when it was prepared.
  ~LineMesh();
  LineMesh(const LineMesh&) = delete;
  LineMesh& operator=(const LineMesh&) = delete;

  bool Full() const { return vertices.size() > kMaxVertices; }
  void Add(const math3::Vec3<float>& p, uint32_t colour, float s);

  // Once per mesh: makes and binds the buffer, then builds the vertices and uploads them. A failed bind
  // sets the GL failure flag and leaves the mesh empty for good.
  void Prepare(const std::function<void()>& build);

  // At the pose, scaled uniformly: the line program with its "brightness" and "t", the buffer's
  // vertices as GL_LINES. The program stays in use and the vertex and colour arrays enabled. Throws
  // GLException when the array set-up fails; the matrix, the buffer binding and the "txpos" array are
  // restored either way.
  void Draw(const math3::Pose<float>& pose, float scale, double brightness, double t) const;

  std::vector<LineVertex> vertices;
  GLuint buffer = 0;
  uint8_t prepared = 0;
};

// The one line program of both classes' files, built on the first request.
GLuint LineProgram();

// Small point shapes of objects: 6000 points of a generator map's orbit, centred, scaled into the unit
// sphere, turned to a fixed orientation and shuffled, in one static GL vertex buffer shared by the
// objects that show it.
#pragma once

#include "arena/arenapoint.h"
#include "arena/generatorparams.h"
#include "glhelper/gl/bufferobject.h"
#include "utils/autopointers.h"
#include "utils/vec.h"

class Shape : public WeakStrongContainer, public BufferObject {
 public:
  static constexpr int kPoints = 6000;

  // Binds the buffer and points the vertex and colour arrays at it; throws GLException.
  void BindArrays();
  // Binds and draws the first `count` points (a shuffled prefix is an even sample); GL errors are
  // logged and the frame goes on.
  void Draw(int count);

  // Maps the shape's generator box to the unit cube (column-major 4x4), for colouring by position.
  float colour_matrix[16] = {};
  math3::Vec3<float> colour_drift{0, 0, -1};
};

// Draws points 0..count-1 of the bound arrays (at most 6000) and counts them; throws GLException.
void DrawPointArrays(int count);
// Disables the colour array and unbinds the array buffer.
void UnbindPointArrays();

enum class ShapeOrientation {
  // The farthest point along +z (+x with the swap flag), the widest direction across it along x (z).
  kPrincipalAxes,
  // Turned about x only, the farthest point's y-z direction to -z: keeps the mirror family's axis.
  kAboutX,
};

// Grows the shape of the map in p (its map and start point set; p's orbit state changes) into `shape`
// and uploads it; a GL error of the upload throws GLException. Writes the orientation's determinant
// to standard output.
void FillShape(Shape& shape, GeneratorParams& p, ShapeOrientation orientation, bool swap);
// A new shape filled as above.
StrongPtr<Shape> BuildShape(GeneratorParams& p, ShapeOrientation orientation, bool swap);

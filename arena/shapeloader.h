// Shapes read from shape files (style files holding scene/generator_params) in one folder, built on
// request and shared while some object still holds them.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "arena/generatorparams.h"
#include "arena/shape.h"
#include "utils/autopointers.h"

class ShapeLoader {
 public:
  struct Entry {
    WeakPtr<Shape> shape;
    std::string name;
  };

  // Lists the ".txt" files of the folder (a virtual path); an unreadable folder gives none.
  explicit ShapeLoader(const std::string& folder);
  virtual ~ShapeLoader() = default;

  // The shape of a random file, shared while an object still holds it; null with no files.
  StrongPtr<Shape> MakeShape();
  // Reads the shape file at a real path and builds its shape about x; needs a GL context.
  StrongPtr<Shape> DoMakeShape(const std::string& path);

  std::vector<Entry> entries;
  std::string folder;
};

// The map of a shape file's text: params is set to the defaults, then scene/generator_params is read
// over them. False when its numbers cannot all be read.
bool ReadShapeParams(std::istream& in, GeneratorParams& params);

// Fuzz target of the shape file reader: any bytes read as a shape file, then a short orbit of the map
// read, as the shape build would start it.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "arena/shapeloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  GeneratorParams p;
  ReadShapeParams(in, p);
  p.Restart();
  p.ResetBox();
  for (int i = 0; i < 100; ++i) p.Step();
  p.NormalizedPoint();
  return 0;
}

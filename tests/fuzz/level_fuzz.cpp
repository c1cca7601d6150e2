// Fuzz target of level files: any bytes parsed as a style file, then read as a level, as entering a
// level reads it, and a short orbit of the map read.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "glhelper/config/stylemanager.h"
#include "world/levelfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  gu::StyleManager style;
  style.Load(in);
  GeneratorParams params;
  params.SetDefaults();
  ReadLevelFile(style, params);
  params.Restart();
  params.ResetBox();
  for (int i = 0; i < 100; ++i) params.Step();
  return 0;
}

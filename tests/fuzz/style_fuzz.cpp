// Fuzz target of the style file format: load any bytes, save the tree, load the saved text again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "glhelper/config/stylemanager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gu::StyleManager first;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  first.Load(in);
  std::ostringstream saved;
  first.Save(saved);
  // Names are written unchecked, so the saved text need not load cleanly; it must only load safely.
  gu::StyleManager second;
  std::istringstream again(saved.str());
  second.Load(again);
  return 0;
}

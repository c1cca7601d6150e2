/*
 * Picks a random shape file from a folder and gives out its shape. The constructor lists the names
 * once; MakeShape returns the living shape of the drawn entry or has DoMakeShape parse and build
 * it, then keeps just a weak pointer.
 */
#include "arena/shapeloader.h"

#include <fstream>
#include <sstream>

#include "glhelper/config/dataref.h"
#include "glhelper/config/stylemanager.h"
#include "glhelper/config/vfs.h"
#include "utils/directoryreader.h"
#include "utils/log.h"
#include "utils/mt19937.h"

ShapeLoader::ShapeLoader(const std::string& folder_) : folder(folder_) {
  gu::DirectoryReader reader(GetVFS()->Translate(folder));
  for (std::string name = reader.NextEntry(); !name.empty(); name = reader.NextEntry()) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) entries.push_back({{}, name});
  }
}

StrongPtr<Shape> ShapeLoader::MakeShape() {
  if (entries.empty()) return nullptr;
  const uint32_t count = static_cast<uint32_t>(entries.size());
  // Fills the bits below the highest one, then rejects draws past the end, so that each file is
  // equally likely. Five files give 4, mask 7, and draws of 5 to 7 are repeated.
  uint32_t mask = count - 1;
  for (int shift = 1; shift < 32; shift *= 2) mask |= mask >> shift;
  uint32_t index;
  do {
    index = FirstRandomGenerator()() & mask;
  } while (index > count - 1);
  Entry& entry = entries[index];
  StrongPtr<Shape> shape = entry.shape.Get();
  if (shape) return shape;
  shape = DoMakeShape(GetVFS()->Translate(folder) + "/" + entry.name);
  entry.shape = shape.get();
  return shape;
}

bool ReadShapeParams(std::istream& in, GeneratorParams& p) {
  p.SetDefaults();
  gu::StyleManager style;
  gu::DataRef<std::string> text;
  style.InsertRef("scene/generator_params", text);
  style.Load(in);
  return ReadGeneratorText(text.Get(), p);
}

StrongPtr<Shape> ShapeLoader::DoMakeShape(const std::string& path) {
  VLOG("ShapeLoader::DoMakeShape(" << path << ")");
  std::ifstream file(path);
  std::istringstream nothing;
  if (!file) VLOG("ShapeLoader::DoMakeShape cant open file");
  GeneratorParams p;
  // A file that did not open is read as an empty stream. A failed parse is logged and a shape is
  // still built from what p then holds.
  if (!ReadShapeParams(file ? static_cast<std::istream&>(file) : nothing, p)) {
    VLOG("ShapeLoader::DoMakeShape fail when parsing file");
  }
  return BuildShape(p, ShapeOrientation::kAboutX, false);
}

// What a parsed level file says: the arena's generator map, the start pose, the arena's placement, the
// level script and the two display values. Reading has no effect beyond the generator map it fills.
#pragma once

#include <string>

#include "arena/generatorparams.h"
#include "utils/quaternion.h"
#include "utils/vec.h"

namespace gu {
class StyleManager;
}

struct LevelFile {
  math3::Vec3<double> start_position{0, 0, 0};
  math3::Quaternion<double> start_orientation{1, 0, 0, 0};
  // False for an old level file, whose arena is fitted into the world once built.
  bool has_transform = false;
  math3::Vec3<double> offset{0, 0, 0};
  double scale = 1;
  // Empty: "$$data/main.lua" runs instead.
  std::string script_file;
  double abf = 0;
  double brightness = 0;
};

// Reads the sections scene, script and video; scene/generator_params goes into params over their
// current values. Numbers are read in order until one cannot be; that one and the rest keep their
// defaults. Absent sections and keys read as empty.
LevelFile ReadLevelFile(gu::StyleManager& style, GeneratorParams& params);

// What a parsed level file says: the arena's generator map, the start pose, the arena's placement, the
// level script and the two display values. Reading has no effect beyond the generator map it fills.
#pragma once

#include <string>
#include <vector>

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
  // A value that is missing or not the numbers due: its key ("section/key"), its text, the count of
  // numbers due and what stands in for those that could not be read.
  struct Unread {
    std::string key, text;
    int count;
    std::string stand_in;
  };
  std::vector<Unread> unread;
};

// Reads the sections scene, script and video; scene/generator_params goes into params over their
// current values. Numbers are read in order until one cannot be; that one and the rest keep their
// defaults. Absent sections and keys read as empty.
LevelFile ReadLevelFile(gu::StyleManager& style, GeneratorParams& params);

// Logs one line per value of the level file at path that is missing or not a number, with its key and
// what stands in for it. An absent transform marks an old level file and is not logged here.
void LogUnreadLevelValues(gu::StyleManager& style, const std::string& path);

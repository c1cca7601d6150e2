// One generator map of the point clouds (the arena and the object shapes): a quadratic map of 3D space
// with its running orbit state, the orbit step, the acceptance test and the random drawing of maps.
// Plain arithmetic in double precision; the order of every operation is fixed because replays rely on
// the orbit being the same bit for bit.
#pragma once

#include <cstdint>
#include <string>

#include "utils/mt19937.h"
#include "utils/vec.h"

// A plain record, copied by value (the arena build thread works on its own copy).
struct GeneratorParams {
  math3::Vec3d point;        // the current point of the orbit
  math3::Vec3d start_point;  // where every run of the orbit begins
  // Ten coefficients per output coordinate x, y, z, for the terms xx, xy, xz, x, yy, yz, y, zz, z, 1.
  double coefficients[30] = {};
  int32_t map_index = 0;  // the record holds one block of coefficients, so this is always 0
  double step_length = 0;
  math3::Vec3d box_min;  // the box of the points reached since the last ResetBox
  math3::Vec3d box_max;
  int32_t normalized_steps = 0;  // nonzero: the map gives a direction and the point moves step_length
  int32_t mirror_x = 0;          // 1: the map family that is mirror-symmetric in x

  void SetDefaults();
  // point := start_point.
  void Restart();
  // The empty box: +1e50 as the minimum and -1e50 as the maximum on each axis.
  void ResetBox();
  // One step of the orbit; extends the box by the new point.
  void Step();
  // Per axis (max - p) / (max - min): the point's place in the box, for colours. An axis whose box has
  // no extent (or a point that is not finite) counts as 0.
  math3::Vec3d NormalizedPoint() const;
  // The smallest of the three box extents, capped at 1e50.
  double SmallestExtent() const;
  // Draws a random map, start point and step length (the arena editor's maps).
  void Randomize(MT19937& generator);
  // The shape seeds' variant: keeps normalized_steps, fixed amplitude, no mirror zeroing.
  void RandomizeForShape(MT19937& generator);
};

// Every coordinate lies in [-1e20, 1e20]; NaN fails.
bool IsFinitePoint(const math3::Vec3d& p);

// Does the map grow into a cloud worth showing: bounded, neither growing nor point-like, chaotic, and
// for the mirror family spread evenly about x = 0. Runs the orbit, leaving point and box changed.
bool IsGoodIFS(GeneratorParams& params);

// Reads the text form of a map (levels' and shape files' generator_params): the 30 coefficients, the
// step length, the start point x y z, then optionally normalized_steps as an integer (1 when absent).
// False when the numbers before the optional one cannot all be read; the fields read so far keep their
// new values and normalized_steps is 1.
bool ReadGeneratorText(const std::string& text, GeneratorParams& params);

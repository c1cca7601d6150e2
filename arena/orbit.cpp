/*
 * Compares two maps exactly, by start point, 30 coefficients, map index and step settings; a NaN
 * start coordinate matches nothing, even itself.
 */
#include "arena/orbit.h"

#include <algorithm>

bool SameOrbit(const GeneratorParams& a, const GeneratorParams& b) {
  return a.start_point.x == b.start_point.x && a.start_point.y == b.start_point.y &&
         a.start_point.z == b.start_point.z &&
         std::equal(a.coefficients, a.coefficients + 30, b.coefficients) && a.map_index == b.map_index &&
         a.step_length == b.step_length && a.normalized_steps == b.normalized_steps;
}

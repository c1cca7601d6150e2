// Random draws of the world's services from the program-wide generators.
#pragma once

#include <cstdint>

#include "utils/mt19937.h"
#include "utils/vec.h"

// One draw scaled into [0, 1).
double UniformDraw(MT19937& generator);

// A direction uniform on the unit sphere, from two draws.
math3::Vec3<float> RandomUnitVector(MT19937& generator);

// A uniform index in 0 .. count - 1 (count at least 1): draws masked to the smallest all-ones mask
// covering count - 1, redrawn while above it.
uint32_t UniformIndex(MT19937& generator, uint32_t count);

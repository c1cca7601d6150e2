// Where the world's player is, for the world's containers that only need that of the World.
#pragma once

#include "utils/vec.h"

class World;

math3::Vec3<double> PlayerPosition(World* world);

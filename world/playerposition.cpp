#include "world/playerposition.h"

// Minimal stand-in: the World and its player are built later; until then the player is at the origin.
math3::Vec3<double> PlayerPosition(World*) {
  return {0, 0, 0};
}

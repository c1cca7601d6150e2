// The listener on the player and the effect sources handed to the loudest objects.
#include "world/world.h"

// Skeleton: filled in by the sound-and-drawing work.
void World::UpdateSounds(Drawer3D*, double) {}

// The world's depth, 3D and HUD passes.
#include "world/world.h"

// Skeleton: filled in by the sound-and-drawing work.
void World::DrawDepth3D(Drawer3D*) {}
void World::Draw3D(Drawer3D*) {}
void World::DrawHUD(Drawer3D*, bool) {}

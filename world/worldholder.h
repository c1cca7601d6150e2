// The program's current world.
#pragma once

class World;

// Minimal stand-in: the world holder with level changes is built later; until then one world is
// made on first use and lives until the process ends.
World* GetWorld();

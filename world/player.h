// The one craft of a world. Minimal stand-in: the player's flight, guns, bonuses and scores are built
// with the player itself; until then the world keeps a plain rotatable object in its place.
#pragma once

#include "world/gameobject.h"

class Player : public RotatableObject {};

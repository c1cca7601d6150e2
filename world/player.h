// The one craft of a world. Minimal stand-in: the player's flight, guns, bonuses and scores are built
// with the player itself; until then the world keeps a plain rotatable object in its place, with the
// fields the flowers and bonus pods read and write.
#pragma once

#include "world/flightview.h"
#include "world/gameobject.h"
#include "world/scorekeeper.h"

class Player : public RotatableObject {
 public:
  FlightView flight_view;
  ScoreKeeper score_keeper;
  float health = 1.0f;
  // Seconds left of the bonuses: 0 fast bullets, 1 aim assistance, 2 fuel.
  float bonus_time[3] = {0, 0, 0};
  // The guns do not fire while it is above 0.
  float gun_paralysis_timer = 0;
};

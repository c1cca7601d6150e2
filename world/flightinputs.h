// What the flight model reads in a fixed step besides the controller's outputs. Replays capture these
// before the step and substitute them on playback, so a replayed flight does not follow the devices.
#pragma once

#include "utils/vec.h"

struct FlightView;

struct FlightInputs {
  // Pointer motion in pixels since the flight view last looked at the pointer.
  math3::Vec2<float> mouse_motion;
  // The game view has the keyboard focus (the player's health adds its own condition).
  bool steer = true;
  // The interface's game-mode state is non-zero: the flight is inertial.
  bool game_mode = true;
  // The controller's steering source: 1 while keys and joystick axes steer, 0 while the mouse does.
  int steering_source = 0;

  // No motion, steering on, game mode on, the mouse steering: what a step of a replay without these
  // inputs means.
  bool IsNeutral() const {
    return mouse_motion == math3::Vec2<float>() && steer && game_mode && steering_source != 1;
  }
};

// The inputs as the devices and the interface give them now, for the given flight view.
FlightInputs ReadFlightInputs(const FlightView& view);
// Fixes the inputs of the coming step: the next TakeFlightInputs returns them instead of the devices'.
void HoldFlightInputs(const FlightInputs& inputs);
// Drops inputs held and not taken: the devices count again.
void ReleaseFlightInputs();
// The step's inputs: the held ones, which are then dropped, or else the devices'.
FlightInputs TakeFlightInputs(const FlightView& view);

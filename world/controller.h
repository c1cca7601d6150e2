// The game's flight controls: the one program-wide object that turns the player's input into flight.
#pragma once

// Created on first use and never destroyed; nothing derives from it, so it needs no virtual destructor.
class Controller final {
 public:
  static constexpr int kRecenterUpdates = 3;
  static constexpr int kNoMousePosition = -1000000;

  // The next control updates take the pointer position as their new reference instead of steering
  // with its movement, so the jump of a pointer that is being captured does not jerk the craft.
  virtual void ResetMouseCenter();

  // Control updates left that take the pointer as a new reference.
  int recenter_count = kRecenterUpdates;
  // The pointer position last taken as reference.
  int last_mouse_x = kNoMousePosition;
  int last_mouse_y = kNoMousePosition;
};

// Never null; lives until the process ends.
Controller* GlobController();

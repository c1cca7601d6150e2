// Input records of the window: the pointer state and the game controller on the first joystick.
#pragma once

#include <cstdint>

// Input codes 0 to 325: mouse buttons 0 to 5, then GLFW 2.7 key codes.
constexpr int kInputCodeCount = 326;

struct MouseState {
  int x = 0;
  int y = 0;
  int wheel = 0;    // running count of wheel steps
  int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

class GameController {
 public:
  virtual ~GameController() = default;
  virtual void Update() = 0;
  virtual int GetAxisCount() = 0;
  virtual float GetAxis(int index) = 0;
  virtual int GetButtonCount() = 0;
  virtual bool GetButton(int index) = 0;
};

class Joystick : public GameController {
 public:
  static constexpr int kMaxAxes = 16;
  static constexpr int kMaxButtons = 64;

  // A joystick found absent is not looked for again until Reset.
  void Update() override;
  int GetAxisCount() override { return axis_count; }
  float GetAxis(int index) override;
  int GetButtonCount() override { return button_count; }
  bool GetButton(int index) override;
  void Reset() { presence = 0; }

  int axis_count = 0;
  float axes[kMaxAxes] = {};
  int button_count = 0;
  uint64_t buttons = 0;
  int presence = 0;  // 0 not yet detected, 1 present, 2 absent
};

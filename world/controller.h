// The game's flight controls: the one program-wide object that turns the player's input into flight.
#pragma once

#include <cstdint>

#include "glhelper/config/dataref.h"
#include "glhelper/config/keybinding.h"
#include "glhelper/window/inputstate.h"
#include "scripting/lua/scriptglobals.h"
#include "utils/vec.h"

// The dead zone of one axis (`input/dead_zone`, at most 0.95): inputs inside it read 0, the rest is
// stretched back to reach 1.
float DeadZone(float x);
// Maps 0..1 onto 0..1, flatter near 0 the larger k is; linear for k near 0.
double ResponseCurve(double x, double k);
// ResponseCurve mirrored for negative x.
double SignedResponseCurve(double x, double k);

// One steering axis: a key pair and a controller-binding pair, with the value they gave last.
struct AxisBinding {
  void Update();

  gu::DataRef<gu::KeyBinding> negative_key;
  gu::DataRef<gu::KeyBinding> positive_key;
  gu::DataRef<gu::CtrlBinding> negative_ctrl;
  gu::DataRef<gu::CtrlBinding> positive_ctrl;
  float value = 0;
};

// What the steering indicator needs of the game view that draws it.
struct IndicatorView {
  bool paused = false;
  int width = 0;
  int height = 0;
};

// Created on first use and never destroyed; nothing derives from it, so it needs no virtual destructor.
class Controller final {
 public:
  static constexpr int kRecenterUpdates = 3;
  static constexpr int kNoMousePosition = -1000000;

  // Reads the bindings from the settings; outputs start at 0 and the throttle at the wheel's position.
  Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // One fixed step of input reading (dt in seconds).
  virtual void Update(double dt);
  // Draws the steering indicator in screen coordinates; the lines only when marker is set.
  virtual void DrawIndicator(const IndicatorView& view, bool marker);
  virtual float GetYaw() { return state.yaw; }
  virtual float GetPitch() { return state.pitch; }
  virtual float GetRoll() { return state.roll; }
  virtual float GetThrottle() { return state.throttle; }
  virtual bool GetShoot() { return state.shoot != 0; }
  virtual bool GetZoom() { return state.zoom != 0; }
  // The next control updates take the pointer position as their new reference instead of steering
  // with its movement, so the jump of a pointer that is being captured does not jerk the craft.
  virtual void ResetMouseCenter();
  // Hands the outputs to the scripts through the global table `controller` and reads them back.
  virtual void ExportToLua();
  virtual void ImportFromLua();

  // Polled for its button mask only; the bindings test the window's joystick.
  Joystick joystick;
  // The button mask when the mouse last took over the steering.
  uint64_t remembered_buttons = 0;
  // 1 while keys and joystick axes steer, 0 while the mouse does.
  int steering_source = 0;
  // The six outputs, in the order replays store them.
  ControllerState state;
  // The wheel position at which the throttle reads 0.
  float throttle_reference = 0;
  // Maps window pixels to steering values: value = (pixel - mouse_center) * screen_scale + screen_offset.
  float screen_scale = 0;
  math3::Vec2<float> screen_offset;
  math3::Vec2<float> mouse_center;
  // Control updates left that take the pointer as a new reference.
  int recenter_count = kRecenterUpdates;
  // The pointer position last taken as reference.
  int last_mouse_x = kNoMousePosition;
  int last_mouse_y = kNoMousePosition;
  AxisBinding yaw_axis;
  AxisBinding pitch_axis;
  AxisBinding roll_axis;

 private:
  // A window without area or a mouse speed of 0 leaves the scale at 0: the mouse does not steer.
  void SetScreenRect(math3::Vec2<float> min, math3::Vec2<float> max);
  void SetFromMouse(math3::Vec2<float> p);
  math3::Vec2<float> IndicatorPosition() const;
};

// Never null; lives until the process ends.
Controller* GlobController();

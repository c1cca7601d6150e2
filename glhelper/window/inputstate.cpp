#include "glhelper/window/inputstate.h"

#include "glhelper/window/glfw27.h"

void Joystick::Update() {
  if (presence == 2) return;
  if (presence == 0) presence = glfw27::JoystickPresent() ? 1 : 2;
  axis_count = glfw27::GetJoystickPos(axes, kMaxAxes);
  unsigned char states[kMaxButtons] = {};
  button_count = glfw27::GetJoystickButtons(states, kMaxButtons);
  buttons = 0;
  for (int i = button_count - 1; i >= 0; --i) buttons = buttons * 2 + (states[i] ? 1 : 0);
}

float Joystick::GetAxis(int index) {
  return static_cast<unsigned>(index) < static_cast<unsigned>(axis_count) ? axes[index] : 0.f;
}

// The index wraps to 0..63, so a binding's index -1 (from "Button 0") reads button 63 instead of
// shifting by a negative amount.
bool Joystick::GetButton(int index) {
  return (buttons >> (static_cast<unsigned>(index) % kMaxButtons)) & 1;
}

/*
 * Turns keyboard, mouse and joystick input into the six flight outputs held in the controller
 * state. Each update first polls the devices, then writes yaw and pitch from the pointer, and
 * overwrites them when keys or the joystick hold the steering. Throttle is the distance between
 * the wheel and a movable zero, so keys and sticks act by shifting one of the two. The pixel
 * mapping set from the window size is shared by the recentring, the steering and the indicator,
 * and must be set before any of them uses it.
 */
#include "world/controller.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/oshelpers.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"

namespace {

// Wheel steps the throttle spans from 0 to full.
constexpr float kThrottleSpan = 15;
// Wheel steps per second the throttle keys and buttons move the throttle's zero.
constexpr double kThrottleKeyRate = 10;

// Controller bindings without a window test against a joystick that has nothing down.
GameController& WindowJoystick(ContextWrapper* context) {
  // Static because a reference to it is returned; it is never updated here.
  static Joystick none;
  return context ? static_cast<GameController&>(context->joystick) : none;
}

template <class T>
void BindTo(gu::DataRef<T>& handle, Option<T>& setting) {
  handle.Bind(setting.GetData());
}

void BindAxis(AxisBinding& axis, Option<gu::KeyBinding>& negative_key, Option<gu::KeyBinding>& positive_key,
              Option<gu::CtrlBinding>& negative_ctrl, Option<gu::CtrlBinding>& positive_ctrl) {
  BindTo(axis.negative_key, negative_key);
  BindTo(axis.positive_key, positive_key);
  BindTo(axis.negative_ctrl, negative_ctrl);
  BindTo(axis.positive_ctrl, positive_ctrl);
}

bool KeyDown(const gu::DataRef<gu::KeyBinding>& key, ContextWrapper* context) {
  return key.Get().IsPressed(context);
}

}  // namespace

// The cap keeps the divisor 1 - d at 0.05 or more. With a dead zone of 0.2, an input of 0.6 gives
// (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5.
float DeadZone(float x) {
  const float d = std::min(input_dead_zone.Get(), 0.95f);
  if (d > std::fabs(x)) return 0;
  const float r = static_cast<float>((std::fabs(static_cast<double>(x)) - d) / (1.0 - d));
  return x > 0 ? r : -r;
}

// At k = 0 the quotient would be 0 / 0, so that case takes the linear branch, as does a negative
// k. With k = 2, x = 0.5 gives 1.718 / 6.389, about 0.27.
double ResponseCurve(double x, double k) {
  if (k > 1e-20) return (std::exp(k * x) - 1) / (std::exp(k) - 1);
  return x;
}

// The curve runs on the magnitude because the formula is not symmetric: for x = -0.5 and k = 2 it
// would give about -0.10 directly, where mirroring gives -0.27.
double SignedResponseCurve(double x, double k) {
  return x >= 0 ? ResponseCurve(x, k) : -ResponseCurve(-x, k);
}

void AxisBinding::Update() {
  ContextWrapper* context = GetContextWrapper();
  GameController& joystick = WindowJoystick(context);
  // Keys come before controller bindings, and the positive key wins when both are held.
  if (KeyDown(positive_key, context)) {
    value = 1;
    return;
  }
  if (KeyDown(negative_key, context)) {
    value = -1;
    return;
  }
  const gu::CtrlBinding positive = positive_ctrl.Get();
  const gu::CtrlBinding negative = negative_ctrl.Get();
  // The settings keep an axis pair on one axis, so the negative half repeats the positive one's value.
  if (positive.IsAxis()) value = positive.GetValue(joystick);
  if (positive.IsButton() && positive.IsPressed(joystick)) {
    value = 1;
  } else if (negative.IsAxis()) {
    value = -negative.GetValue(joystick);
  } else if (negative.IsButton() && negative.IsPressed(joystick)) {
    value = -1;
  } else {
    value = 0;
  }
}

Controller::Controller() {
  BindAxis(yaw_axis, input_keys_turn_left, input_keys_turn_right, input_controller_turn_left,
           input_controller_turn_right);
  BindAxis(pitch_axis, input_keys_turn_up, input_keys_turn_down, input_controller_turn_up,
           input_controller_turn_down);
  BindAxis(roll_axis, input_keys_roll_left, input_keys_roll_right, input_controller_roll_left,
           input_controller_roll_right);
  if (ContextWrapper* context = GetContextWrapper())
    throttle_reference = static_cast<float>(context->mouse.wheel);
  joystick.Update();
  // Buttons already down at the start count as known, so they do not take the steering from the
  // mouse in the first update.
  remembered_buttons = joystick.buttons;
}

void Controller::Update(double dt) {
  joystick.Update();
  yaw_axis.Update();
  pitch_axis.Update();
  roll_axis.Update();

  ContextWrapper* context = GetContextWrapper();
  GameController& window_joystick = WindowJoystick(context);
  const MouseState mouse = context ? context->mouse : MouseState();
  const bool turn_key = KeyDown(yaw_axis.negative_key, context) || KeyDown(yaw_axis.positive_key, context) ||
                        KeyDown(pitch_axis.negative_key, context) ||
                        KeyDown(pitch_axis.positive_key, context);
  const bool accelerate_key = KeyDown(input_keys_accelerate, context);
  const bool decelerate_key = KeyDown(input_keys_decelerate, context);
  const bool zoom_key = KeyDown(input_keys_zoom, context);
  const bool shoot_key = KeyDown(input_keys_shoot, context);
  const gu::CtrlBinding accelerate_ctrl = input_controller_accelerate.Get();
  const gu::CtrlBinding decelerate_ctrl = input_controller_decelerate.Get();
  const bool zoom_ctrl = input_controller_zoom.Get().IsPressed(window_joystick);
  const bool shoot_ctrl = input_controller_shoot.Get().IsPressed(window_joystick);

  // Any mouse button gives the steering to the mouse. Storing the current mask means that joystick
  // buttons still held do not take it back; only a later change of the mask does.
  if (mouse.buttons != 0) {
    steering_source = 0;
    remembered_buttons = joystick.buttons;
  }
  state.shoot = (mouse.buttons & 1) || shoot_key || shoot_ctrl ? 1 : 0;
  state.zoom = (mouse.buttons & 2) || zoom_key || zoom_ctrl ? 1 : 0;
  // Full deflection gives 2 here, before the roll speed is applied at the end of the update.
  state.roll = static_cast<float>(2 * SignedResponseCurve(DeadZone(roll_axis.value), 2));

  // Throttle is wheel minus reference, so accelerating lowers the reference. At 10 steps per
  // second over a span of 15, a held key goes from zero to full throttle in 1.5 seconds.
  if (accelerate_key || (accelerate_ctrl.IsButton() && accelerate_ctrl.IsPressed(window_joystick))) {
    throttle_reference = static_cast<float>(throttle_reference - kThrottleKeyRate * dt);
  } else if (decelerate_key || (decelerate_ctrl.IsButton() && decelerate_ctrl.IsPressed(window_joystick))) {
    throttle_reference = static_cast<float>(throttle_reference + kThrottleKeyRate * dt);
  }

  const int width = context ? context->width : 0;
  const int height = context ? context->height : 0;
  SetScreenRect({0, 0}, {static_cast<float>(width), static_cast<float>(height)});
  const math3::Vec2<float> pointer(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
  // Without a scale no pointer position maps to the neutral one; the count waits for a usable window.
  if (recenter_count != 0 && screen_scale != 0 && (mouse.x != last_mouse_x || mouse.y != last_mouse_y)) {
    // Chosen so that SetFromMouse yields 0 for this very pointer. In an 800 by 600 window at mouse
    // speed 1, a pointer at (500, 350) sets the centre to (100, 50); moving on to x = 560 then
    // gives a yaw of 0.1.
    mouse_center = pointer + screen_offset / screen_scale;
    --recenter_count;
    last_mouse_x = mouse.x;
    last_mouse_y = mouse.y;
  }
  SetFromMouse(pointer);
  float wheel = static_cast<float>(mouse.wheel);

  // Both axes share one curve on the length of the pair, so diagonals keep their direction.
  const float a = yaw_axis.value;
  const float b = pitch_axis.value;
  const float m = std::sqrt(a * a + b * b);
  // The lower bound keeps the division by m below away from zero even when the dead zone is set to
  // 0.
  const float d = std::max(std::min(input_dead_zone.Get(), 0.95f), 1e-20f);
  float sa = 0;
  float sb = 0;
  if (m > d) {
    // With a dead zone of 0.2, a = 0.6 and b = 0, the rescaled length is 0.5, the curve gives
    // 0.27, and dividing by m and multiplying by a leaves sa = 0.27.
    const float f = static_cast<float>(SignedResponseCurve((m - d) / (1 - d), 2) / m);
    sa = f * a;
    sb = f * b;
  }

  // Once taken, the steering stays here until a mouse button is pressed. Moving a stick alone does
  // not take it from the mouse, since only the button mask and the turn keys are tested.
  if (joystick.buttons != remembered_buttons || turn_key || steering_source == 1) {
    steering_source = 1;
    state.yaw = input_mouse_reverse_x.Get() ? -sa : sa;
    state.pitch = input_mouse_reverse_y.Get() ? -sb : sb;
    if (accelerate_ctrl.IsAxis()) {
      const float t = DeadZone(accelerate_ctrl.GetValue(window_joystick));
      // In relative mode the stick moves the throttle's zero at a rate, so the throttle stays
      // where it is when the stick is released. Otherwise the deflection is added to this step's
      // wheel copy, and full deflection is worth the whole span.
      if (input_accelerate_relative.Get()) {
        throttle_reference = static_cast<float>(throttle_reference - kThrottleKeyRate * dt * t);
      } else {
        wheel += kThrottleSpan * t;
      }
    }
    // The pointer path already carries the mouse speed in screen_scale; this branch replaced those
    // values and must apply it itself.
    state.yaw *= input_mouse_speed.Get();
    state.pitch *= input_mouse_speed.Get();
  }

  // The wheel drags the zero along once it passes full throttle either way.
  if (wheel > throttle_reference + kThrottleSpan) throttle_reference = wheel - kThrottleSpan;
  if (wheel < throttle_reference - kThrottleSpan) throttle_reference = wheel + kThrottleSpan;
  if (mouse.buttons & 4) {
    throttle_reference = wheel;
    state.throttle = 0;
  } else {
    // The factor is 1 / kThrottleSpan, so after the two limits above the result lies within -1 to
    // 1. Change both together.
    state.throttle = (wheel - throttle_reference) * 0.06666667f;
  }
  state.roll *= input_roll_speed.Get();
}

// Dividing by the shorter side gives both axes the same steering per pixel. For 800 by 600 at
// speed 1 and a mouse_center of 0, the middle reads 0 and x = 700 reads 0.5.
void Controller::SetScreenRect(math3::Vec2<float> min, math3::Vec2<float> max) {
  const float extent = std::min(max.x - min.x, max.y - min.y);
  screen_scale = extent > 0 ? input_mouse_speed.Get() / extent : 0;
  screen_offset = (min + max) * (-0.5f * screen_scale);
}

void Controller::SetFromMouse(math3::Vec2<float> p) {
  math3::Vec2<float> v = (p - mouse_center) * screen_scale + screen_offset;
  if (input_mouse_reverse_x.Get()) v.x = -v.x;
  if (input_mouse_reverse_y.Get()) v.y = -v.y;
  state.yaw = v.x;
  state.pitch = v.y;
}

// Undoes the reversal and the scaling but leaves out mouse_center, so neutral steering lands in
// the middle of the screen wherever the pointer was recentred. The caller must make sure that
// screen_scale is not 0.
math3::Vec2<float> Controller::IndicatorPosition() const {
  const float x = input_mouse_reverse_x.Get() ? -state.yaw : state.yaw;
  const float y = input_mouse_reverse_y.Get() ? -state.pitch : state.pitch;
  return {(x - screen_offset.x) / screen_scale, (y - screen_offset.y) / screen_scale};
}

void Controller::DrawIndicator(const IndicatorView& view, bool marker) {
  if (view.paused) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  SetScreenRect({0, 0}, {static_cast<float>(view.width), static_cast<float>(view.height)});
  if (marker) {
    glColor4f(0, 1, 0, 1);
  } else {
    glColor4f(1, 1, 0, 1);
  }
  glBegin(GL_LINES);
  // A zero scale (no area, no mouse speed) or outputs a script made huge have no place on the screen.
  const math3::Vec2<float> pos = screen_scale != 0 ? IndicatorPosition() : math3::Vec2<float>();
  // The bound also rejects NaN and keeps the conversions to int below within range.
  const bool placed = screen_scale != 0 && std::fabs(pos.x) < 1e6f && std::fabs(pos.y) < 1e6f;
  if (input_mouse_mode.Get() == 0 && marker && placed) {
    glColor4f(0.1f, 0.25f, 0, 1);
    const int px = static_cast<int>(pos.x);
    const int py = static_cast<int>(pos.y);
    const int cx = static_cast<int>(view.width * 0.5);
    const int cy = static_cast<int>(view.height * 0.5);
    const math3::Vec2<float> c(static_cast<float>(cx), static_cast<float>(cy));
    const math3::Vec2<float> p(static_cast<float>(px), static_cast<float>(py));
    const math3::Vec2<float> to = p - c;
    const float distance = std::sqrt(to.x * to.x + to.y * to.y);
    // The line starts 5 pixels from the centre and stops 2 short of the marker, so at 7 pixels or
    // less it would have no length or run backwards.
    if (distance > 7) {
      const math3::Vec2<float> u = to / distance;
      const math3::Vec2<float> from = c + u * 5.f;
      const math3::Vec2<float> end = p - u * 2.f;
      glVertex2f(from.x, from.y);
      glVertex2f(end.x, end.y);
    }
    // Each row holds the two end points of a diagonal stroke; together they form a cross with an
    // open middle.
    const int strokes[4][4] = {{6, 6, 2, 2}, {-2, -2, -6, -6}, {-6, 6, -2, 2}, {2, -2, 6, -6}};
    for (const auto& s : strokes) {
      glVertex2i(px + s[0], py + s[1]);
      glVertex2i(px + s[2], py + s[3]);
    }
  }
  glEnd();
}

void Controller::ResetMouseCenter() {
  // The impossible last position makes the next pointer count as moved. After that only a changed
  // position uses up a count, so a resting pointer does not exhaust them.
  recenter_count = kRecenterUpdates;
  last_mouse_x = kNoMousePosition;
  last_mouse_y = kNoMousePosition;
}

void Controller::ExportToLua() {
  ExportControllerToLua(*GetCoreLua(), state);
}

// Values taken from the scripts last until the next Update, which sets all six outputs anew.
void Controller::ImportFromLua() {
  ImportControllerFromLua(*GetCoreLua(), state);
}

Controller* GlobController() {
  // An adopted object is never registered, so shut-down leaves it alone.
  static GlobalObjectHolder<Controller> holder(new Controller());
  // The comma expression registers the hook once, on the first call, after the holder that the
  // hook reaches has been built.
  static bool hooked = (SetCursorCaptureHook([] { GlobController()->ResetMouseCenter(); }), true);
  (void)hooked;
  return holder.Get();
}

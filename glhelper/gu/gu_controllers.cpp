/*
 * Keeps values in step by listening to their change events and to widget clicks. Constructors bind
 * handles to style values or to values passed in, then connect member receivers; handlers write
 * the result to the other side, and destructors disconnect. Since a write can raise the event that
 * called for it, SliderValueBridge stops the echo with a flag and OneWayBridge by comparing
 * values.
 */
#include "glhelper/gu/gu_controllers.h"

#include "glhelper/gu/gu_manager.h"
#include "utils/log.h"

namespace gu {

namespace {

// Binds the handle to the named value of the cascade, or to a new private integer.
void BindOrDefault(StyleManager& style, const std::string& name, int fallback, DataRef<float>& ref) {
  StrongPtr<DataAbstract> d = style.GetData(name);
  if (d) {
    ref.Bind(d);
  } else {
    ref.Bind(StrongPtr<DataAbstract>(new DataUncached<int>(fallback)));
  }
}

}  // namespace

SliderValueBridge::SliderValueBridge(UIManager& manager)
    : mOnLowChange(this), mOnHighChange(this), mOnSliderChange(this), mOnResultChange(this) {
  StyleManager& style = manager.style;
  // Bound before the slider position is inserted under the same name; a later lookup would find
  // the bridge's own position.
  value.Bind(style.GetData("value"));
  BindOrDefault(style, "low", 0, low);
  BindOrDefault(style, "high", 1, high);
  if (!busy) {
    busy = true;
    SliderFromValue();
    busy = false;
  }
  style.InsertValue("value", slider.GetData());
  low.change_event.Connect(mOnLowChange);
  high.change_event.Connect(mOnHighChange);
  slider.change_event.Connect(mOnSliderChange);
  value.change_event.Connect(mOnResultChange);
}

SliderValueBridge::~SliderValueBridge() {
  mOnResultChange.Disconnect();
  mOnSliderChange.Disconnect();
  mOnHighChange.Disconnect();
  mOnLowChange.Disconnect();
}

void SliderValueBridge::SliderFromValue() {
  const float range = high.Get() - low.Get();
  // With low 10 and high 20, a value of 15 gives 0.5. Nothing is clamped: 25 gives 1.5.
  slider.Set(range == 0.0f ? 0.0f : (value.Get() - low.Get()) / range);
}

void SliderValueBridge::OnSliderChange(DataRef<float>&) {
  if (busy) return;
  busy = true;
  const float lo = low.Get();
  // Also runs when low or high changes: the slider stays and the value moves. At 0.5 with low 10,
  // raising high from 20 to 30 takes the value from 15 to 20.
  value.Set(slider.Get() * (high.Get() - lo) + lo);
  busy = false;
}

void SliderValueBridge::OnResultChange(DataRef<float>&) {
  if (busy) return;
  busy = true;
  SliderFromValue();
  busy = false;
}

SpinButtonController::SpinButtonController(UIManager& manager)
    : mOnIncrement(this), mOnDecrement(this), mOnWheelUp(this), mOnWheelDown(this) {
  increment.Set(1.0);
  multiplier.Set(1.0);
  manager.ConnectEvent(mOnIncrement, "increment_button/on_click");
  manager.ConnectEvent(mOnDecrement, "decrement_button/on_click");
  StyleManager& style = manager.style;
  value = style.GetData("value");
  if (value) style.InsertValue("spin_ctrl_text/text", value);
  // A missing style value keeps the 1.0: reading 0 would make every step useless or divide by zero.
  if (StrongPtr<DataAbstract> d = style.GetData("increment")) increment.Bind(d);
  if (StrongPtr<DataAbstract> d = style.GetData("multiplier")) multiplier.Bind(d);
}

SpinButtonController::~SpinButtonController() {
  mOnWheelDown.Disconnect();
  mOnWheelUp.Disconnect();
  mOnDecrement.Disconnect();
  mOnIncrement.Disconnect();
}

void SpinButtonController::ConnectWheel(UIManager& manager) {
  manager.ConnectEvent(mOnWheelUp, "spin_ctrl_text/on_wheel_up");
  manager.ConnectEvent(mOnWheelDown, "spin_ctrl_text/on_wheel_down");
}

void SpinButtonController::OnIncrement(GUIEvent&) {
  if (!value) return;
  double v = 0;
  FromString<double>(v, value->ToString());
  // Adds first, then multiplies; OnDecrement undoes it in reverse. With increment 1 and multiplier
  // 2, 3 becomes (3 + 1) * 2 = 8, and 8 goes back to 8 / 2 - 1 = 3.
  v = (v + increment.Get()) * multiplier.Get();
  value->FromString(ToString<double>(v));
}

void SpinButtonController::OnDecrement(GUIEvent&) {
  if (!value) return;
  double v = 0;
  FromString<double>(v, value->ToString());
  // A multiplier of 0 in the style would divide by zero: the step then only subtracts.
  const double m = multiplier.Get();
  v = (m == 0.0 ? v : v / m) - increment.Get();
  value->FromString(ToString<double>(v));
}

template <class T>
OneWayBridge<T>::OneWayBridge(const StrongPtr<DataAbstract>& source, const StrongPtr<DataAbstract>& follower)
    : mOnInChange(this), mOnOutChange(this) {
  // Nothing is copied here, so the two values should start equal; a difference lasts until either
  // one changes.
  in.Bind(source);
  out.Bind(follower);
  in.change_event.Connect(mOnInChange);
  out.change_event.Connect(mOnOutChange);
}

template <class T>
OneWayBridge<T>::~OneWayBridge() {
  mOnOutChange.Disconnect();
  mOnInChange.Disconnect();
}

template <class T>
void OneWayBridge<T>::OnInChange(DataRef<T>&) {
  if (out.Get() == in.Get()) return;
  // Raises the follower's change event, but OnOutChange then finds both equal and returns, which
  // ends the chain.
  out.Set(in.Get());
}

template <class T>
void OneWayBridge<T>::OnOutChange(DataRef<T>&) {
  utils::OutLine("out was set to " + ToString<T>(out.Get()));
  if (out.Get() == in.Get()) return;
  utils::OutLine("out changed, setting to " + ToString<T>(in.Get()));
  out.Set(in.Get());
}

template <class T>
SelectorBridge<T>::SelectorBridge(const StrongPtr<DataAbstract>& index, const StrongPtr<DataAbstract>& target)
    : mOnInChange(this) {
  in.Bind(index);
  out.Bind(target);
  in.change_event.Connect(mOnInChange);
}

template <class T>
SelectorBridge<T>::~SelectorBridge() {
  mOnInChange.Disconnect();
}

template <class T>
void SelectorBridge<T>::OnInChange(DataRef<int>&) {
  if (choices.empty()) return;
  const int i = in.Get();
  const size_t n = choices.size();
  // With three choices, 1 picks the second, while -1 and 5 both pick index 2.
  const size_t pick = (i >= 0 && static_cast<size_t>(i) < n) ? static_cast<size_t>(i) : n - 1;
  DataRef<T> choice(choices[pick]);
  // Copies the choice as it is now; a later change to it shows only after the next index change.
  out.Set(choice.Get());
}

// The member templates are defined in this file, so another value type needs its own instantiation
// here and a matching extern line in the header, or it fails to link.
template class OneWayBridge<int>;
template class SelectorBridge<math3::Color<float>>;

}  // namespace gu

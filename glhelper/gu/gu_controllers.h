// Value controllers: small objects that keep widgets and shared values in step where a plain binding
// is not enough; the interface manager keeps them for its lifetime.
#pragma once

#include <vector>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_node.h"
#include "utils/color.h"
#include "utils/listnode.h"

namespace gu {

class UIManager;

// Maps a slider's 0 to 1 position onto a value with its own range, both ways.
class SliderValueBridge : public Controller {
 public:
  // Binds "value", "low" and "high" of the active sections and stores the slider position as "value"
  // in the current section, where the slider node built next finds it.
  explicit SliderValueBridge(UIManager& manager);
  ~SliderValueBridge() override;

  void OnSliderChange(DataRef<float>&);
  void OnResultChange(DataRef<float>&);

  DataRef<float> low, high;
  DataRef<float> slider;
  DataRef<float> value;
  // Set while the bridge writes, so the change it causes does not come back into it.
  bool busy = false;
  EventReceiverFunc<SliderValueBridge, DataRef<float>&, &SliderValueBridge::OnSliderChange> mOnLowChange,
      mOnHighChange, mOnSliderChange;
  EventReceiverFunc<SliderValueBridge, DataRef<float>&, &SliderValueBridge::OnResultChange> mOnResultChange;

 private:
  // An empty range puts the slider at 0 instead of dividing by zero.
  void SliderFromValue();
};

// Turns the clicks of a spin control's two buttons into steps of a value of any type with a text form.
class SpinButtonController : public Controller {
 public:
  // Connects to "increment_button/on_click" and "decrement_button/on_click" before the buttons exist and
  // hands the stepped value to the control's text node as "spin_ctrl_text/text".
  explicit SpinButtonController(UIManager& manager);
  ~SpinButtonController() override;

  void OnIncrement(GUIEvent&);
  void OnDecrement(GUIEvent&);

  StrongPtr<DataAbstract> value;
  DataRef<double> increment, multiplier;
  EventReceiverFunc<SpinButtonController, GUIEvent&, &SpinButtonController::OnIncrement> mOnIncrement;
  EventReceiverFunc<SpinButtonController, GUIEvent&, &SpinButtonController::OnDecrement> mOnDecrement;
  // The wheel over the control's number steps it as the buttons do; connected by ConnectWheel.
  EventReceiverFunc<SpinButtonController, GUIEvent&, &SpinButtonController::OnIncrement> mOnWheelUp;
  EventReceiverFunc<SpinButtonController, GUIEvent&, &SpinButtonController::OnDecrement> mOnWheelDown;

  // Connects to "spin_ctrl_text/on_wheel_up" and "spin_ctrl_text/on_wheel_down" before the number's box
  // exists.
  void ConnectWheel(UIManager& manager);
};

// Makes one value follow another and undoes every other change of the follower.
template <class T>
class OneWayBridge : public Controller {
 public:
  OneWayBridge(const StrongPtr<DataAbstract>& source, const StrongPtr<DataAbstract>& follower);
  ~OneWayBridge() override;

  void OnInChange(DataRef<T>&);
  void OnOutChange(DataRef<T>&);

  DataRef<T> in, out;
  EventReceiverFunc<OneWayBridge<T>, DataRef<T>&, &OneWayBridge<T>::OnInChange> mOnInChange;
  EventReceiverFunc<OneWayBridge<T>, DataRef<T>&, &OneWayBridge<T>::OnOutChange> mOnOutChange;
};

// Sets a value to one of several values chosen by an integer index; out-of-range indices pick the last.
template <class T>
class SelectorBridge : public Controller {
 public:
  SelectorBridge(const StrongPtr<DataAbstract>& index, const StrongPtr<DataAbstract>& target);
  ~SelectorBridge() override;

  void OnInChange(DataRef<int>&);

  DataRef<int> in;
  DataRef<T> out;
  EventReceiverFunc<SelectorBridge<T>, DataRef<int>&, &SelectorBridge<T>::OnInChange> mOnInChange;
  std::vector<StrongPtr<DataAbstract>> choices;
};

extern template class OneWayBridge<int>;
extern template class SelectorBridge<math3::Color<float>>;

}  // namespace gu

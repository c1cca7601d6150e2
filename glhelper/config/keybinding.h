// Key and game-controller bindings: plain values with text forms, tested against the live input.
#pragma once

#include <cstdint>
#include <string>

#include "glhelper/config/textconvert.h"
#include "glhelper/window/inputstate.h"

class ContextWrapper;

namespace gu {

class KeyBinding {
 public:
  KeyBinding() = default;
  KeyBinding(int k, int a) : key(k), action(a) {}
  // From a key name ("Left_Shift", "Space", "A"); unknown names give 0.
  explicit KeyBinding(const std::string& name) : key(FromName(name)) {}

  void Set(int k, int a) {
    key = k;
    action = a;
  }
  int GetKey() const { return key; }
  int GetAction() const { return action; }
  std::string ToString() const { return CodeName(key); }

  // Keys for codes above 5, mouse buttons for 0 to 5; false without a context.
  bool IsPressed(const ContextWrapper* context) const;
  // The cached edge state: 1 just pressed, 2 just released, 3 held, 0 up.
  int GetState(const ContextWrapper* context) const;

  static int FromName(const std::string& name);
  static std::string CodeName(int code);

  int key = 0;
  int action = 0;
};

class CtrlBinding {
 public:
  enum Kind : uint8_t { kNone = 0, kButton = 1, kAxis = 2, kNegAxis = 3 };

  CtrlBinding() = default;
  // A snapshot belongs to the field that took it: copies start with a zero one.
  CtrlBinding(const CtrlBinding& o) : index(o.index), kind(o.kind) {}
  CtrlBinding& operator=(const CtrlBinding& o) {
    index = o.index;
    kind = o.kind;
    return *this;
  }
  // Parses "Button 1", "Axis 2", "-Axis 4".
  explicit CtrlBinding(const std::string& text);

  CtrlBinding Opposite() const;
  std::string ToString() const;
  bool IsAxis() const { return kind == kAxis || kind == kNegAxis; }
  bool IsButton() const { return kind == kButton; }

  bool IsPressed(GameController& controller) const;
  float GetValue(GameController& controller) const;
  // Crossed its threshold since the window's previous joystick reading.
  bool JustPressed() const;
  void TakeSnapshot();
  // Names the first input of the controller that differs from the snapshot, axes before buttons.
  bool Capture(GameController& controller);

  Joystick snapshot;
  int8_t index = 0;
  uint8_t kind = kNone;
};

template <>
inline std::string ToString<KeyBinding>(const KeyBinding& v) {
  return v.ToString();
}
template <>
inline void FromString<KeyBinding>(KeyBinding& v, const std::string& text) {
  std::string word;
  ClassicIn(text) >> word;
  v = KeyBinding(word);
}
template <>
inline std::string ToString<CtrlBinding>(const CtrlBinding& v) {
  return v.ToString();
}
template <>
inline void FromString<CtrlBinding>(CtrlBinding& v, const std::string& text) {
  v = CtrlBinding(text);
}

}  // namespace gu

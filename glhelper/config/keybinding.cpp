/*
 * Turns key codes and controller inputs into setting text and back, and tests them against the
 * live input. Keys go through CodeName and FromName, which share one name array; controller
 * bindings are a kind and a zero-based index, written with the index counted from 1. To rebind a
 * controller input, TakeSnapshot stores a resting reading and Capture then compares later readings
 * with it.
 */
#include "glhelper/config/keybinding.h"

#include <algorithm>
#include <map>

#include "glhelper/window/baseglutils.h"
#include "utils/unicode.h"

namespace gu {
namespace {

// Names of the GLFW 2.7 special codes 256 to 318, in code order.
const char* const kKeyNames[] = {"Undefined",
                                 "Esc",
                                 "F1",
                                 "F2",
                                 "F3",
                                 "F4",
                                 "F5",
                                 "F6",
                                 "F7",
                                 "F8",
                                 "F9",
                                 "F10",
                                 "F11",
                                 "F12",
                                 "F13",
                                 "F14",
                                 "F15",
                                 "F16",
                                 "F17",
                                 "F18",
                                 "F19",
                                 "F20",
                                 "F21",
                                 "F22",
                                 "F23",
                                 "F24",
                                 "F25",
                                 "Up",
                                 "Down",
                                 "Left",
                                 "Right",
                                 "Left_Shift",
                                 "Right_Shift",
                                 "Left_Ctrl",
                                 "Right_Ctrl",
                                 "Left_Alt",
                                 "Right_Alt",
                                 "Tab",
                                 "Enter",
                                 "Backspace",
                                 "Insert",
                                 "Delete",
                                 "Page_Up",
                                 "Page_Down",
                                 "Home",
                                 "End",
                                 "Keypad_0",
                                 "Keypad_1",
                                 "Keypad_2",
                                 "Keypad_3",
                                 "Keypad_4",
                                 "Keypad_5",
                                 "Keypad_6",
                                 "Keypad_7",
                                 "Keypad_8",
                                 "Keypad_9",
                                 "Keypad_Divide",
                                 "Keypad_Multiply",
                                 "Keypad_Minus",
                                 "Keypad_Plus",
                                 "Keypad_Dot",
                                 "Keypad_Equals",
                                 "Keypad_Enter"};
// Letters of Latin-1 layouts ('Ä' 196) and the signs beside them come as their Latin-1 codes; their
// names are the character in UTF-8.
constexpr int kFirstLatin1 = 0xA1;
constexpr int kFirstNamed = 256;
constexpr int kLastNamed = kFirstNamed + static_cast<int>(sizeof(kKeyNames) / sizeof(kKeyNames[0])) - 1;
// Lookups subtract kFirstNamed to index the array, so a name added or dropped in the middle would
// shift every later key.
static_assert(kLastNamed == 318, "one name per code from 256 to 318");

// Indexed by CtrlBinding::Kind, so the order must follow that enum.
const char* const kKindNames[] = {"", "Button", "Axis", "-Axis"};

// Touches only A to Z, whatever the locale, so the bytes of UTF-8 characters pass through
// unchanged.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Maps lower-cased names to codes, so a lookup must lower its name too. It is built at the first
// call, which lets settings parse key names during static initialisation.
const std::map<std::string, int>& NameTable() {
  static const std::map<std::string, int> table = [] {
    std::map<std::string, int> t;
    for (int code = kFirstNamed; code <= kLastNamed; ++code)
      t[LowerAscii(kKeyNames[code - kFirstNamed])] = code;
    // Space needs a word of its own: FromString reads the name with a stream, which would skip a
    // bare blank.
    t["space"] = 32;
    return t;
  }();
  return table;
}

}  // namespace

// The ranges are tested in ascending order after the two special codes. "None" is absent from the
// name table, so it reads back as 0; a code above 318 is written "Undefined", which reads back as
// 256.
std::string KeyBinding::CodeName(int code) {
  if (code == 0) return "None";
  if (code == 32) return "Space";
  if (code >= kFirstLatin1 && code < kFirstNamed) {
    const uint32_t character = static_cast<uint32_t>(code);
    const uint32_t* source = &character;
    // Two bytes are enough, as UTF-8 encodes every code from 0xA1 to 0xFF in exactly two: 196
    // becomes C3 84.
    uint8_t utf8[2];
    uint8_t* target = utf8;
    ConvertUtf32ToUtf8(source, source + 1, target, utf8 + 2, Strict);
    return std::string(utf8, target);
  }
  if (code < kFirstNamed) return std::string(1, static_cast<char>(code));
  if (code <= kLastNamed) return kKeyNames[code - kFirstNamed];
  return "Undefined";
}

// A single byte is its own code with its case kept ("A" gives 65, "a" 97), while longer names
// ignore case: "left_shift" and "Left_Shift" both give 287.
int KeyBinding::FromName(const std::string& name) {
  if (name.size() == 1) return static_cast<signed char>(name[0]);
  const uint32_t character = OnlyCharacter(name.c_str());
  if (character >= kFirstLatin1 && character < kFirstNamed) return static_cast<int>(character);
  const auto& table = NameTable();
  auto it = table.find(LowerAscii(name));
  return it == table.end() ? 0 : it->second;
}

bool KeyBinding::IsPressed(const ContextWrapper* context) const {
  return context && context->IsPressed(key);
}

int KeyBinding::GetState(const ContextWrapper* context) const {
  return context ? context->GetKeyState(key) : 0;
}

// "-Axis 4" splits at the blank into kind kNegAxis and index 3. Text with no blank, or nothing
// after it, leaves the default empty binding, which is how an empty string clears a setting. The
// kind word must match in case; an unknown one leaves kNone.
CtrlBinding::CtrlBinding(const std::string& text) {
  size_t blank = text.find(' ');
  if (blank == std::string::npos || blank + 1 >= text.size()) return;
  const std::string word = text.substr(0, blank);
  for (uint8_t k = kButton; k <= kNegAxis; ++k)
    if (word == kKindNames[k]) kind = k;
  int number = 0;
  auto in = ClassicIn(text.substr(blank + 1));
  if (in >> number) index = static_cast<int8_t>(number - 1);  // an unreadable number keeps index 0
}

// Buttons and empty bindings come back unchanged.
CtrlBinding CtrlBinding::Opposite() const {
  CtrlBinding o(*this);
  if (kind == kAxis)
    o.kind = kNegAxis;
  else if (kind == kNegAxis)
    o.kind = kAxis;
  return o;
}

// An empty binding gives an empty string, which parses back to an empty binding.
std::string CtrlBinding::ToString() const {
  if (kind < kButton || kind > kNegAxis) return std::string();
  return std::string(kKindNames[kind]) + " " + std::to_string(index + 1);
}

// An axis counts as pressed only beyond half its travel, and exactly 0.5 does not count.
bool CtrlBinding::IsPressed(GameController& controller) const {
  switch (kind) {
    case kButton:
      return controller.GetButton(index);
    case kAxis:
      return controller.GetAxis(index) > 0.5f;
    case kNegAxis:
      return controller.GetAxis(index) < -0.5f;
    default:
      return false;
  }
}

// The sign is flipped for kNegAxis so that a push in the bound direction is positive: -0.8 on the
// axis gives 0.8. A push the other way gives a negative value, not 0.
float CtrlBinding::GetValue(GameController& controller) const {
  switch (kind) {
    case kButton:
      return controller.GetButton(index) ? 1.f : 0.f;
    case kAxis:
      return controller.GetAxis(index);
    case kNegAxis:
      return -controller.GetAxis(index);
    default:
      return 0.f;
  }
}

// Compares two stored readings, so the answer stays the same until the context's readings change.
bool CtrlBinding::JustPressed() const {
  ContextWrapper* context = GetContextWrapper();
  return context && IsPressed(context->joystick) && !IsPressed(context->joystick_prev);
}

// Must run before Capture, which compares against this reading. Without a context the earlier
// snapshot stays.
void CtrlBinding::TakeSnapshot() {
  if (ContextWrapper* context = GetContextWrapper()) snapshot = context->joystick;
}

bool CtrlBinding::Capture(GameController& controller) {
  // The smaller count keeps each index valid in both readings, even if the controller has changed
  // since the snapshot.
  int axes = std::min(controller.GetAxisCount(), snapshot.GetAxisCount());
  for (int i = 0; i < axes; ++i) {
    // Measures movement, not position, so an axis that rests at -1 is not captured by itself.
    // Moving it from -1 to 0 gives 1 and captures the positive direction.
    float d = controller.GetAxis(i) - snapshot.GetAxis(i);
    if (d > 0.5f || d < -0.5f) {
      index = static_cast<int8_t>(i);
      kind = d > 0 ? kAxis : kNegAxis;
      return true;
    }
  }
  int buttons = std::min(controller.GetButtonCount(), snapshot.GetButtonCount());
  for (int j = 0; j < buttons; ++j) {
    // Any difference counts, so releasing a button that was held during the snapshot captures it
    // as well.
    if (controller.GetButton(j) != snapshot.GetButton(j)) {
      index = static_cast<int8_t>(j);
      kind = kButton;
      return true;
    }
  }
  // Nothing moved far enough: the binding keeps its old kind and index, and the caller can try
  // again with a later reading.
  return false;
}

}  // namespace gu

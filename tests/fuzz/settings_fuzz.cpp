// Fuzz target of the settings' values: any text read as each kind of setting value, key and controller
// bindings and the escaped list of the play queue. A value read from text and written again must be a
// fixed point: reading what was written and writing it once more gives the same text; a list split,
// joined and split again gives the same items.
// Input: 1 byte choosing the kind, then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "glhelper/config/keybinding.h"
#include "glhelper/config/textconvert.h"
#include "utils/paths.h"

namespace {

void Expect(bool condition) {
  if (!condition) __builtin_trap();
}

template <class T>
void RoundTrip(const std::string& text) {
  T value{};
  gu::FromString<T>(value, text);
  const std::string written = gu::ToString<T>(value);
  T again{};
  gu::FromString<T>(again, written);
  Expect(gu::ToString<T>(again) == written);
}

void ListRoundTrip(const std::string& text) {
  std::vector<std::string> items;
  SplitEscapedList(text, items);
  const std::string joined = JoinEscapedList(items);
  std::vector<std::string> again;
  SplitEscapedList(joined, again);
  Expect(again == items);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 9) {
    case 0:
      RoundTrip<int>(text);
      break;
    case 1:
      RoundTrip<float>(text);
      break;
    case 2:
      RoundTrip<double>(text);
      break;
    case 3:
      RoundTrip<std::string>(text);
      break;
    case 4:
      RoundTrip<math3::Vec2<double>>(text);
      break;
    case 5:
      RoundTrip<math3::Color<float>>(text);
      break;
    case 6:
      RoundTrip<gu::KeyBinding>(text);
      break;
    case 7:
      RoundTrip<gu::CtrlBinding>(text);
      break;
    default:
      ListRoundTrip(text);
  }
  return 0;
}

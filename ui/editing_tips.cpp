/*
 * Holds the tips text and a one-pass expander that fills numbered arguments into it. Inserted
 * arguments are not scanned again, so a "%" inside a folder name survives.
 */
#include "ui/editing_tips.h"

#include <cctype>
#include <cstddef>
#include <limits>

const char* const kEditingTips =
    "* Check 'Hide game' to hide all game objects\n"
    "* Enter a number into 'seed' then press 'next' or 'prev'\n"
    "     it'll try 'seeds' until it finds one that grows into something\n"
    "* Save level to %0 folder to add it to game\n"
    "* Save image saves both view and settings (as .veltrane.txt file)\n"
    "* You can tweak table parameters and dt to change appearance\n"
    "* Don't panic! I can't tweak it other than by trial-and-error either :-)\n"
    "* To tweak, use scrollwheel or right-click and drag in circles around\n"
    "* Each text box has individual undo store\n"
    "     Select a text box, then press ctrl-z or ctrl-y\n"
    "     (sorry, no global undo and redo yet)\n"
    "* You can disable background in Visuals\n"
    "     (and also tweak gamma correction etc)";

namespace {

// The cast matters where char is signed: std::isdigit is undefined for negative values other than
// EOF.
bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string ExpandPlaceholders(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    if (c != '%') {
      out += c;
    } else if (i == text.size()) {
      out += '%';
    } else if (text[i] == '%') {
      out += '%';
      ++i;
    } else if (IsDigit(text[i])) {
      // A number too long for size_t names no argument either: it saturates.
      constexpr size_t kMax = std::numeric_limits<size_t>::max();
      size_t n = 0;
      // Takes the whole run of digits, so "%12" means argument 12, not argument 1 followed by "2".
      for (; i < text.size() && IsDigit(text[i]); ++i) {
        const size_t digit = static_cast<size_t>(text[i] - '0');
        // The test comes before the multiplication, so nothing wraps round to a small, valid
        // index. Once n is kMax, further digits leave it there.
        n = n > (kMax - digit) / 10 ? kMax : n * 10 + digit;
      }
      if (n < args.size()) out += args[n];
    }
  }
  return out;
}

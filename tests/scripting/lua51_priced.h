// Calls of the priced library functions whose work hangs on how a number becomes text or how "%q" writes
// bytes, made up by pick(n) (a choice below n, at most 256): table.concat with a number separator and
// pieces, string.format of "%q" (control and zero bytes, numbers), string.rep, upper and reverse of a
// number; small ones, and large ones on either side of the limit. Shared by the differential test, which
// draws them from a seeded generator, and its fuzz target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lua51 {

// A number as Lua source: integers of up to 19 digits, decimals with exponents, powers of two up to
// 2^1023, any double from its bits (subnormals, the largest), the infinities, NaN and -0; each negative
// or not.
template <class Pick>
std::string NumberSource(Pick&& pick) {
  std::string number;
  const auto digits = [&](size_t most) {
    for (size_t n = 1 + pick(most); n > 0; --n) number += static_cast<char>('0' + pick(10));
  };
  switch (pick(5)) {
    case 0:
      digits(19);
      break;
    case 1:
      digits(3);
      number += '.';
      digits(17);
      if (pick(2)) number += "e" + std::string(pick(2) ? "-" : "") + std::to_string(pick(256) + pick(80));
      break;
    case 2:
      number = "2^" + std::to_string(pick(256) * 4 + pick(4));
      break;
    case 3: {
      uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) bits = bits << 8 | pick(256);
      double value = 0;
      std::memcpy(&value, &bits, sizeof value);
      char text[32];
      std::snprintf(text, sizeof text, "%.17g", value);
      number = value != value ? "0/0" : value - value != 0 ? "1/0" : text;
      break;
    }
    default: {
      const char* const special[] = {"1/0", "0/0", "-0", "0", "2^53 + 1", "2^63", "2^31", "1e15", "1e16"};
      number = special[pick(sizeof special / sizeof special[0])];
    }
  }
  return std::string("(") + (pick(2) ? "-" : "") + "(" + number + "))";
}

// A Lua string literal of up to 23 bytes, half of them the ones "%q" writes otherwise (zero, newline,
// carriage return, '"', '\\') or other control bytes, each as a decimal escape.
template <class Pick>
std::string BytesSource(Pick&& pick) {
  const unsigned char kMarked[] = {0, 0, '\n', '\r', '"', '\\', 1, 9, 26, 31, 127, 255};
  std::string literal = "'";
  for (size_t n = pick(24); n > 0; --n) {
    const unsigned byte = pick(2) ? kMarked[pick(sizeof kMarked)] : static_cast<unsigned>(pick(256));
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03u", byte);
    literal += escape;
  }
  return literal + "'";
}

// A value as Lua source: a number or a string.
template <class Pick>
std::string ValueSource(Pick&& pick) {
  return pick(2) ? NumberSource(pick) : BytesSource(pick);
}

struct PricedCall {
  std::string code;  // a chunk of one line that returns the call's results
  std::string name;  // the function called, as its refusal names it
};

// One priced call of a few bytes.
template <class Pick>
PricedCall SmallPricedCall(Pick&& pick) {
  switch (pick(5)) {
    case 0: {
      std::string pieces;
      for (size_t n = pick(5); n > 0; --n) pieces += (pieces.empty() ? "" : ", ") + ValueSource(pick);
      return {"return table.concat({" + pieces + "}, " + NumberSource(pick) + ")", "table.concat"};
    }
    case 1:
      return {"return string.format('%q', " + ValueSource(pick) + ")", "string.format"};
    case 2:
      return {"return string.format('<%q|%5.1s|%q>', " + BytesSource(pick) + ", " + ValueSource(pick) + ", " +
                  ValueSource(pick) + ")",
              "string.format"};
    case 3:
      return {"return string.rep(" + NumberSource(pick) + ", " + std::to_string(pick(4)) + ")", "string.rep"};
    default:
      return {"return string.upper(" + NumberSource(pick) + "), string.reverse(" + NumberSource(pick) + ")",
              "string.upper"};
  }
}

// One priced call whose result is about as long as the limit, on either side of it, returning its
// length: 2^19 pieces of table.concat with a number separator, or "%q" of about 12,000,000 bytes.
template <class Pick>
PricedCall LargePricedCall(Pick&& pick) {
  if (pick(2)) {
    return {"local t = {} for i = 1, 2^19 do t[i] = " + ValueSource(pick) + " end return #table.concat(t, " +
                NumberSource(pick) + ")",
            "table.concat"};
  }
  return {"local b = " + BytesSource(pick) +
              " local s = b:rep(math.floor(12e6 / math.max(#b, 1))) return #string.format('%q', s)",
          "string.format"};
}

// What the program's state gives for a priced call where Lua 5.1 gave lua51: the same, but the refusal
// where Lua 5.1's result is a length past the limit.
inline std::string PricedAnswer(const PricedCall& call, const std::string& lua51, size_t limit) {
  char* end = nullptr;
  const double length = std::strtod(lua51.c_str(), &end);
  if (lua51.empty() || *end != '\0' || length <= static_cast<double>(limit)) return lua51;
  return "error 2: \"case:1: " + call.name + " : a call does at most " + std::to_string(limit) +
         " bytes of work\"";
}

}  // namespace lua51

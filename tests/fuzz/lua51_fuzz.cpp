// Fuzz target of the program's string.find, match, gmatch, gsub and table.sort against Lua 5.1's own:
// the input chooses one call (patterns and subjects from pieces that reach every rule of the matcher,
// replacements as strings, tables and functions, counts, arrays and comparators strict and not, a
// priced call of number separators and "%q" of control and zero bytes, or a stock function a level
// reaches with extreme numbers), which runs in a plain state and in a level's state; any difference in
// results, error texts or comparator calls stops the run, and so does a crash of either. Every 2^20
// cases it writes how many ran, all without a difference. Priced calls on either side of the limit,
// each thousands of times the work of a case here, are the differential test's.
// Input: bytes read one at a time as choices, 0 once they run out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/fuzz/fuzz_expect.h"
#include "tests/scripting/lua51_extremes.h"
#include "tests/scripting/lua51_pair.h"
#include "tests/scripting/lua51_priced.h"

namespace {

class Choices {
 public:
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Pick(size_t count) { return (at_ < size_ ? data_[at_++] : 0) % count; }
  template <class T, size_t N>
  const T& Of(const T (&options)[N]) {
    return options[Pick(N)];
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A Lua string literal of the bytes, each as a decimal escape.
std::string Quoted(const std::string& bytes) {
  std::string out = "'";
  for (unsigned char c : bytes) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03u", c);
    out += escape;
  }
  return out + "'";
}

// Pieces of patterns as Lua source: every class, set form, capture, anchor and quantifier, and the
// malformed ends.
const char* const kPatternPieces[] = {
    "a",      "b",      "x",      ".",     "%a",     "%d",     "%s",     "%w", "%x",   "%z",   "%p",
    "%l",     "%u",     "%c",     "%A",    "%S",     "%%",     "%.",     "%]", "[ab]", "[^a]", "[a-c]",
    "[!-%%]", "[a-%%]", "[%a-]",  "[]]",   "[^]]",   "[a-]",   "[",      "]",  "(",    ")",    "()",
    "%1",     "%2",     "%b()",   "%bab",  "%f[%w]", "%f[^a]", "%f[%z]", "%f", "%",    "^",    "$",
    "*",      "+",      "-",      "?",     "a*",     "a-",     ".-",     ".*", "x?",   "b+",   "%d+",
    "[%]]",   "%g",     "[%a%d]", "[^%s]", "%B",     "\\0"};
// With the zero byte that ends the literal.
constexpr char kSubjectBytes[] = "aabbx()%[]-.^$1 A\x01\xe9";
const char* const kInits[] = {"1", "2", "-1", "-3", "0", "5", "100", "-100", "2^31", "1.5", "'2'", "{}"};
const char* const kPlains[] = {"true", "false", "1", "nil"};
const char* const kReplacementPieces[] = {"x", "%0", "%1", "%2", "%%", "%", "%a", "\\0", "y", "%3"};
const char* const kReplacements[] = {"7",
                                     "{a = 'A', b = false, x = 1, ab = 'AB', [''] = 'E'}",
                                     "{a = {}}",
                                     "function(...) return select('#', ...) end",
                                     "function(a) return a end",
                                     "function(a, b) return b end",
                                     "function() return false end",
                                     "function() return {} end",
                                     "function(a) error('r' .. show(a)) end",
                                     "function(a) return (string.gsub(a, '.', '%0%0')) end",
                                     "function(a) return string.find(a, 'a?b?') end",
                                     "true",
                                     "nil"};
const char* const kCounts[] = {"0", "1", "2", "-1", "2^31", "2^32 + 1", "1.5", "'3'", "'n'", "1e10", "nil"};
const char* const kStrings[] = {"'a'", "'b'", "'ab'", "'B'", "''"};
const char* const kComparators[] = {"nil",
                                    "function(a, b) return a < b end",
                                    "function(a, b) return a > b end",
                                    "function(a, b) return a <= b end",
                                    "function(a, b) return a >= b end",
                                    "function() return true end",
                                    "function() return false end",
                                    "function(a, b) return (a * 7 + b * 3) % 5 < 2 end",
                                    "function(a, b) if a == b then error('equal') end return a < b end",
                                    "function(a, b) return show(a) < show(b) end",
                                    "function(a, b) t[#t + 1] = 0 return a < b end",
                                    "function(a, b) return nil end",
                                    "function(a, b) return a < b or a == 2 end",
                                    "1"};

std::string Pattern(Choices& in) {
  std::string pattern;
  for (size_t n = in.Pick(7); n > 0; --n) pattern += in.Of(kPatternPieces);
  return "'" + pattern + "'";
}

std::string Subject(Choices& in) {
  std::string subject;
  for (size_t n = in.Pick(13); n > 0; --n) subject += kSubjectBytes[in.Pick(sizeof kSubjectBytes)];
  return Quoted(subject);
}

std::string Replacement(Choices& in) {
  if (in.Pick(2) == 0) return in.Of(kReplacements);
  std::string text;
  for (size_t n = in.Pick(5); n > 0; --n) text += in.Of(kReplacementPieces);
  return "'" + text + "'";
}

std::string Element(Choices& in, size_t kind) {
  switch (kind) {
    case 0:
      return std::to_string(in.Pick(5));
    case 1:
      return std::to_string(in.Pick(251));
    case 2:
      return in.Of(kStrings);
    case 3:
      return in.Pick(2) ? std::to_string(in.Pick(5)) : in.Of(kStrings);
    default: {
      const char* const odd[] = {"nil", "true", "{id = 1}", "{id = 2}", "0", "1"};
      return in.Of(odd);
    }
  }
}

std::string Sort(Choices& in) {
  size_t kind = in.Pick(5);
  size_t count = in.Pick(4) == 0 ? in.Pick(41) : in.Pick(12);
  std::string array = "{";
  for (size_t i = 0; i < count; ++i) array += (i ? ", " : "") + Element(in, kind);
  return "local t = " + array + "} return sorted(t, " + in.Of(kComparators) + ")";
}

// A stock function with extreme numbers (or plain ones: some of those are extreme for it), where Lua
// 5.1 finishes at once.
std::string Extreme(Choices& in) {
  const lua51::ExtremeCall& call = in.Of(lua51::kExtremeCalls);
  const lua51::ExtremeNumber* numbers[4];
  const size_t slots = lua51::ExtremeSlots(call);
  for (size_t i = 0; i < slots && i < 4; ++i) numbers[i] = &in.Of(lua51::kExtremeNumbers);
  if (!lua51::ExtremeAllowed(call, numbers, slots)) return "return";
  return lua51::ExtremeCode(call, numbers, slots);
}

// The Lua code of the case the input chooses.
std::string Case(Choices& in) {
  switch (in.Pick(6)) {
    case 0: {
      std::string call = in.Pick(2) ? "string.find(" : "string.match(";
      std::string args = Subject(in) + ", " + Pattern(in);
      size_t extra = in.Pick(3);
      if (extra > 0) args += std::string(", ") + in.Of(kInits);
      if (extra > 1) args += std::string(", ") + in.Of(kPlains);
      return "return " + call + args + ")";
    }
    case 1:
      return "return all(" + Subject(in) + ", " + Pattern(in) + ")";
    case 2: {
      std::string args = Subject(in) + ", " + Pattern(in) + ", " + Replacement(in);
      if (in.Pick(2)) args += std::string(", ") + in.Of(kCounts);
      return "return string.gsub(" + args + ")";
    }
    case 3:
      return Sort(in);
    case 4:
      return lua51::SmallPricedCall([&in](size_t n) { return in.Pick(n); }).code;
    default:
      return Extreme(in);
  }
}

uint64_t cases = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua51::Pair* pair = new lua51::Pair;
  Choices in(data, size);
  const std::string code = Case(in);
  const std::string lua51 = lua51::Run(pair->plain, code);
  const std::string ours = lua51::Run(pair->program.State(), code);
  if (ours != lua51) {
    std::fprintf(stderr, "difference in: %s\nLua 5.1: %s\nprogram: %s\n", code.c_str(), lua51.c_str(),
                 ours.c_str());
  }
  Expect(ours == lua51);
  // What the case made is freed within it: libFuzzer looks for a leak after any input that took more
  // blocks than it gave back.
  lua_gc(pair->plain, LUA_GCCOLLECT, 0);
  lua_gc(pair->program.State(), LUA_GCCOLLECT, 0);
  if (++cases % (uint64_t{1} << 20) == 0) {
    std::fprintf(stderr, "lua51_fuzz: %llu cases, no difference\n", static_cast<unsigned long long>(cases));
  }
  return 0;
}

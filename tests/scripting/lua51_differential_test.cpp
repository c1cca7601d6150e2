// The program's string.find, match, gmatch, gfind, gsub and table.sort against Lua 5.1's own, which
// the program links: each case runs in a plain state and in a level's state, and what it returns or
// its error text must be the same byte for byte (the comparator calls of a sort too, in their order).
// The stock functions a level reaches are swept with extreme numbers the same way.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/scripting/lua51_extremes.h"
#include "tests/scripting/lua51_pair.h"
#include "tests/scripting/lua_fixture.h"

namespace lua51_differential_test {

struct Case {
  const char* name;
  const char* code;
  // What Lua 5.1 gives, where a case pins it down; null to compare the two states only.
  const char* lua51;
};

// A <= comparator over 1,000 arrays of 100 different numbers: the sorts that raise, and a hash of
// every call.
constexpr char kManySorts[] =
    "local seed, raised, hash = 7, 0, 0\n"
    "local function less(a, b) hash = (hash * 31 + a * 101 + b) % 1000003 return a <= b end\n"
    "for n = 1, 1000 do\n"
    "  local t = {}\n"
    "  for i = 1, 100 do seed = (seed * 1103515245 + 12345) % 2147483648 t[i] = seed end\n"
    "  if not pcall(table.sort, t, less) then raised = raised + 1 end\n"
    "end\n"
    "return raised, hash";

// Strict sorts of numbers and strings with repeats: equal values land where Lua 5.1 puts them.
constexpr char kStrictSorts[] =
    "local seed, out = 11, {}\n"
    "for n = 1, 200 do\n"
    "  local t = {}\n"
    "  for i = 1, n % 37 do seed = (seed * 1103515245 + 12345) % 2147483648 t[i] = {id = seed % 9, n = i} "
    "end\n"
    "  table.sort(t, function(a, b) return a.id < b.id end)\n"
    "  for i = 1, #t do out[#out + 1] = t[i].n end\n"
    "end\n"
    "local s = {}\n"
    "for i = 1, 300 do seed = (seed * 1103515245 + 12345) % 2147483648 s[i] = tostring(seed % 97) end\n"
    "table.sort(s)\n"
    "return table.concat(out, ','), table.concat(s, ',')";

const Case kCases[] = {
    // A '%' at the end of a replacement adds the zero byte that ends the string.
    {"gsub_percent_at_end", "return string.gsub('abc', 'b', 'x%')", "\"ax\\000c\" | 1"},
    {"gsub_percent_at_end_twice", "return string.gsub('abab', 'b', '%')", nullptr},
    // A range ending in '%' before "%]": the '%' escapes the closing ']'.
    {"range_to_percent", "return string.find(']', '[!-%%]')", "1 | 1"},
    {"range_from_letter_to_percent", "return string.find('%', '[a-%%]')", "nil"},
    {"range_to_percent_set", "return string.gsub('!%]a', '[!-%%]', '.')", nullptr},
    // A zero byte ends the pattern.
    {"zero_ends_pattern", "return string.find('a\\0b', '.\\0')", "1 | 1"},
    {"zero_inside_set", "return string.find('a\\0b', '[\\0]')",
     "error 2: \"case:1: malformed pattern (missing ']')\""},
    {"zero_in_gsub", "return string.gsub('a\\0b', 'a\\0b', 'x')", nullptr},
    {"zero_in_gmatch", "return all('a\\0b', '.\\0')", nullptr},
    {"zero_plain_find", "return string.find('a\\0b', '\\0b')", "2 | 3"},
    // Nesting is bounded by the state's memory only.
    {"optional_200", "return string.find(('a'):rep(200), ('a?'):rep(200))", "1 | 200"},
    {"optional_100000", "return string.find(('a'):rep(100000), ('a?'):rep(100000))", "1 | 100000"},
    {"lazy_50000", "return string.find(('ab'):rep(50000), ('a-b'):rep(50000))", "1 | 100000"},
    {"captures_32", "return select('#', string.find('abc', ('()'):rep(32)))", "34"},
    {"captures_33", "return string.find('abc', ('()'):rep(33))", "error 2: \"case:1: too many captures\""},
    // The count is cut to an int; it is read before the replacement is checked.
    {"gsub_count_2_31", "return string.gsub('aaa', 'a', 'b', 2^31)", "\"aaa\" | 0"},
    {"gsub_count_2_32_plus_1", "return string.gsub('aaa', 'a', 'b', 2^32 + 1)", "\"baa\" | 1"},
    {"gsub_count_negative", "return string.gsub('aaa', 'a', 'b', -1)", "\"aaa\" | 0"},
    {"gsub_count_text", "return string.gsub('aaa', 'a', 'b', '2')", "\"bba\" | 2"},
    {"gsub_count_before_replacement", "return pcall(string.gsub, 'x', 'x', true, 'n')",
     "false | \"bad argument #4 to '?' (number expected, got string)\""},
    {"gsub_replacement_checked", "return string.gsub('x', 'x', true)",
     "error 2: \"case:1: bad argument #3 to 'gsub' (string/function/table expected)\""},
    {"gfind_is_gmatch", "return string.gfind == string.gmatch", "true"},
    {"gfind_iterates",
     "local out = '' for w in string.gfind('one two', '%a+') do out = out .. w end return out", "\"onetwo\""},
    // Argument errors name the function and the script's position.
    {"find_no_subject", "return string.find()",
     "error 2: \"case:1: bad argument #1 to 'find' (string expected, got no value)\""},
    {"match_bad_init", "return ('x'):match('x', {})",
     "error 2: \"case:1: bad argument #2 to 'match' (number expected, got table)\""},
    {"gmatch_no_pattern", "return string.gmatch('x')",
     "error 2: \"case:1: bad argument #2 to 'gmatch' (string expected, got no value)\""},
    {"sort_no_table", "table.sort(1)",
     "error 2: \"case:1: bad argument #1 to 'sort' (table expected, got number)\""},
    {"sort_bad_order", "table.sort({}, 1)",
     "error 2: \"case:1: bad argument #2 to 'sort' (function expected, got number)\""},
    // Malformed patterns.
    {"ends_with_percent", "return string.find('a', 'a%')", nullptr},
    {"missing_bracket", "return string.match('a', '[a')", nullptr},
    {"frontier_without_set", "return string.gsub('a', '%fa', '')", nullptr},
    {"unbalanced", "return all('a', '%b(')", nullptr},
    {"capture_index", "return string.find('a', '%1')", nullptr},
    {"replacement_capture_index", "return string.gsub('a', 'a', '%2')", nullptr},
    {"close_without_open", "return string.match('a', 'a)')", nullptr},
    {"unfinished", "return string.match('a', '(a')", nullptr},
    {"replacement_value", "return string.gsub('a', 'a', {a = {}})", nullptr},
    // Ordinary matching.
    {"captures_and_positions", "return string.find('key = value', '()(%w+)%s*=%s*(%w+)()')", nullptr},
    {"back_reference", "return string.match('say \"hi\" or \\'yo\\'', '([\"\\'])(.-)%1')", nullptr},
    {"balanced_and_frontier",
     "return string.gsub('f(a(b)c) THE (quick)', '%b()', '<>'), "
     "string.gsub('THE (quick) fox', '%f[%a]%a+', 'W')",
     nullptr},
    {"anchors", "return string.find('aaa', '^a-$'), string.gsub('abc', '^.', 'x'), all('^a^a', '^a')",
     nullptr},
    {"empty_matches", "return string.gsub('abc', 'x*', '-'), all('abc', '()')", nullptr},
    {"function_and_table",
     "return string.gsub('a1b2', '(%a)(%d)', function(a, d) if d == '1' then return false end "
     "return d .. a end), string.gsub('a b c', '%a', {a = 1, b = 'B'})",
     nullptr},
    {"nested_gsub",
     "return string.gsub('ab', '.', function(c) return (string.gsub(('a?'):rep(40), '.', c)) end)", nullptr},
    {"init_positions",
     "return string.find('abc', 'b', -10), string.find('abc', '', 10), string.match('abc', '.', -1)",
     nullptr},
    // Sort: the same calls in the same order, also when the order function is not strict.
    {"sort_two", "return sorted({2, 1}, function(a, b) return a < b end)",
     "true | nil | \"1<2\" | \"nil 1 2 nil\""},
    {"sort_le_returns", "return sorted({2, 1, 1, 0, 0}, function(a, b) return a <= b end)", nullptr},
    {"sort_le_raises", "return sorted({3, 1, 2, 1, 0, 1, 0}, function(a, b) return a <= b end)", nullptr},
    {"sort_always_true", "return sorted({3, 1, 2, 5, 4, 9, 8, 7}, function() return true end)", nullptr},
    {"sort_number_string", "return sorted({3, 'x', 1})", nullptr},
    {"sort_strings_numbers", "return sorted({'b', 1, 'a', 2, 3})", nullptr},
    {"sort_number_table", "return sorted({1, {id = 1}, 2})", nullptr},
    {"sort_comparator_error",
     "return sorted({4, 3, 2, 1}, function(a, b) if a == 2 then error('two') end "
     "return a < b end)",
     nullptr},
    {"sort_comparator_writes",
     "local t = {5, 4, 3, 2, 1, 0} return sorted(t, function(a, b) t[#t + 1] = a "
     "return a < b end)",
     nullptr},
    {"sort_le_1000_arrays", kManySorts, "0 | 373398"},
    {"sort_strict_repeats", kStrictSorts, nullptr},
    // Lua 5.1 counts unpack's range in an int and crashes when it overflows: the bounded error there.
    {"unpack_overflowing_range", "return pcall(unpack, {}, -2^31, 7999)",
     "false | \"too many results to unpack\""},
    {"unpack_range_past_int", "return pcall(unpack, {1, 2}, 2^31)", "false | \"too many results to unpack\""},
    {"unpack_past_the_stack", "return pcall(unpack, {}, 1, 8000)", "false | \"too many results to unpack\""},
    {"unpack_empty_range", "return unpack({1, 2}, 2^31 - 1, -2^31)", ""},
    {"unpack_range", "return unpack({1, 2, 3}, -1, 2)", "nil | nil | 1 | 2"},
    {"unpack_length_cut_to_int", "return unpack({1, 2, 3}, 2^32 + 2, 2^32 + 3)", "2 | 3"},
    {"unpack_no_table", "return pcall(unpack, 1)",
     "false | \"bad argument #1 to '?' (table expected, got number)\""},
    {"unpack_bad_end", "return unpack({}, 1, 'x')",
     "error 2: \"case:1: bad argument #3 to 'unpack' (number expected, got string)\""},
};

class Lua51DifferentialTest : public luatest::LuaTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Lua51DifferentialTest, TheProgramsStateGivesLua51sAnswer) {
  const Case& c = GetParam();
  lua51::Pair pair;
  const std::string lua51 = lua51::Run(pair.plain, c.code);
  if (c.lua51) {
    EXPECT_EQ(lua51, c.lua51);
  }
  EXPECT_EQ(lua51::Run(pair.program.State(), c.code), lua51);
}

INSTANTIATE_TEST_SUITE_P(Cases, Lua51DifferentialTest, ::testing::ValuesIn(kCases), luatest::CaseName());

// Every stock function a level reaches that takes numbers, with every extreme number in every place
// (each combination where Lua 5.1 finishes at once).
class Lua51ExtremesTest : public luatest::LuaTest,
                          public ::testing::WithParamInterface<lua51::ExtremeCall> {};

TEST_P(Lua51ExtremesTest, TheProgramsStateGivesLua51sAnswer) {
  const lua51::ExtremeCall& call = GetParam();
  constexpr size_t kNumbers = sizeof lua51::kExtremeNumbers / sizeof lua51::kExtremeNumbers[0];
  const size_t slots = lua51::ExtremeSlots(call);
  lua51::Pair pair;
  std::vector<size_t> at(slots, 0);
  std::vector<const lua51::ExtremeNumber*> numbers(slots);
  for (;;) {
    for (size_t i = 0; i < slots; ++i) numbers[i] = &lua51::kExtremeNumbers[at[i]];
    if (lua51::ExtremeAllowed(call, numbers.data(), slots)) {
      const std::string code = lua51::ExtremeCode(call, numbers.data(), slots);
      EXPECT_EQ(lua51::Run(pair.program.State(), code), lua51::Run(pair.plain, code)) << code;
    }
    size_t next = 0;
    while (next < slots && ++at[next] == kNumbers) at[next++] = 0;
    if (next == slots) break;
  }
}

// The call's letters and digits, with its place in the list for a unique name.
struct ExtremeName {
  std::string operator()(const ::testing::TestParamInfo<lua51::ExtremeCall>& info) const {
    std::string name;
    for (const char* c = info.param.code; *c && name.size() < 40; ++c) {
      if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name + "_" + std::to_string(info.index);
  }
};

INSTANTIATE_TEST_SUITE_P(Calls, Lua51ExtremesTest, ::testing::ValuesIn(lua51::kExtremeCalls), ExtremeName());

}  // namespace lua51_differential_test

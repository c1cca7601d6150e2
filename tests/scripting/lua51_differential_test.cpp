// The program's string.find, match, gmatch, gfind, gsub and table.sort against Lua 5.1's own, which
// the program links: each case runs in a plain state and in a level's state, and what it returns or
// its error text must be the same byte for byte (the comparator calls of a sort too, in their order).
// The stock functions a level reaches are swept with extreme numbers the same way.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "scripting/limits/boundedlibraries.h"
#include "tests/scripting/lua51_extremes.h"
#include "tests/scripting/lua51_pair.h"
#include "tests/scripting/lua51_priced.h"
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
    // A number separator of table.concat is its text, as each number piece is.
    {"concat_integer_separator", "return table.concat({1, 'b', 3}, 10)", "\"110b103\""},
    {"concat_float_separators",
     "return table.concat({'a', 'b'}, 0.1), table.concat({'a', 'b'}, -2.5), table.concat({'a', 'b'}, 1/3)",
     "\"a0.1b\" | \"a-2.5b\" | \"a0.33333333333333b\""},
    {"concat_huge_separators",
     "return table.concat({'a', 'b'}, 2^53), table.concat({'a', 'b'}, -1e300), table.concat({'a', 'b'}, "
     "2^63)",
     "\"a9.007199254741e+15b\" | \"a-1e+300b\" | \"a9.2233720368548e+18b\""},
    {"concat_special_separators",
     "return table.concat({'a', 'b'}, 1/0), table.concat({'a', 'b'}, -1/0), table.concat({'a', 'b'}, 0/0), "
     "table.concat({'a', 'b'}, -(0/0)), table.concat({'a', 'b'}, -0)",
     nullptr},
    {"concat_one_piece_number_separator", "return table.concat({'a'}, 1e300), table.concat({}, 1)",
     "\"a\" | \"\""},
    // "%q": a zero byte becomes four bytes, a newline a backslash and the newline, '\r' "\\r".
    {"quote_control_bytes", "return string.format('%q', '\\0\\1\\r\\n\\t\"\\\\\\127\\255z')",
     "\"\"\\092000\\001\\092r\\092\\010\\009\\092\"\\092\\092\\127\\255z\"\""},
    {"quote_zero_bytes",
     "return #string.format('%q', ('\\0'):rep(1000)), #string.format('%q', ('\\0a'):rep(7))", "4002 | 37"},
    {"quote_numbers", "return string.format('%q %q %q %q', 1/3, -0, 2^63, 0/0)", nullptr},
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

// A range of more values than an int counts ends in "too many results to unpack", whatever its ends.
// Counted in 32 bits, the count of such a range overflows, and unpack writes far past its stack (or a
// sanitizer's build aborts): each range runs in a child process, where a crash fails the expectation as
// a wrong answer does. The child makes no temporary folder, which it would not remove.
TEST(Lua51UnpackDeathTest, ARangeOfMoreValuesThanAnIntHoldsIsRefused) {
  const char* const ranges[] = {"-2^31, 7999", "0, 2^31 - 1", "-2^31, 2^31 - 1", "-2^31 + 1, 2^31 - 1"};
  for (const char* range : ranges) {
    EXPECT_EXIT(
        {
          lua_State* L = NewBudgetedState();
          luaL_openlibs(L);
          BoundLibraryCalls(L);
          std::fputs(lua51::Run(L, std::string("return pcall(unpack, {}, ") + range + ")").c_str(), stderr);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^false \\| \"too many results to unpack\"$")
        << range;
  }
}

// Priced calls whose work is a number's text or the bytes "%q" writes, made up from a seeded generator:
// table.concat with number separators and pieces, "%q" of control and zero bytes and of numbers, small
// ones and ones on either side of the limit, which are refused exactly when Lua 5.1 builds more.
TEST_F(Lua51DifferentialTest, GeneratedPricedCallsGiveLua51sAnswer) {
  std::mt19937 random(116);
  const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  lua51::Pair pair;
  int refused = 0;
  for (int i = 0; i < 2016; ++i) {
    const lua51::PricedCall call = i < 2000 ? lua51::SmallPricedCall(pick) : lua51::LargePricedCall(pick);
    const std::string expected = lua51::PricedAnswer(call, lua51::Run(pair.plain, call.code), kMaxStringWork);
    ASSERT_EQ(lua51::Run(pair.program.State(), call.code), expected) << call.code;
    refused += expected.find("bytes of work") != std::string::npos;
  }
  // The large calls fall on both sides of the limit.
  EXPECT_GT(refused, 2) << "of 16";
  EXPECT_LT(refused, 14) << "of 16";
}

struct PriceCase {
  const char* name;
  const char* setup;  // Lua code run first in both states
  // A call that builds exactly kMaxStringWork bytes in Lua 5.1, and one that builds more (a byte more
  // where the call allows).
  const char* at_limit;
  const char* past_limit;
};

// A priced call is refused exactly when what Lua 5.1 builds for it passes the limit: a number counts as
// its text, "%q" as the bytes it writes, any other conversion as the text it gives.
const PriceCase kPriceCases[] = {
    {"rep_of_an_integer", "", "string.rep(7, 2^24)", "string.rep(7, 2^24 + 1)"},
    {"rep_of_a_fraction", "", "string.rep(-1.5, 2^22)", "string.rep(-1.5, 2^22 + 1)"},
    {"concat_number_separator",
     "t = {} for i = 1, 15 do t[i] = ('x'):rep(2^20 - 1) end t[16] = ('x'):rep(2^20)", "table.concat(t, 1)",
     "table.concat(t, 12)"},
    {"concat_float_separator", "s = ('y'):rep(2^23 - 2)", "table.concat({s, s}, 0.25)",
     "table.concat({s, s}, -0.25)"},
    {"concat_number_pieces", "s = ('z'):rep(2^24 - 5)", "table.concat({1, -2.5}, s)",
     "table.concat({10, -2.5}, s)"},
    {"quote_zero_bytes", "", "string.format('%q', ('\\0'):rep(2^22 - 1) .. 'ab')",
     "string.format('%q', ('\\0'):rep(2^22 - 1) .. 'abc')"},
    {"quote_escaped_bytes", "", "string.format('%q', ('\\r\\n\"\\\\'):rep(2^21 - 1) .. '\\r\\nab')",
     "string.format('%q', ('\\r\\n\"\\\\'):rep(2^21 - 1) .. '\\r\\nabc')"},
    {"quote_a_number", "s = ('x'):rep(2^24 - 11)", "string.format('%s%q', s, 1.2345678)",
     "string.format('%s%q', s, -1.2345678)"},
    {"numeric_conversion", "s = ('x'):rep(2^24 - 5)", "string.format(s .. '%5d', 1)",
     "string.format(s .. '%6d', 1)"},
    {"char_zero_writes_nothing", "s = ('x'):rep(2^24)", "string.format(s .. '%c', 0)",
     "string.format(s .. '%c', 1)"},
    {"long_strings_kept", "s = ('x'):rep(2^23)", "string.format('%s%s', s, s)",
     "string.format('%s.%s', s, s)"},
    {"upper_of_a_long_string", "s = ('x'):rep(2^24)", "string.upper(s)", "string.upper(s .. 1)"},
    {"date_conversions", "s = ('x'):rep(2^24 - 24)", "os.date('!' .. s .. '%c', 0)",
     "os.date('!' .. s .. '%cx', 0)"},
};

class Lua51PricesTest : public luatest::LuaTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(Lua51PricesTest, ACallIsRefusedOnlyPastTheLimit) {
  const PriceCase& c = GetParam();
  lua51::Pair pair;
  ASSERT_EQ(lua51::Run(pair.plain, c.setup), "");
  ASSERT_EQ(lua51::Run(pair.program.State(), c.setup), "");
  const std::string at = std::string("return #") + c.at_limit;
  EXPECT_EQ(lua51::Run(pair.plain, at), std::to_string(kMaxStringWork));
  EXPECT_EQ(lua51::Run(pair.program.State(), at), std::to_string(kMaxStringWork));
  const std::string past = std::string("return #") + c.past_limit;
  EXPECT_GT(std::stod(lua51::Run(pair.plain, past)), kMaxStringWork);
  const std::string name(c.past_limit, std::strcspn(c.past_limit, "("));
  EXPECT_EQ(lua51::Run(pair.program.State(), past),
            "error 2: \"case:1: " + name + " : a call does at most 16777216 bytes of work\"");
}

INSTANTIATE_TEST_SUITE_P(Cases, Lua51PricesTest, ::testing::ValuesIn(kPriceCases), luatest::CaseName());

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

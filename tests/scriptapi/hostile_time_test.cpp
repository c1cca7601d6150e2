// Hostile level scripts that try to make one call run past the time limit, in C functions the
// instruction count never sees: through the program's own Lua state with the script API installed,
// each ends with the time-limit error, or with the refusal of the call that would do the work, in one
// log line, and the state runs the next script.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scripting/limits/timeandmemory.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/scriptapi/hostile_host.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/capture.h"

namespace {

constexpr double kSeconds = 0.5;
const char kTimeUp[] = "script ran longer than 0.5 seconds";
// A refusal of the line's call, made before the call starts any work.
#define REFUSED(text) "[string \"hostile\"]:1: " text
// A frame's drawing refused at its start.
#define LISTS_REFUSED(fn) \
  REFUSED("gl." fn        \
          " : a frame draws at most 1048576 units of work, and this call needs more than the 1048576 left")
const char kListsRefused[] = LISTS_REFUSED("CallList");
const char kListsByNameRefused[] = LISTS_REFUSED("CallLists");

struct HostileCase {
  const char* name;
  const char* setup;  // run first, outside the limit (a busy machine must not cut it), and must succeed
  const char* attack;
  const char* error;  // what the attack's call ends with
};

class HostileTimeTest : public scripttest::ScriptGlTest, public testing::WithParamInterface<HostileCase> {
 protected:
  void SetUp() override {
    SetLuaCallSeconds(kSeconds);
    ScriptGlTest::SetUp();
  }
  void TearDown() override {
    ScriptGlTest::TearDown();
    SetLuaCallSeconds(kLuaCallSeconds);
  }

  // The log of running code as the program runs a level's code: "" when it ran.
  std::string Logged(const std::string& code) { return hostile::HostLog(*lua, code, "hostile"); }
  // The same for code the limit stops, which must end in time.
  std::string Stopped(const std::string& code) {
    return hostile::StoppedHostLog(*lua, code, "hostile", kSeconds);
  }

  // Takes the state's memory to its limit to the byte, whatever its heap's size: no block of a call
  // can be taken.
  void FillToTheByte() {
    for (size_t bytes = kLuaMemoryLimit; bytes > 0; bytes >>= 1) {
      while (ChargeScriptMemory(L, bytes)) {
      }
    }
  }
};

TEST_P(HostileTimeTest, EndsWithItsErrorAndTheStateGoesOn) {
  const HostileCase& c = GetParam();
  ASSERT_EQ(Run(c.setup), "");
  EXPECT_EQ(Stopped(c.attack), hostile::ErrorLine("hostile", c.error));
  hostile::ExpectHostGoesOn(*lua);
}

const char kBigLists[] =
    "mesh = gl.GenLists(1) gl.NewList(mesh, gl.COMPILE) gl.EvalMesh(gl.POINT, 0, 1023, 0, 1023) gl.EndList() "
    "many = gl.GenLists(1) gl.NewList(many, gl.COMPILE) for i = 1, 1000 do gl.CallList(mesh) end "
    "gl.EndList()";

// A 64 MiB string: C work on it (a comparison, a copy) is long between two looks of the hooks.
const char kLongString[] = "s = string.rep('a', 2^24) s = s .. s s = s .. s";

INSTANTIATE_TEST_SUITE_P(
    Calls, HostileTimeTest,
    testing::Values(
        HostileCase{"FindBacktracking", "", "string.find(string.rep('a', 3000), '.-.-.-.-.-.-b')", kTimeUp},
        HostileCase{"MatchBacktracking", "s = string.rep('a', 3000)", "s:match('(.-)(.-)(.-)(.-)(.-)(.-)b')",
                    kTimeUp},
        HostileCase{"GmatchBacktracking", "",
                    "for w in string.gmatch(string.rep('a', 3000), '.-.-.-.-.-b') do end", kTimeUp},
        HostileCase{"GsubBacktracking", "", "string.gsub(string.rep('a', 3000), '.-.-.-.-.-.-b', '')",
                    kTimeUp},
        HostileCase{"PlainFindLongNeedle", "s = string.rep('a', 1e7) n = string.rep('a', 1e5) .. 'b'",
                    "string.find(s, n, 1, true)", kTimeUp},
        HostileCase{"Traceback", "", "debug.traceback('m', 2^31)",
                    REFUSED("debug.traceback : a level is at least -65536, not -2147483648")},
        HostileCase{"TracebackLevelText", "", "debug.traceback('m', '-2147483648')",
                    REFUSED("debug.traceback : a level is at least -65536, not -2147483648")},
        HostileCase{"Rep", "", "string.rep('abc', 1e8)",
                    REFUSED("string.rep : a call does at most 16777216 bytes of work")},
        HostileCase{"RepOfAnEmptyString", "", "string.rep('', 2^31 - 1)",
                    REFUSED("string.rep : a call does at most 16777216 bytes of work")},
        HostileCase{"InsertFarBelow", "t = {}", "table.insert(t, -2147483647, 0)", kTimeUp},
        HostileCase{"RepOfANumber", "", "string.rep(123456789, 1e7)",
                    REFUSED("string.rep : a call does at most 16777216 bytes of work")},
        HostileCase{"Upper", "s = string.rep('a', 1e7)", "string.upper(s .. s)",
                    REFUSED("string.upper : a call does at most 16777216 bytes of work")},
        HostileCase{"Format", "s = string.rep('x', 1e6) t = {} for i = 1, 100 do t[i] = s end",
                    "string.format(string.rep('%s', 100), unpack(t))",
                    REFUSED("string.format : a call does at most 16777216 bytes of work")},
        HostileCase{"Date", "", "os.date(string.rep('%c', 1e6))",
                    REFUSED("os.date : a call does at most 16777216 bytes of work")},
        HostileCase{"Sort", "t = {} for i = 1, 6e6 do t[i] = (i * 7919) % 1000003 end", "table.sort(t)",
                    kTimeUp},
        HostileCase{"Concat", "t = {} for i = 1, 2e6 do t[i] = 'abcdefghij' end", "table.concat(t)",
                    REFUSED("table.concat : a call does at most 16777216 bytes of work")},
        HostileCase{"Loadstring", "s = string.rep('x = 1 ', 2e6)", "loadstring(s .. s)",
                    REFUSED("loadstring : a chunk holds at most 16777216 bytes, not 24000000")},
        HostileCase{
            "LoadPieces", "s = string.rep(' ', 2^23)",
            "local n = 0 error(select(2, load(function() n = n + 1 if n <= 3 then return s end end)), 0)",
            REFUSED("load : a chunk holds at most 16777216 bytes")},
        HostileCase{"Unpack", "", "unpack({}, 1, 2^31 - 1)",
                    "[string \"hostile\"]:1: too many results to unpack"},
        HostileCase{"NestedLists", kBigLists, "gl.CallList(many)", kListsRefused},
        HostileCase{"NestedListsByName", kBigLists, "gl.CallLists({many})", kListsByNameRefused},
        HostileCase{
            "NestedImageLists",
            "buf = gl.NewBuffer(4 * 1024 * 1024) image = gl.GenLists(1) gl.NewList(image, gl.COMPILE) "
            "gl.TexImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1024, 1024, 0, gl.RGBA, gl.UNSIGNED_BYTE, buf) "
            "gl.EndList() many = gl.GenLists(1) gl.NewList(many, gl.COMPILE) "
            "for i = 1, 100 do gl.CallList(image) end gl.EndList()",
            "gl.CallList(many)", kListsRefused},
        HostileCase{
            "CallListsRecorded", "l = gl.GenLists(1)", "gl.NewList(l, gl.COMPILE) gl.CallLists({l})",
            REFUSED("gl.CallLists : a list being recorded cannot call lists by name, their base may change")},
        HostileCase{
            "Polyhedra", "", "PolyhedraTransforms(0, 10)",
            REFUSED("PolyhedraTransforms : a solid has at most 1048576 corner frames, not 12 x 4^10")},
        HostileCase{"CaughtByPcall", "",
                    "while true do pcall(string.find, string.rep('a', 3000), '.-.-.-.-.-.-b') end", kTimeUp},
        HostileCase{"HandlerLoop", "",
                    "xpcall(function() while true do end end, function() while true do end end)", kTimeUp},
        HostileCase{"HandlerLoopOfAnError", "",
                    "xpcall(function() error('x') end, function() while true do end end)", kTimeUp},
        HostileCase{"LoopOfCCalls", "s = string.rep('a', 1e6)", "while true do s:upper() end", kTimeUp},
        HostileCase{"SortLongStrings", kLongString,
                    "local t = {} for i = 1, 2048 do t[i] = s end table.sort(t)", kTimeUp},
        HostileCase{"CompareLongStrings", kLongString, "while true do if s < s then end end", kTimeUp},
        // The flag reaches a coroutine at its next instruction too, not one comparison in hundreds.
        HostileCase{"CompareLongStringsInACoroutine", kLongString,
                    "coroutine.wrap(function() while true do if s < s then end end end)()", kTimeUp},
        HostileCase{"CompareLongStringsInANestedCoroutine", kLongString,
                    "coroutine.resume(coroutine.create(function() "
                    "  coroutine.wrap(function() while true do if s < s then end end end)() end)) "
                    "while true do if s < s then end end",
                    kTimeUp},
        // A coroutine made while the call had time, resumed once it ran out by a C function that goes on
        // a little (gsub's matcher looks at the time every so many steps): it ends at its first
        // instruction. The time runs out in the matcher most often, where the coroutine is not running.
        HostileCase{"ACoroutineResumedAfterTheTimeRanOut", kLongString,
                    "local subject = string.rep(string.rep('a', 2000) .. 'b', 2^12) "
                    "local function new() return {} end "
                    "local keep = coroutine.wrap(function() while true do "
                    "  if not pcall(new) then for i = 1, 1000 do if s < s then end end error('went on') end "
                    "  coroutine.yield() end end) "
                    "while true do string.gsub(subject, 'a*b', keep) end",
                    kTimeUp},
        HostileCase{"CopyLongStrings", kLongString, "while true do local x = s .. 'b' end", kTimeUp},
        HostileCase{"CopyLongStringsCaught", kLongString,
                    "while true do pcall(function() local x = s .. 'b' end) end", kTimeUp}),
    luatest::CaseName());

// What stays allowed: the bounded calls keep Lua's results.
TEST_F(HostileTimeTest, BoundedCallsKeepTheirResults) {
  struct Case {
    const char* expressions;
    const char* results;
  } cases[] = {
      {"string.find('hello world', 'o w')", "5 7"},
      {"string.find('hello', 'l+')", "3 4"},
      {"string.find('a.b', '.', 1, true)", "2 2"},
      {"string.find('abc', '', 10)", "4 3"},
      {"string.find('abc', 'c', -1)", "3 3"},
      {"string.find('key = value', '(%w+)%s*=%s*(%w+)')", "1 11 key value"},
      {"string.match('  trim  ', '^%s*(.-)%s*$')", "trim"},
      {"string.match('x = 12', '()=()')", "3 4"},
      {"string.match('THE (quick) fox', '%((%a+)%)')", "quick"},
      {"string.match('f(a(b)c)d', '%b()')", "(a(b)c)"},
      {"string.match('THE (quick) fox', '%f[%a]%a+', 5)", "quick"},
      {"string.match('abcabc', '(a)(b)c%1%2')", "a b"},
      {"string.match('[x]', '[]x[]+')", "[x]"},
      {"string.match('2024-01-05', '(%d+)-(%d+)-(%d+)$')", "2024 01 05"},
      {"string.match('hello', '^(h?)ello')", "h"},
      {"string.match('hello', 'xyz')", "nil"},
      {"string.gsub('hello world', 'o', '0')", "hell0 w0rld 2"},
      {"string.gsub('hello world', '(%w+)', '<%1>')", "<hello> <world> 2"},
      {"string.gsub('abc', '', '-')", "-a-b-c- 4"},
      {"string.gsub('abc', '%w', '%0%0', 2)", "aabbc 2"},
      {"string.gsub('$x $y', '%$(%w+)', {x = 1})", "1 $y 2"},
      {"string.gsub('a b', '%w', function(c) return c:upper() end)", "A B 2"},
      {"string.gsub('abc', '^a', 'A')", "Abc 1"},
      {"(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do "
       "t[#t + 1] = k .. v end return table.concat(t, ' ') end)()",
       "a1 b2"},
      {"(function() local n = 0 for w in string.gmatch('one two', '%a*') do n = n + 1 end return n end)()",
       "4"},
      {"string.rep('ab', 3)", "ababab"},
      {"string.format('%5.2f|%s|%q', 3.14159, 'x', 'a\"b')", " 3.14|x|\"a\\\"b\""},
      {"string.upper('abc'), string.lower('ABC'), string.reverse('abc')", "ABC abc cba"},
      {"table.concat({1, 2, 3}, ', ', 2)", "2, 3"},
      {"(function() local t = {} for i = 1, 350000 do t[i] = 'x' end "
       "return #select(2, pcall(table.concat, t, 1)) end)()",
       "699999"},
      {"(function() local t = {5, 2, 8, 1, 9, 3} table.sort(t) return table.concat(t, ' ') end)()",
       "1 2 3 5 8 9"},
      {"(function() local t = {'b', 'c', 'a'} table.sort(t, function(a, b) return a > b end) "
       "return table.concat(t) end)()",
       "cba"},
      {"(function() local t = {} for i = 1, 500 do t[i] = (i * 37) % 101 end table.sort(t) "
       "for i = 2, 500 do if t[i - 1] > t[i] then return 'unsorted at ' .. i end end return #t end)()",
       "500"},
      {"(function() local t = {} for i = 1, 300 do t[i] = 7 end table.sort(t) return t[1] + t[300] end)()",
       "14"},
      {"(function() local t = {} for i = 1, 300 do t[i] = 301 - i end "
       "table.sort(t, function(a, b) return a < b end) return t[1] .. ' ' .. t[150] .. ' ' .. t[300] end)()",
       "1 150 300"},
      {"select(2, pcall(table.sort, {3, 1, 2, 5, 4, 9, 8, 7}, function(a, b) return true end))",
       "invalid order function for sorting"},
      {"select(2, pcall(table.sort, {3, 'x', 1}))", "attempt to compare string with number"},
      {"debug.traceback('m', 1):match('^m\\nstack traceback:\\n') ~= nil", "true"},
      {"#PolyhedraTransforms(0, 4)", "3072"},
      {"loadstring('return 1 + 1')()", "2"},
      {"(function() local parts = {'return ', '2 * 3'} local i = 0 "
       "return load(function() i = i + 1 return parts[i] end)() end)()",
       "6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expressions), c.results) << c.expressions;
}

// A call refused for its work says so at once, an error its caller's pcall catches; the call it runs in
// goes on, far from its time limit.
TEST_F(HostileTimeTest, RefusalsAreCaughtByPcall) {
  const struct {
    const char* call;
    const char* refusal;
  } cases[] = {
      {"string.rep, 7, 2^24 + 1", "string.rep : a call does at most 16777216 bytes of work"},
      {"string.format, '%q', ('\\0'):rep(8 * 2^20 - 300)",
       "string.format : a call does at most 16777216 bytes of work"},
      {"string.lower, big", "string.lower : a call does at most 16777216 bytes of work"},
      {"string.reverse, big", "string.reverse : a call does at most 16777216 bytes of work"},
      {"os.date, string.rep('%c', 2^20)", "os.date : a call does at most 16777216 bytes of work"},
      {"table.concat, {string.rep('x', 2^24), 'y'}",
       "table.concat : a call does at most 16777216 bytes of work"},
      {"debug.traceback, 'm', -65537", "debug.traceback : a level is at least -65536, not -65537"},
      {"loadstring, big", "loadstring : a chunk holds at most 16777216 bytes, not 16777217"},
      {"PolyhedraTransforms, 0, 9",
       "PolyhedraTransforms : a solid has at most 1048576 corner frames, not 12 x 4^9"},
      {"gl.CallLists, {many}",
       "gl.CallLists : a frame draws at most 1048576 units of work, and this call needs more than the "
       "1048576 left"},
      {"gl.CallList, many",
       "gl.CallList : a frame draws at most 1048576 units of work, and this call needs more than the 1048576 "
       "left"},
  };
  ASSERT_EQ(Run(kBigLists), "");
  ASSERT_EQ(Run("big = string.rep(' ', 2^24) .. ' '"), "");
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(std::string("(function() local ok, e = pcall(") + c.call +
                   ") return tostring(ok) .. ' ' .. e end)()"),
              std::string("false ") + c.refusal)
        << c.call;
  }
  // Refused by the reader, mid-load: load gives nil and the refusal, as for any failing reader.
  EXPECT_EQ(Run("local s, n = string.rep(' ', 2^23), 0 "
                "local f, e = load(function() n = n + 1 if n <= 3 then return s end end) error(tostring(f) "
                ".. ' ' .. e, 0)"),
            "nil script:1: load : a chunk holds at most 16777216 bytes");
  EXPECT_EQ(Logged("x = 1"), "");
}

TEST_F(HostileTimeTest, MalformedPatternsGiveLuasErrors) {
  const scripttest::ErrorCase cases[] = {
      {"percent_at_end", "string.find('a', 'a%')", "malformed pattern (ends with '%')"},
      {"open_set", "string.find('a', '[a')", "malformed pattern (missing ']')"},
      {"frontier", "string.find('a', '%fa')", "missing '[' after '%f' in pattern"},
      {"balance", "string.find('a', '%b(')", "unbalanced pattern"},
      {"capture_index", "string.find('a', '%1')", "invalid capture index"},
      {"close", "string.match('a', 'a)')", "invalid pattern capture"},
      {"unfinished", "string.match('a', '(a')", "unfinished capture"},
      {"replacement", "string.gsub('a', 'a', {a = {}})", "invalid replacement value (a table)"},
  };
  for (const scripttest::ErrorCase& c : cases)
    EXPECT_EQ(Run(c.code), std::string("script:1: ") + c.message) << c.name;
}

// The lists a state made are deleted when it closes, and their prices with them: a later state that
// calls the same name (no list now) is not refused for the old list's replay.
TEST_F(HostileTimeTest, ClosingForgetsTheListsItDeleted) {
  {
    testsupport::CaptureStreams quiet;
    ASSERT_TRUE(lua->DoString(kBigLists, "setup")) << quiet.Out();
  }
  const std::string many = Eval("many");
  EXPECT_EQ(Logged("gl.CallList(" + many + ")"), hostile::ErrorLine("hostile", kListsRefused));
  lua->Reinit();
  L = lua->State();
  EXPECT_EQ(Logged("gl.CallList(" + many + ") after = gl.IsList(" + many + ")"), "");
  EXPECT_EQ(Eval("after"), "false");
}

// A finalizer left on a userdata by any route would run where no hook fires; closing the state runs
// none, so a level change ends.
TEST_F(HostileTimeTest, ClosingRunsNoEndlessFinalizer) {
  // No collection before the close: the unreachable one stays pending, as at a level change.
  lua_gc(L, LUA_GCSTOP, 0);
  for (int kept = 0; kept < 2; ++kept) {
    lua_newuserdata(L, 8);
    lua_newtable(L);
    ASSERT_EQ(luaL_loadstring(L, "while true do end"), 0);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    if (kept) {
      lua_setglobal(L, "kept");
    } else {
      lua_pop(L, 1);
    }
  }
  lua->Reinit();
  L = lua->State();
  EXPECT_EQ(Logged("after = 1"), "");
  EXPECT_EQ(Eval("after"), "1");
}

// A state closed with its memory full (even small blocks refused) while it holds render targets,
// objects tolua owns and a heap whose collector the script stopped still closes, and the next one runs.
TEST_F(HostileTimeTest, ClosingAFullStateEnds) {
  ASSERT_EQ(Run("fb = TextureFramebuffer:new(4, 4) kept = TextureFramebuffer:new_local(4, 4) "
                "collectgarbage('stop') hog = {} for i = 1, 64 do hog[i] = gl.NewBuffer(65536) end"),
            "");
  FillToTheByte();
  // The parse is the script's work too: it runs under the limit.
  ASSERT_EQ(Logged("x = {1, 2, 3, 4, 5, 6, 7, 8}"),
            "(N:DoString) Error 4 loading lua string 'hostile' : not enough memory\n");
  // The program's own calls into it push their arguments unprotected; the call itself fails.
  const math3::Vec3<double> place(1, 2, 3);
  {
    testsupport::CaptureStreams capture;
    lua->CallGlobal("a_hook_of_a_new_name", {LuaArg(place), LuaArg("a new text")});
    EXPECT_EQ(luatest::WithoutLineNumbers(capture.Out()),
              "(N:CallGlobal) Error 4 running lua function 'a_hook_of_a_new_name' : not enough memory\n");
  }
  lua->Reinit();
  L = lua->State();
  hostile::ExpectHostGoesOn(*lua);
}

// The program's pushes between calls (the function it calls by name, a vector argument) go into the
// room it keeps past the limit; a script that stopped its collector and filled its memory would leave
// them there until the room ran out and a push failed outside any protected call (a panic). 20,000
// calls push several times the room.
TEST_F(HostileTimeTest, ThePushesBetweenCallsNeverUseUpTheirRoom) {
  ASSERT_EQ(Run("calls = 0 function on_tick(place, text) calls = calls + 1 end collectgarbage('stop')"), "");
  FillToTheByte();
  const math3::Vec3<double> place(1, 2, 3);
  {
    testsupport::CaptureStreams capture;
    for (int i = 0; i < 20000; ++i) lua->CallGlobal("on_tick", {LuaArg(place), LuaArg("a text")});
    EXPECT_EQ(capture.Out(), "");
  }
  EXPECT_EQ(Eval("calls"), "20000");
}

// A script that makes the collector run a whole cycle at each step (no pause, a step multiplier of
// 2^30) has it so in its own calls, under their time; between calls the program's own allocations
// step it at Lua's default pace, and none of them collects a heap this size in one go (each took a
// whole collection, outside any call's time). A table the program leaves held only by a weak table
// shows it: a whole collection would free it.
TEST_F(HostileTimeTest, TheCollectorsSettingsHoldOnlyInTheScriptsCalls) {
  {
    testsupport::CaptureStreams quiet;
    ASSERT_TRUE(
        lua->DoString("big = {} for i = 1, 2e5 do big[i] = {} end "
                      "pause = collectgarbage('setpause', 0) "
                      "multiplier = collectgarbage('setstepmul', 2^30) collectgarbage() "
                      "weak = setmetatable({}, {__mode = 'k'})",
                      "setup"))
        << quiet.Out();
  }
  for (int call = 0; call < 3; ++call) {
    lua_getglobal(L, "weak");
    lua_newtable(L);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    // What the program pushes for its next calls.
    for (int i = 0; i < 20; ++i) {
      lua_pushstring(L, ("a text of the program " + std::to_string(call * 20 + i)).c_str());
      lua_pop(L, 1);
    }
    lua_pushnil(L);
    EXPECT_NE(lua_next(L, -2), 0) << "a whole collection ran between calls";
    lua_settop(L, 2);
    lua->CallGlobal("tostring");
  }
  // The script's own settings stay its own from call to call.
  EXPECT_EQ(Logged("stepmul = collectgarbage('setstepmul', 200) collectgarbage('setpause', 200)"), "");
  EXPECT_EQ(Eval("pause, multiplier, stepmul"), "200 200 1073741824");
}

}  // namespace

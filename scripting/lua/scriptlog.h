// What scripts make the program write to its log (their errors, LogMessage, print), bounded.
// A long text is cut with its length noted; a source (a hook, a script file) that writes the same line again
// and again writes it at most kScriptLogBurstLines times at once and then once a second, the lines past that
// counted and the count written before its next line; and all sources together write at most
// kScriptLogBytesPerSecond on average (after kScriptLogBurstBytes at once), the lines past that counted too,
// so that no level makes the log grow faster than about 1 MB a minute. What the program itself logs while
// it works for a script (any layer's lines during a script call, utils::BeginScriptLines) is cut and
// rated the same way, its source named "the program in <call>".
#pragma once

#include <cstddef>
#include <string>

struct lua_State;
struct LuaRaised;

constexpr size_t kScriptLogTextBytes = 4096;
constexpr int kScriptLogBurstLines = 20;
constexpr double kScriptLogSecondsPerLine = 1;
constexpr size_t kScriptLogBurstBytes = size_t{64} << 10;
constexpr size_t kScriptLogBytesPerSecond = size_t{16} << 10;

// The text (size bytes of a text of total bytes; size at most kScriptLogTextBytes), with
// " [<total> bytes, cut to 4096]" after it when the text was longer.
std::string CutScriptText(const char* text, size_t size, size_t total);
std::string CutScriptText(const char* text, size_t size);

// Writes the text as one log line, prefixed as VLOG_AS(function, ...) does (a plain line for a null
// function), when the source (what the count line names, e.g. "lua function 'on_game_frame'") and the
// log are within their rates; else counts it. Before the next line written of a source that had lines
// counted: "(N:ScriptLog) <count> lines of <source> not written". Throws nothing.
void WriteScriptLine(const char* function, const std::string& source, const std::string& text) noexcept;

// "Error <status> <verb> <source> : <message>" for the error at the stack top of L, written by
// WriteScriptLine with the message cut: the line the program logs for a script's failed load or call.
// The value is read without converting it: logging allocates nothing in the state.
void LogScriptError(const char* function, int status, const char* verb, const std::string& source,
                    lua_State* L);
// The same line for the error of Lua work the program did in a protected call (LuaProtected).
void LogLuaRaised(const char* function, const LuaRaised& raised, const char* verb, const std::string& source,
                  lua_State* L);

// print's work as one plain line of the source: the arguments through tostring, joined by tabs, cut
// as CutScriptText; Lua errors as print's. Read before any C++ object is made.
int PrintScriptLine(lua_State* L, const char* source);
// print through PrintScriptLine, the source "print".
int ScriptPrint(lua_State* L);

// The clock the rates read, in seconds (null: the monotonic clock).
using ScriptLogClock = double (*)();
#if VELTRANE_TEST_SEAMS
// A seam for tests: sets the clock, forgets every source and fills the log's allowance again.
void SetScriptLogClock(ScriptLogClock clock);
#endif

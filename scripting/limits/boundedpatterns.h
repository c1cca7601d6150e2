// string.find, match, gmatch and gsub for scripts, bounded by the script's time and memory limits.
// Lua 5.1's patterns with Lua 5.1's results and error texts, matched without recursion by a matcher that
// counts its steps and reads the clock, so that the script's time limit ends even a pattern that backtracks
// without end, and a pattern nests as deep as the script's memory allows.
#pragma once

#include <cstddef>
#include <lua.hpp>

// Steps between two looks at the clock.
constexpr size_t kStepsPerCheck = 1 << 14;
constexpr int kMaxCaptures = 32;
// Choice points (places a pattern can go back to) the matcher holds itself; more go to a userdata of
// the state that doubles as it fills, bounded only by the state's memory limit.
constexpr size_t kInlineChoices = 32;
// The bytes of one choice point in that userdata.
extern const size_t kChoiceBytes;

int BoundedFind(lua_State* L);
int BoundedMatch(lua_State* L);
int BoundedGmatch(lua_State* L);
int BoundedGsub(lua_State* L);

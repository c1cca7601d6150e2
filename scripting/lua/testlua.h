// The Lua self-test of "--tests".
#pragma once

// Runs the evaluation-order check and "test.lua" of the working folder in a state of its own, and
// logs what the calls and table reads give.
void TestLua();

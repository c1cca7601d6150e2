// Test seams of the program, built only with VELTRANE_TEST_SEAMS (the test command's builds, never a
// shipped program): a call the watchdog cannot stop, and a shorter time limit for the tests that wait
// for the watchdog.
#pragma once

struct lua_State;

#if VELTRANE_TEST_SEAMS
// Inert unless the environment variable VELTRANE_TEST_UNSTOPPABLE_CALL names a global: then a C
// function of that name, which loops without end and looks at no limit; given an image's name, it first
// begins saving that image as SaveImage does and leaves the save unfinished. The variable
// VELTRANE_TEST_CALL_SECONDS, read as the program starts, sets the time limit of its states.
void AddUnstoppableCallForTests(lua_State* L);
#endif

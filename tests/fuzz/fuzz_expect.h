// A property a fuzz target checks: a false one stops the run with the input kept.
#pragma once

inline void Expect(bool condition) {
  if (!condition) __builtin_trap();
}

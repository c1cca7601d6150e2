// Invariant checks that stop the program, also in optimised builds.
#pragma once

namespace utils {

[[noreturn]] void CheckFailed(const char* text, const char* file, int line, const char* function);

}  // namespace utils

// Stops the program with "file:line: function: Assertion `text' failed." when cond is false.
#define VCHECK(cond, text) \
  ((cond) ? static_cast<void>(0) : ::utils::CheckFailed(text, __FILE__, __LINE__, __FUNCTION__))

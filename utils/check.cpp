/*
 * Reports a failed check on stderr, then aborts.
 */
#include "utils/check.h"

#include <cstdio>
#include <cstdlib>

namespace utils {

void CheckFailed(const char* text, const char* file, int line, const char* function) {
  // abort need not write out buffered text, so stdout is flushed first.
  std::fflush(stdout);
  std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, function, text);
  std::fflush(stderr);
  std::abort();
}

}  // namespace utils

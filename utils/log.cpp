#include "utils/log.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace utils {

// One write per line, so lines of threads that log at once never mix.
void OutLine(const std::string& text) {
  std::cout << text + '\n' << std::flush;
}

void ErrLine(const std::string& text) {
  std::cerr << text + '\n' << std::flush;
}

void ExitNow(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace utils

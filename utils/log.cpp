#include "utils/log.h"

#include <iostream>

namespace utils {

void OutLine(const std::string& text) {
  std::cout << text << std::endl;
}

void ErrLine(const std::string& text) {
  std::cerr << text << std::endl;
}

}  // namespace utils

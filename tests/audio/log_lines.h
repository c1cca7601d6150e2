// Log lines with the "(" line ":" of their prefix removed, so tests compare function names and texts
// exactly: "(12:LoadM3U) text" reads "LoadM3U) text"; lines without a prefix stay as they are.
#pragma once

#include <cctype>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string WithoutLineNumbers(const std::string& out) {
  std::istringstream in(out);
  std::string result;
  for (std::string line; std::getline(in, line);) {
    size_t i = 1;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    if (!line.empty() && line[0] == '(' && i > 1 && i < line.size() && line[i] == ':') line.erase(0, i + 1);
    result += line + "\n";
  }
  return result;
}

}  // namespace testsupport

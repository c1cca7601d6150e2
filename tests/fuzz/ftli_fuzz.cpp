// Fuzz target of the font list format: any bytes parsed as a list; the names must be exactly the non-empty
// lines after the header line, in order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "glhelper/gl/fontfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  const bool is_list = ParseFontList(data, size, names);
  if (is_list != (size > 4 && std::memcmp(data, "FtLi", 4) == 0)) __builtin_trap();
  if (!is_list) {
    if (!names.empty()) __builtin_trap();
    return 0;
  }
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  const void* header_end = std::memchr(p, '\n', size);
  p = header_end ? static_cast<const char*>(header_end) + 1 : end;
  for (const std::string& name : names) {
    while (p < end && *p == '\n') ++p;
    if (name.empty() || name.size() > static_cast<size_t>(end - p)) __builtin_trap();
    if (std::memcmp(p, name.data(), name.size()) != 0) __builtin_trap();
    p += name.size();
    if (p < end && *p++ != '\n') __builtin_trap();
  }
  while (p < end) {
    if (*p++ != '\n') __builtin_trap();
  }
  return 0;
}

// The width of a PNG file as its header gives it.
#pragma once

#include <fstream>
#include <string>

namespace testsupport {

// 0 when the file is no PNG file.
inline unsigned PngWidth(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char header[24] = {};
  in.read(header, sizeof header);
  const std::string bytes(header, static_cast<size_t>(in.gcount()));
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return 0;
  unsigned width = 0;
  for (int i = 16; i < 20; ++i) width = width << 8 | static_cast<unsigned char>(bytes[i]);
  return width;
}

}  // namespace testsupport

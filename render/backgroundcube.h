// A sky cube from six textures, drawn without a program: faces 0 to 3 the sides, 4 the top, 5 the
// bottom.
#pragma once

#include <cstdint>
#include <string>

class BackgroundCube {
 public:
  // Loads base + "_0.png" to base + "_5.png" through the texture manager.
  explicit BackgroundCube(const std::string& base);
  // Centred on the eye: draws with the model-view's translation removed.
  void Draw();

  int32_t textures[6] = {};
};

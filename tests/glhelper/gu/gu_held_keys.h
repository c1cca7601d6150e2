// Keys held down in the window layer's live key state for a scope, as the widgets read modifiers there.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <utility>
#include <vector>

#include "glhelper/window/glfw27.h"

namespace testsupport {

// Holds GLFW 3 keys down in the live key state for its lifetime.
class Held {
 public:
  explicit Held(std::vector<int> codes) : keys(std::move(codes)) {
    for (int k : this->keys) glfw27::OnKey(nullptr, k, 0, GLFW_PRESS, 0);
  }
  ~Held() {
    for (int k : keys) glfw27::OnKey(nullptr, k, 0, GLFW_RELEASE, 0);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  std::vector<int> keys;
};

}  // namespace testsupport

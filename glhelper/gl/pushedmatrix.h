// Pushes the current GL matrix and pops it on every way out of the scope, also when drawing throws.
#pragma once

#include <GL/glew.h>

class PushedMatrix {
 public:
  PushedMatrix() { glPushMatrix(); }
  ~PushedMatrix() { glPopMatrix(); }
  PushedMatrix(const PushedMatrix&) = delete;
  PushedMatrix& operator=(const PushedMatrix&) = delete;
};

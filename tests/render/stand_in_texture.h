// A test's own flat picture under the name of a shipped one, for the drawers that read it.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/gl/texturemanager.h"

namespace rendertest {

// Fills the texture the manager keeps under a shipped picture's name (drawers keep its GL name from
// their first use, so the texture itself changes) with one byte value, read at the nearest texel. The
// shipped picture, from the data folder, and the filters come back when it goes.
class StandInTexture {
 public:
  StandInTexture(std::string name, GLint internal_format, GLenum format, int width, int height, uint8_t value)
      : name_(std::move(name)) {
    GLMTexture& t = GetGLMTextureManager()->textures[name_];
    const size_t channels = format == GL_RGBA ? 4 : 3;
    const std::vector<uint8_t> pixels(channels * static_cast<size_t>(width * height), value);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter_);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter_);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    t.width = width;
    t.height = height;
  }
  ~StandInTexture() {
    GLMTexture& t = GetGLMTextureManager()->textures[name_];
    EXPECT_TRUE(t.LoadFromFile(name_)) << name_;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter_);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  StandInTexture(const StandInTexture&) = delete;
  StandInTexture& operator=(const StandInTexture&) = delete;

 private:
  std::string name_;
  GLint min_filter_ = 0;
  GLint mag_filter_ = 0;
};

}  // namespace rendertest

// GL textures with storage of a given size, and render-to-texture framebuffers with an optional depth
// buffer: the render targets of the effects, the game view and saved images.
#pragma once

#include <GL/glew.h>

#include <string>

#include "utils/autopointers.h"

// Internal format of new render targets; falls back to GL_RGB for good once an allocation fails.
extern int render_target_format;

// The line the completeness check prints for a framebuffer status other than complete.
std::string FramebufferStatusText(GLenum status);

class Texture : public RefcountedContainer {
 public:
  // Throws GLException, after deleting what it made, when the GL objects cannot be made. Width 0
  // allocates no storage.
  Texture(int width, int height, int internal_format, int components, int type);
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Re-allocates the storage at a new size; good stays false when that fails or after Destroy.
  virtual void Resize(int width, int height);
  // Deletes the GL objects; the object stays as an empty shell.
  virtual void Destroy();

  void BindTexture();

  int width;
  int height;
  GLuint texture = 0;
  int internal_format;
  int components;
  int type;
  int filter = GL_LINEAR;
  bool good = false;

 private:
  // Storage of the current size for the bound texture, without data.
  void Allocate(int pixel_type);
  void ApplyFilter();
};

class TextureFramebuffer : public Texture {
 public:
  // Throws GLException, after deleting what it made, when the framebuffer cannot be made or is not
  // complete. Width 0 makes a framebuffer without storage and without the completeness check.
  TextureFramebuffer(int width, int height, bool depth, int internal_format = render_target_format,
                     int components = GL_RGB, int type = GL_HALF_FLOAT_ARB);
  ~TextureFramebuffer() override;

  void Resize(int width, int height) override;
  void Destroy() override;

  void BindFB();
  // Writes the colour contents as an 8-bit RGB PNG, top row first; the name goes through the virtual
  // folders. Failures are reported on the error stream. Leaves this framebuffer bound.
  void SaveImage(const char* file_name);
  void SaveImage(const std::string& file_name);

  // Tests the bound framebuffer; an incomplete one is reported on the error stream.
  static bool CheckFramebufferComplete();

  GLuint fbo = 0;
  GLuint depthbuffer = 0;
};

// The textured backgrounds behind the world: the nebula drawn on a cube centred on the eye.
#pragma once

#include <GL/glew.h>

#include <string>

// The cube of side 2 about the origin as 24 GL_QUADS vertices, faces +x, -x, +y, -y, +z, -z. With
// the model-view's translation removed and scaled by 500 it surrounds the eye, whatever its position.
void DrawBackgroundCube();

// Loads the current model-view without its translation, scaled by 500 on all three axes; the caller
// pushes and pops the matrix.
void LoadEyeCentredMatrix();

class BackgroundDrawer {
 public:
  // The drawer does not own the texture: the texture manager keeps it.
  explicit BackgroundDrawer(GLuint texture_id) : texture(texture_id) {}
  // The texture of the PNG file, loaded on its first request.
  explicit BackgroundDrawer(const std::string& texture_file);
  virtual ~BackgroundDrawer() {}

  // Draws with the caller's framebuffer, viewport and matrices; nothing when the background program
  // did not build.
  void Draw();

  GLuint texture;
};

// The nebula, built on the first call and kept until shut-down.
BackgroundDrawer* GetBackgroundDrawer();

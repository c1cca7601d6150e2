/*
 * Draws six textures as the faces of a cube of side 2 around the eye, with fixed-function calls.
 * The faces lie 1 unit away and no depth state is set here, so with depth writes on they would
 * hide what is drawn farther off afterwards.
 */
#include "render/backgroundcube.h"

#include <GL/glew.h>

#include "glhelper/gl/texturemanager.h"

BackgroundCube::BackgroundCube(const std::string& base) {
  for (int i = 0; i < 6; ++i)
    textures[i] =
        static_cast<int32_t>(GetGLMTextureManager()->GetTextureId(base + "_" + std::to_string(i) + ".png"));
}

namespace {

struct TexturedVertex {
  float s, t, x, y, z;
};

void DrawFace(GLuint texture, const TexturedVertex (&quad)[4]) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  for (const TexturedVertex& v : quad) {
    glTexCoord2f(v.s, v.t);
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();
}

}  // namespace

void BackgroundCube::Draw() {
  static const TexturedVertex kSide[4] = {
      {0, 1, -1, -1, -1}, {1, 1, 1, -1, -1}, {1, 0, 1, 1, -1}, {0, 0, -1, 1, -1}};
  static const TexturedVertex kTop[4] = {
      {0, 1, -1, 1, -1}, {1, 1, 1, 1, -1}, {1, 0, 1, 1, 1}, {0, 0, -1, 1, 1}};
  static const TexturedVertex kBottom[4] = {
      {0, 0, -1, -1, -1}, {1, 0, 1, -1, -1}, {1, 1, 1, -1, 1}, {0, 1, -1, -1, 1}};
  glPushMatrix();
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  m[12] = m[13] = m[14] = 0;
  glLoadMatrixd(m);
  glEnable(GL_TEXTURE_2D);
  // Under the default texture environment this dims the images to a fifth; the colour stays set
  // after the call.
  glColor3f(0.2f, 0.2f, 0.2f);
  glPushMatrix();
  for (int i = 0; i < 4; ++i) {
    DrawFace(static_cast<GLuint>(textures[i]), kSide);
    // Each turn carries the -z face on, so textures 0 to 3 land on -z, +x, +z and -x.
    glRotated(-90, 0, 1, 0);
  }
  // Drops the four turns, so the top and bottom start from the unturned matrix.
  glPopMatrix();
  DrawFace(static_cast<GLuint>(textures[4]), kTop);
  DrawFace(static_cast<GLuint>(textures[5]), kBottom);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}

/*
 * Draws a texture on a cube that turns with the view but never comes nearer. DrawBackgroundCube
 * sends bare positions, so the bound program has to derive the texture lookup from them.
 * BackgroundDrawer::Draw sets up its program and matrix around that call; the acid effect uses the
 * same two helpers with its own program.
 */
#include "render/background.h"

#include <cmath>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/texturemanager.h"
#include "settings/settings.h"

void DrawBackgroundCube() {
  glBegin(GL_QUADS);
  for (int i = 0; i < 3; ++i) {
    // a, b and c are the unit vectors of axis i and of the two that follow it cyclically.
    for (float a : {1.0f, -1.0f}) {
      // For i = 0 and a = 1 the corners are (1, -1, -1), (1, -1, 1), (1, 1, 1) and (1, 1, -1). The
      // face at a = -1 uses the same order, so seen from inside the two wind opposite ways, and
      // face culling would remove one of them.
      float v[4][3];
      const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
      for (int k = 0; k < 4; ++k) {
        v[k][i] = a;
        v[k][(i + 1) % 3] = corners[k][0];
        v[k][(i + 2) % 3] = corners[k][1];
        glVertex3fv(v[k]);
      }
    }
  }
  glEnd();
}

void LoadEyeCentredMatrix() {
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // OpenGL stores matrices by column, so elements 12 to 14 are the translation.
  m[12] = m[13] = m[14] = 0;
  glLoadMatrixd(m);
  glScaled(500, 500, 500);
}

BackgroundDrawer::BackgroundDrawer(const std::string& texture_file)
    : texture(GetGLMTextureManager()->GetTextureId(texture_file)) {}

void BackgroundDrawer::Draw() {
  ProgramObject* program = GetBackgroundShader();
  // Leaves before the matrix is pushed, so there is nothing to undo.
  if (!program->IsOk()) return;
  glGetError();
  glPushMatrix();
  LoadEyeCentredMatrix();
  glUseProgram(program->id);
  glEnable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  CheckGLError("prepare for background drawing", false);
  const double gamma = visual_gamma_correction.Get();
  // The factor grows with gamma: at gamma 2 it is 0.12 * 2.25 = 0.27, times the brightness
  // setting.
  const double brightness = 0.12 * std::pow(1.5, gamma) * visual_background_brightness.Get();
  glUniform1i(glGetUniformLocation(program->id, "texture"), 0);
  glUniform1f(glGetUniformLocation(program->id, "power"), static_cast<float>(gamma));
  glUniform1f(glGetUniformLocation(program->id, "brightness"), static_cast<float>(brightness));
  CheckGLError("set background shader parameters", false);
  DrawBackgroundCube();
  glPopMatrix();
  glUseProgram(0);
  glDisable(GL_TEXTURE_2D);
}

BackgroundDrawer* GetBackgroundDrawer() {
  static GlobalObjectHolder<BackgroundDrawer> holder(
      [] { return new BackgroundDrawer("$$data/nebulabrot_composite_final_8.png"); });
  return holder.Get();
}

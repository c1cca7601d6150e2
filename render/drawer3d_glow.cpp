// The glow of the game view: a pyramid of half-float levels filled by blurred halving of the scene, then
// added back up level by level; the composite adds the last level onto the scene.
#include <GL/glew.h>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glstate.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/texture.h"
#include "render/composite.h"
#include "render/drawer3d.h"
#include "render/texparams.h"
#include "settings/settings.h"

namespace {

// The four taps' offsets for a source of w x h texels, and the share of light the step keeps.
void SetTaps(GLuint program, float w, float h, float k, bool cross, float keep) {
  glUniform1f(glGetUniformLocation(program, "keep"), keep);
  const float x = 1 / w, y = 1 / h;
  if (cross) {
    glUniform2f(glGetUniformLocation(program, "d0"), 0, -y);
    glUniform2f(glGetUniformLocation(program, "d1"), -x, 0);
    glUniform2f(glGetUniformLocation(program, "d2"), x, 0);
    glUniform2f(glGetUniformLocation(program, "d3"), 0, y);
  } else {
    glUniform2f(glGetUniformLocation(program, "d0"), -k * x, -k * y);
    glUniform2f(glGetUniformLocation(program, "d1"), k * x, -k * y);
    glUniform2f(glGetUniformLocation(program, "d2"), -k * x, k * y);
    glUniform2f(glGetUniformLocation(program, "d3"), k * x, k * y);
  }
}

// Binds dst's framebuffer and src's texture on unit 0; each bind throws on a GL error with its step.
void BindPair(TextureFramebuffer& src, TextureFramebuffer& dst, const char* fb_step, const char* tex_step) {
  dst.BindFB();
  CheckGLErrorThrow(fb_step, false);
  glEnable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  src.BindTexture();
  CheckGLErrorThrow(tex_step, false);
}

// The quad over the whole viewport, texture coordinates (0, 0) to (smax, tmax).
void ViewportQuad(double smax, double tmax) {
  glBegin(GL_QUADS);
  glTexCoord2d(0, 0);
  glVertex2d(-1, -1);
  glTexCoord2d(0, tmax);
  glVertex2d(-1, 1);
  glTexCoord2d(smax, tmax);
  glVertex2d(1, 1);
  glTexCoord2d(smax, 0);
  glVertex2d(1, -1);
  glEnd();
}

// One halving step into dst; blur is the program in use, or null for plain bilinear filtering.
void DownscaleDirty(TextureFramebuffer& src, TextureFramebuffer& dst, const ProgramObject* blur) {
  glGetError();
  dst.Resize(src.width / 2, src.height / 2);
  BindPair(src, dst, "DownscaleDirty bind fb", "DownscaleDirty bind tex");
  SetTextureFilter(GL_LINEAR);
  if (blur) {
    glUniform1i(glGetUniformLocation(blur->id, "my_color_texture"), 0);
    CheckGLError("set my_color_texture uniform", false);
    SetTaps(blur->id, static_cast<float>(src.width), static_cast<float>(src.height), 0.75f,
            blur_method.Get() == 1, 0.75f);
    CheckGLError("set d0..3", false);
  }
  SetTextureFilter(GL_LINEAR);
  SetTextureWrap(GL_CLAMP);
  glViewport(0, 0, dst.width, dst.height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColor4f(1, 1, 1, 1);
  // An odd last column or row is left out, so each texel of dst averages a whole 2 x 2 block.
  ViewportQuad(src.width % 2 != 0 ? 1 - 1.0 / src.width : 1, src.height % 2 != 0 ? 1 - 1.0 / src.height : 1);
}

// The texture coordinates of the far corner of src that a doubling step onto dst samples: an odd
// texel of dst left over by the halving is not in src.
math3::Vec2<float> UpscaleScale(const TextureFramebuffer& src, const TextureFramebuffer& dst) {
  return {static_cast<float>(dst.width) / (2.0f * static_cast<float>(src.width)),
          static_cast<float>(dst.height) / (2.0f * static_cast<float>(src.height))};
}

// One doubling step added onto dst; blur is the program in use, or null for the hardware filter.
void UpscaleDirty(TextureFramebuffer& src, TextureFramebuffer& dst, const ProgramObject* blur) {
  glGetError();
  BindPair(src, dst, "UpscaleDirty bind fb", "UpscaleDirty bind tex");
  SetTextureFilter(blur ? GL_NEAREST : GL_LINEAR);
  SetTextureWrap(GL_CLAMP);
  glViewport(0, 0, dst.width, dst.height);
  if (blur) SetTaps(blur->id, static_cast<float>(src.width), static_cast<float>(src.height), 0.3f, false, 1);
  const math3::Vec2<float> scale = UpscaleScale(src, dst);
  ViewportQuad(scale.x, scale.y);
}

// The blur program when it built; a failed one is left out rather than bound.
const ProgramObject* UsableBlur() {
  const ProgramObject* blur = GetBlur1Shader();
  return blur->IsOk() ? blur : nullptr;
}

}  // namespace

void Drawer3D::BuildGlowPyramid() {
  glow_tail = GlowTail();
  if (!scene_fb) return;
  // scene_fb is made anew after a failure; level 0 follows it.
  if (glow_levels.empty())
    glow_levels.push_back(scene_fb);
  else
    glow_levels[0] = scene_fb;
  const ProgramObject* blur = blur_method.Get() != 0 ? UsableBlur() : nullptr;
  if (blur) glUseProgram(blur->id);
  size_t n = 1;
  if (scene_fb->width > 3 && scene_fb->height > 3) {
    for (size_t i = 1;; ++i) {
      if (i == glow_levels.size()) {
        const TextureFramebuffer& above = *glow_levels[i - 1];
        glow_levels.push_back(StrongPtr<TextureFramebuffer>(new TextureFramebuffer(
            above.width / 2, above.height / 2, false, render_target_format, GL_RGB, GL_HALF_FLOAT_ARB)));
      }
      DownscaleDirty(*glow_levels[i - 1], *glow_levels[i], blur);
      if (glow_levels[i]->width <= 3 || glow_levels[i]->height < 4) {
        n = i + 1;
        break;
      }
    }
  }
  glow_levels.resize(n);
  if (blur) glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}

void Drawer3D::ApplyGlow(const math3::Color<float>& last, const math3::Color<float>& inner) {
  const ProgramObject* blur = visual_force_radeon_1950_workaround.Get() != 0 ? UsableBlur() : nullptr;
  glUseProgram(0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(inner.r, inner.g, inner.b, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  if (blur) glUseProgram(blur->id);
  const size_t n = glow_levels.size();
  if (n > 1) {
    for (size_t k = n - 1; k >= 2; --k) UpscaleDirty(*glow_levels[k], *glow_levels[k - 1], blur);
    TextureFramebuffer& top = *glow_levels[0];
    TextureFramebuffer& below = *glow_levels[1];
    if (blur || !CompositeAddsGlowTail()) {
      glColor4f(last.r, last.g, last.b, 1);
      UpscaleDirty(below, top, blur);
    } else {
      // The composite samples level 1 as UpscaleDirty would, at the texture coordinates it gives.
      glow_tail = {&below, UpscaleScale(below, top), last};
    }
  }
  if (blur) glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  BindCurrentFramebuffer();
}

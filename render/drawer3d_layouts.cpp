// The game view's frame layouts (mono, two-pass stereo, halves side by side or mirrored, quarter
// views), the menu drawn through the scene framebuffer with a faint glow, and the off-screen renders.
#include <GL/glew.h>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glmath.h"
#include "glhelper/gl/glstate.h"
#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "render/stereotype.h"
#include "settings/settings.h"
#include "utils/log.h"

namespace {

// Passed to PrepareDraw3D by RenderImage, so an off-screen picture looks along the player's own
// orientation with no extra turn.
const math3::Quaternion<double> kLayoutIdentity{1, 0, 0, 0};

// Saves both matrices and the viewport; the destructor puts them back, also after an exception.
class SavedView {
 public:
  // Leaves the modelview matrix current. The matrix mode itself is not saved, which is why the
  // destructor selects a stack before each pop and also ends on modelview.
  SavedView() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(GL_VIEWPORT_BIT);
  }
  ~SavedView() {
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
  // A copy would pop the three stacks a second time.
  SavedView(const SavedView&) = delete;
  SavedView& operator=(const SavedView&) = delete;
};

// Screen coordinates of a width x height target, origin top left.
void Ortho(int width, int height) {
  // Bottom and top are swapped in glOrtho, which makes y grow downwards.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void BindAndClear(TextureFramebuffer& fb) {
  fb.BindFB();
  glViewport(0, 0, fb.width, fb.height);
  // glClear honours the depth mask, so writing must be on or the old depth would stay. It goes off
  // again because the passes that follow test depth at most; DrawScene turns it on for its own
  // depth pass.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDepthMask(GL_FALSE);
}

void SetColorClamping(GLenum vertex, GLenum fragment) {
  // Drains errors left by earlier calls, so the check at the end reports those raised here. The
  // entry points are null where the driver lacks them, hence a test for each.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (glClampColor) {
    glClampColor(GL_CLAMP_VERTEX_COLOR_ARB, vertex);
    glClampColor(GL_CLAMP_FRAGMENT_COLOR_ARB, fragment);
  }
  if (glClampColorARB) {
    glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, vertex);
    glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, fragment);
  }
  CheckGLError("glClampColor", false);
}

// What the interface's drawing expects: no texture, blending by coverage.
void InterfacePassState() {
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Resets the filter because DownscaleDirty leaves level 0 on linear filtering when it reads it as
// a source. The texture matrix goes back to identity so that the quad's coordinates are used as
// given.
void BindClampedNearest(TextureFramebuffer& level) {
  glEnable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  level.BindTexture();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

void EndTexturedPass() {
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
}

}  // namespace

// Splits the area between the eyes and draws the menu last. InternalDraw takes its parameters by
// reference, so each part gets its own copy. With unswapped eyes the first half has eye -1, which
// PrepareDraw3D moves against the view's right axis.
void Drawer3D::DrawLayout(gu::DrawParams& params) {
  const int type = display_stereo_type.Get();
  const int e1 = display_stereo_swap_eyes.Get() == 0 ? -1 : 1;
  const int e2 = -e1;
  if (type == kStereoSideBySide || type == kStereoMirrorLeft || type == kStereoMirrorRight) {
    gu::DrawParams first = params;
    gu::DrawParams second = params;
    first.size.x = second.size.x = params.size.x / 2;
    const double w = first.size.x;
    glMatrixMode(GL_MODELVIEW);
    if (type == kStereoSideBySide) {
      glPushMatrix();
      InternalDraw(first, e1, 0);
      glTranslated(w, 0, 0);
      InternalDraw(second, e2, 0);
      glPopMatrix();
    } else if (type == kStereoMirrorLeft) {
      glPushMatrix();
      // Maps x to w - x, so the left half is mirrored in place: its left edge 0 lands on w and w
      // lands on 0.
      glTranslated(w, 0, 0);
      glScaled(-1, 1, 1);
      InternalDraw(first, e1, 0);
      glPopMatrix();
      glPushMatrix();
      glTranslated(w, 0, 0);
      InternalDraw(second, e2, 0);
      glPopMatrix();
    } else {
      glPushMatrix();
      InternalDraw(first, e1, 0);
      // Maps x to 2w - x, which mirrors the second view and puts it in the right half: 0 lands on
      // 2w and w on w.
      glTranslated(2 * w, 0, 0);
      glScaled(-1, 1, 1);
      InternalDraw(second, e2, 0);
      glPopMatrix();
    }
  } else if (type == kStereoPanoramic) {
    gu::DrawParams quarter = params;
    quarter.size.x = params.size.x / 4;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    for (int eye = 0; eye < 4; ++eye) {
      // The shifts add up inside one push: for a width of 1600 the quarters start at 0, 400, 800
      // and 1200.
      if (eye > 0) glTranslated(quarter.size.x, 0, 0);
      gu::DrawParams copy = quarter;
      InternalDraw(copy, eye, 0);
    }
    glPopMatrix();
  } else {
    InternalDraw(params, 0, 0);
    // Only this layout sends the menu through scene_fb. The split ones fall through to the end and
    // draw it once, straight across the full width.
    DrawGUI(params, 0, 0, 0);
    return;
  }
  gu::OverlayNode::Draw(params);
}

// Draws the interface twice into scene_fb, first as the source of the glow pyramid, then sharp,
// and lays the result over the screen. It reuses the scene's framebuffer and glow levels, so the
// game picture must already be composited. Does nothing without a child node or while ui_pager is
// 0.
void Drawer3D::DrawGUI(gu::DrawParams params, int, int, int) {
  if (!GetFirstChild() || ui_pager.Get() == 0) return;
  if (!scene_fb) {
    // Nothing to composite through: the menu goes straight onto the screen, as in the split layouts.
    if (!menu_drawn_directly) VLOG("Drawer3D::DrawGUI test_fb does not exist, the menu is drawn directly");
    menu_drawn_directly = true;
    gu::OverlayNode::Draw(params);
    return;
  }
  {
    SavedView saved;
    try {
      BindAndClear(*scene_fb);
    } catch (const GLException&) {
      VLOG("Drawer3D::DrawGUI fail 1");
    }
    Ortho(viewport_width, viewport_height);
    InterfacePassState();
    draw_to_screen_fb.Set(0);
    gu::DrawParams first = params;
    gu::OverlayNode::Draw(first);
    // The pyramid's quads are placed by texture coordinates, so a matrix left by the interface
    // would shift what they sample.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    try {
      BuildGlowPyramid();
      // The pyramid now holds the first pass, so scene_fb can be cleared for the sharp one.
      // BuildGlowPyramid has bound other framebuffers and viewports, so target and projection are
      // set again as well.
      SetColorClamping(GL_TRUE, GL_FALSE);
      BindAndClear(*scene_fb);
      Ortho(viewport_width, viewport_height);
      // Both passes draw from the same state.
      InterfacePassState();
      draw_to_screen_fb.Set(1);
      gu::DrawParams second = params;
      gu::OverlayNode::Draw(second);
      SetColorClamping(GL_FALSE, GL_FALSE);
      // The levels are summed at full strength, but the last step onto the picture is scaled by
      // 0.01, so the menu gets a faint halo. When that step is left to the composite it waits in
      // glow_tail, which BindGlowTail hands to the shader below.
      ApplyGlow({0.01f, 0.01f, 0.01f}, {1, 1, 1});
    } catch (const GLException&) {
      VLOG("Drawer3D::DrawInternal fail 3");
    }
    BindCurrentFramebuffer();
  }

  BindClampedNearest(glow_levels.empty() ? *scene_fb : *glow_levels[0]);
  glEnable(GL_BLEND);
  // Adds the colours whole and uses alpha just to dim what lies behind, so the game stays visible
  // where the menu is transparent.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 1);
  ProgramObject* program = GetGuiDrawShader();
  if (program->IsOk()) {
    glUseProgram(program->id);
    glUniform1f(glGetUniformLocation(program->id, "power"), 0.5f);
    glUniform1i(glGetUniformLocation(program->id, "tonemap_method"), 0);
    glUniform1f(glGetUniformLocation(program->id, "desaturate"), 0);
    BindGlowTail(program->id, glow_tail, GL_CLAMP);
  }
  glBegin(GL_QUADS);
  // The caller's matrices are back, with y growing downwards, while a framebuffer texture starts
  // at its bottom row; v therefore runs from 1 to 0.
  DrawTexturedQuad({0, 0}, {params.size.x - 0.00001, params.size.y - 0.00001}, {0, 1}, {1, 0});
  glEnd();
  UnbindGlowTail();
  EndTexturedPass();
}

void Drawer3D::RenderScreenshot(const std::string& file, int width, int height) {
  const GLuint screen = GetCurrentFramebuffer();
  {
    SavedView saved;
    try {
      TextureFramebuffer target(width, height, false, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE);
      // Makes the target the current framebuffer, so that each BindCurrentFramebuffer during the
      // drawing returns to it and not to the window. The old one is put back after the try block,
      // also when an exception was caught.
      SetCurrentFramebuffer(target.fbo);
      target.BindFB();
      glViewport(0, 0, width, height);
      glClear(GL_COLOR_BUFFER_BIT);
      gu::DrawParams p;
      p.pos = {0, 0};
      p.size = {static_cast<double>(width), static_cast<double>(height)};
      // Limits far beyond the picture, so that nothing is clipped.
      p.clip_low = {-1e20, -1e20};
      p.clip_high = {1e20, 1e20};
      p.draw_flag = gu::DrawParams::kDraw;
      Ortho(width, height);
      Draw(p, false);
      target.SaveImage(file);
    } catch (const GLException&) {
      VLOG("exception in RenderImage");
    }
    SetCurrentFramebuffer(screen);
    BindCurrentFramebuffer();
  }
}

// Renders the scene without HUD or menu from an eye moved by eye_offset. An empty file name still
// renders scene and glow but saves nothing. viewport_width, viewport_height and scene_fb keep the
// image's size until the next PrepareDraw3D.
void Drawer3D::RenderImage(const std::string& file, int width, int height, const std::string&,
                           const std::string&, double eye_offset, double frustum_shift) {
  {
    SavedView saved;
    try {
      PrepareDraw3D(width, height, static_cast<float>(eye_offset), static_cast<float>(frustum_shift),
                    kLayoutIdentity);
      if (scene_fb) {
        try {
          BindAndClear(*scene_fb);
        } catch (const GLException&) {
          VLOG("Drawer3D::RenderImage fail 2");
          // Passed on to the outer handler, so no image is saved from a scene that could not be
          // cleared. A failure in the glow further down is merely logged and the image is still
          // written.
          throw;
        }
      }
      DrawScene();
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      if (scene_fb) {
        try {
          BuildGlowPyramid();
          ApplyGlow({1, 1, 1}, {1, 1, 1});
          scene_fb->BindFB();
        } catch (const GLException&) {
          VLOG("Drawer3D::DrawInternal fail 3");
        }
      }
      if (!file.empty()) {
        TextureFramebuffer target(width, height, false, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE);
        target.BindFB();
        glViewport(0, 0, width, height);
        if (scene_fb) {
          BindClampedNearest(glow_levels.empty() ? *scene_fb : *glow_levels[0]);
          glEnable(GL_BLEND);
          glBlendFunc(GL_SRC_ALPHA, GL_ONE);
          glColor4f(1, 1, 1, 1);
          ProgramObject* program = GetFragpowerShader();
          if (program->IsOk()) {
            glUseProgram(program->id);
            // The exponent is the inverse of the gamma setting: a gamma of 2 gives a power of 0.5.
            glUniform1f(glGetUniformLocation(program->id, "power"), 1 / visual_gamma_correction.Get());
            glUniform1f(glGetUniformLocation(program->id, "desaturate"), visual_desaturate.Get());
            BindGlowTail(program->id, glow_tail, GL_CLAMP);
          }
          glBegin(GL_QUADS);
          // Both matrices are still the identity set after DrawScene, so -1 to 1 covers the
          // target. Unlike the menu's quad this one is not flipped: rows keep their order between
          // the two framebuffers.
          DrawTexturedQuad({-1, -1}, {1, 1}, {0, 0}, {1, 1});
          glEnd();
          UnbindGlowTail();
          EndTexturedPass();
        }
        glUseProgram(0);
        target.SaveImage(file);
      }
    } catch (const GLException&) {
      VLOG("exception in RenderImage");
    }
    // Also after a failure, so the next pass does not draw into a framebuffer that is gone.
    BindCurrentFramebuffer();
  }
}

#include "audio/playlistbutton.h"

#include "glhelper/gl/glmath.h"
#include "glhelper/gl/glstate.h"

namespace gu {

PlaylistButton::PlaylistButton(UIManager& mgr) : BoxNode(mgr) {}

void PlaylistButton::Draw(DrawParams& params) {
  if (!TakeSize(params)) return;
  const bool to_screen = draw_to_screen_fb.Get() != 0;
  GLint bound = 0;
  if (to_screen) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    BindCurrentFramebuffer();
  }
  const int look = Look();
  if (button_state.Get() != look) button_state.Set(look);
  SetLookColor(look);
  if (texture_size.x > 0) {
    // The image keeps its own size, centred in the button.
    const math3::Vec2<double> low{(drawn_size.x - texture_size.x) / 2, (drawn_size.y - texture_size.y) / 2};
    const math3::Vec2<double> high{low.x + texture_size.x, low.y + texture_size.y};
    BeginLookImage(textures[look], blend_mode);
    DrawTexturedQuad(low, high, {0, 0}, {1, 1});
    EndLookImage();
  } else {
    DrawFlatRect({0, 0}, drawn_size);
  }
  if (to_screen) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(bound));
}

PlaylistLineStart::PlaylistLineStart(UIManager& mgr) : PlaylistButton(mgr) {}

void PlaylistLineStart::Draw(DrawParams& params) {
  const int shown = playing ? 1 : 0;
  if (state.Get() != shown) state.Set(shown);
  PlaylistButton::Draw(params);
}

}  // namespace gu

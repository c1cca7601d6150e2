/*
 * Draws a button's image unstretched in its box, and sets a queue row's first cell to state 1
 * while its track plays, 0 otherwise.
 */
#include "audio/playlistbutton.h"

#include "glhelper/gl/glmath.h"
#include "glhelper/gl/glstate.h"

namespace gu {

PlaylistButton::PlaylistButton(UIManager& mgr) : BoxNode(mgr) {}

void PlaylistButton::DrawLookImage(int look) {
  // The margins are equal: an image 20 wide in a box 32 wide spans 6 to 26.
  const math3::Vec2<double> low{(drawn_size.x - texture_size.x) / 2, (drawn_size.y - texture_size.y) / 2};
  const math3::Vec2<double> high{low.x + texture_size.x, low.y + texture_size.y};
  BeginLookImage(textures[look], blend_mode);
  DrawTexturedQuad(low, high, {0, 0}, {1, 1});
  EndLookImage();
}

PlaylistLineStart::PlaylistLineStart(UIManager& mgr) : PlaylistButton(mgr) {}

void PlaylistLineStart::Draw(DrawParams& params) {
  const int shown = playing ? 1 : 0;
  if (state.Get() != shown) state.Set(shown);
  BoxNode::Draw(params);
}

}  // namespace gu

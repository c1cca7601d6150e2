// The play queue's buttons: a box drawn with its image once, centred, and the row's play-status button.
#pragma once

#include <string>

#include "glhelper/config/dataref.h"
#include "glhelper/gu/gu_box.h"

namespace gu {

// A box button whose image is drawn at its own size in the middle instead of stretched.
class PlaylistButton : public BoxNode {
 public:
  explicit PlaylistButton(UIManager& manager);

 protected:
  void DrawLookImage(int look) override;
};

// The first cell of a queue row: shows as pressed while its file is the current track.
class PlaylistLineStart : public PlaylistButton {
 public:
  explicit PlaylistLineStart(UIManager& manager);

  // Sets the box state from `playing` before drawing.
  void Draw(DrawParams& params) override;

  bool playing = false;
  // The path as it was queued; virtual paths keep their virtual form.
  std::string file;
  // The value the row's title label shows.
  DataRef<std::string> text;
};

}  // namespace gu

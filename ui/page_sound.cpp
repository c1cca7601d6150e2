// Minimal stand-in: an empty Sound&Music page; the play queue and the Playlists grid are made outside
// the tree.
#include "audio/playlistnode.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_grid.h"
#include "shell/gutest.h"
#include "ui/pages.h"

void BuildSoundPage(GUTest& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginSection(mgr, "music_playlist");
  auto* queue = new gu::PlaylistNode(mgr);
  gu::EndSection(mgr);
  SetPlaylistNode(queue);
  queue->LoadFromSettings();
  gui.mPlaylistsGrid = StrongPtr<gu::UINode>(new gu::GridNode(mgr, 0));
  gu::BeginFlex(mgr, false, "", "");
  gu::EndFlex(mgr);
}

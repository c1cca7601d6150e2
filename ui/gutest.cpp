// Minimal stand-in: the interface constructor builds only what start-up, the display-mode guard and
// shut-down use (the game view as the root of the widget tree, the play queue, the level check, the
// confirmation of a new display mode, the play queue's buttons and a Playlists box outside the tree); the
// menu pages and dialogs come with the interface.
#include "shell/gutest.h"

#include <cstdio>
#include <cstdlib>

#include "audio/playlistnode.h"
#include "glhelper/config/settings.h"
#include "glhelper/gu/gu_grid.h"
#include "render/drawer3d.h"
#include "shell/videomode.h"
#include "world/levellists.h"

namespace {

constexpr float kRevertSeconds = 30.0f;

}  // namespace

GUTest::GUTest() : DrawEventReceiver(GetContextWrapper()), UpdateEventReceiver(GetContextWrapper()) {
  ContextWrapper* context = GetContextWrapper();
  if (context) {
    context->refresh_event.Connect(mOnRefresh);
    context->char_event.Connect(mOnChar);
    context->key_event.Connect(mOnKey);
  }
  ui_pager.change_event.Connect(mOnUIModeChanged);
  mSelectedPage.change_event.Connect(mOnSelectedPageChanged);
  if (context) context->activate_event.Connect(mOnActivate);
  mUIManager.Connect(context);
  mUIManager.ConnectEvent(mOnResume, "resume_game_button/on_click");
  mUIManager.ConnectEvent(mOnRestart, "restart_button/on_click");
  mUIManager.ConnectEvent(mOnKeep, "keep_button/on_click");
  mUIManager.ConnectEvent(mOnConfirmMode, "confirm_mode_button/on_click");
  mUIManager.ConnectEvent(mOnRevertMode, "revert_mode_button/on_click");
  mUIManager.ConnectEvent(mOnRefreshPlaylists, "refresh_playlists_button/on_click");
  mUIManager.ConnectEvent(mOnAddMusic, "add_music_button/on_click");
  mUIManager.ConnectEvent(mOnSavePlaylist, "save_playlist_button/on_click");
  mUIManager.style.InsertRef("revert_mode_button/text", mRevertModeText);
  mUIManager.style.InsertRef("perf/text", mPerfText);
  mUIManager.style.InsertValue("param_brightness", param_brightness.GetData());
  StrongPtr<gu::UINode> view(new Drawer3D(mUIManager));
  mUIManager.AddNode(view);
  auto* queue = new gu::PlaylistNode(mUIManager);
  SetPlaylistNode(queue);
  queue->LoadFromSettings();
  if (GetVideoModeConfig()->unconfirmed) {
    ui_pager.Set(3);
    revert_countdown = kRevertSeconds;
    static_cast<Drawer3D*>(view.get())->paused = true;
  }
  if (GlobLevels()->names.empty()) {
    std::printf("fatal error: no levels found\n");
    std::fflush(stdout);
    std::exit(1);
  }
  view->SetFocus();
  mPlaylistsBox = StrongPtr<gu::UINode>(new gu::GridNode(mUIManager, 0));
  RefreshPlaylists();
}

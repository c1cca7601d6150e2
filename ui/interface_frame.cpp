// Minimal stand-in: of the widget tree only the game view at its root is built, with the play queue
// and the Playlists grid outside the tree; the display-mode confirmation is a UI mode without its
// page, and the menu's and the confirmation pages' buttons are wired where their widgets will look.
// The menu frame, its pages and the dialogs replace it.
#include "audio/playlistnode.h"
#include "glhelper/config/settings.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_grid.h"
#include "render/drawer3d.h"
#include "shell/gutest.h"
#include "shell/videomode.h"
#include "ui/interface.h"

namespace {

constexpr float kRevertSeconds = 30.0f;

}  // namespace

void BuildInterfaceTree(GUTest& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginSection(mgr, "reactor");
  StrongPtr<Drawer3D> view(new Drawer3D(mgr));
  gu::EndSection(mgr);
  if (GetVideoModeConfig()->unconfirmed) {
    revert_countdown = kRevertSeconds;
    ui_pager.Set(3);
    view->paused = true;
  }
  mgr.BeginNode(StrongPtr<gu::UINode>(view.get()), "");

  ConnectWidgetEvent(mgr, gui.mOnResume, "resume_game_button/on_click");
  ConnectWidgetEvent(mgr, gui.mOnExit, "exit_game_button/on_click");
  ConnectWidgetEvent(mgr, gui.mOnRestart, "restart_button/on_click");
  ConnectWidgetEvent(mgr, gui.mOnKeep, "keep_button/on_click");
  ConnectWidgetEvent(mgr, gui.mOnConfirmMode, "confirm_mode_button/on_click");
  ConnectWidgetEvent(mgr, gui.mOnRevertMode, "revert_mode_button/on_click");

  gu::BeginSection(mgr, "music_playlist");
  auto* queue = new gu::PlaylistNode(mgr);
  gu::EndSection(mgr);
  SetPlaylistNode(queue);
  queue->LoadFromSettings();
  gui.mPlaylistsGrid = StrongPtr<gu::UINode>(new gu::GridNode(mgr, 0));
}

// Minimal stand-in: the interface constructor builds only what start-up, the display-mode guard and
// shut-down use (the game view as the root of the widget tree, the play queue, the level check, the
// confirmation of a new display mode); the menu pages and dialogs come with the interface.
#include "shell/gutest.h"

#include <cstdio>
#include <cstdlib>

#include "audio/playlistnode.h"
#include "glhelper/config/settings.h"
#include "render/drawer3d.h"
#include "shell/videomode.h"
#include "world/levellists.h"

namespace {

constexpr float kRevertSeconds = 30.0f;

}  // namespace

GUTest::GUTest() : DrawEventReceiver(GetContextWrapper()), UpdateEventReceiver(GetContextWrapper()) {
  ContextWrapper* context = GetContextWrapper();
  if (context) context->key_event.Connect(mOnKey);
  ui_manager.Connect(context);
  ui_manager.ConnectEvent(mOnResume, "resume_game_button/on_click");
  ui_manager.ConnectEvent(mOnRestart, "restart_button/on_click");
  ui_manager.ConnectEvent(mOnKeep, "keep_button/on_click");
  ui_manager.ConnectEvent(mOnConfirmMode, "confirm_mode_button/on_click");
  ui_manager.ConnectEvent(mOnRevertMode, "revert_mode_button/on_click");
  ui_manager.style.InsertRef("revert_mode_button/text", revert_text);
  ui_manager.style.InsertValue("param_brightness", param_brightness.GetData());
  StrongPtr<gu::UINode> view(new Drawer3D(ui_manager));
  ui_manager.AddNode(view);
  auto* queue = new gu::PlaylistNode(ui_manager);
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
}

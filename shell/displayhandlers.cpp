// The display and scores pages' handlers and the exit button.
#include <GL/glew.h>

#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "settings/settings.h"
#include "shell/gutest.h"
#include "utils/log.h"
#include "world/leaderboards.h"
#include "world/world.h"
#include "world/worldholder.h"

// Reads the setting itself rather than the argument, and applies it at once, without a restart.
void GUTest::OnVSyncChanged(gu::DataRef<int>&) {
  glfw27::SetSwapInterval(display_no_vsync.Get() == 0 ? 1 : 0);
  VLOG("OnVSyncChanged");
}

// The refresh runs in any case; the upload needs a player, since the score keeper belongs to it
// and a world may have none.
void GUTest::OnRefreshLeaderboards(gu::GUIEvent&) {
  Leaderboards::RefreshAll();
  if (World* world = GetWorld(); world->player) Leaderboards::UploadScores(world->player->score_keeper);
}

void GUTest::OnLeaderboardsViewModeChanged(gu::DataRef<int>& value) {
  VLOG("");
  Leaderboards::SetViewMode(value.Get());
}

void GUTest::OnExit(gu::GUIEvent&) {
  VLOG("Onexit");
  RequestQuit();
}

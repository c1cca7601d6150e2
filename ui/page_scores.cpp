// The Scores page: the scoring time window, the score on the HUD, and either the online leaderboards or,
// without them, the local score table of the five windows.
#include <GL/glew.h>

#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "ui/interfacehooks.h"
#include "ui/page_widgets.h"
#include "ui/pages.h"
#include "world/leaderboards.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// The table itself is built later, into the scroll box's inner node, by the per-frame update.
void BuildLeaderboards(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  AddTranslatedLabel(mgr, "Leaderboards:", "header");
  gu::FlexBreak(mgr);
  gu::BeginScrollBox(mgr, "leaderboards_scroll_box");
  gui.mLeaderboardsHost = mgr.stack.back();
  gu::EndScrollBox(mgr);
  gu::FlexBreak(mgr);
  AddTranslatedButton(mgr, "Refresh", "refresh_leaderboards_button");
  gu::BeginRadioGroup(mgr, "leaderboards_view_mode");
  for (const char* mode : {"Top 10", "My place", "Friends"}) AddTranslatedButton(mgr, mode);
  gu::EndRadioGroup(mgr);
}

}  // namespace

void BuildScoresPage(InterfaceHooks& gui) {
  gu::UIManager& mgr = gui.mUIManager;
  gu::BeginFlex(mgr, false, "", "");
  AddTranslatedLabel(mgr, "Scoring time:", "header");
  gu::FlexBreak(mgr);
  gu::BeginRadioGroup(mgr, "scoring_time_interval_id");
  for (const char* window : {"Flash(1m)", "Blitz(5m)", "Run(20m)", "Hour", "Life"})
    AddTranslatedButton(mgr, window);
  gu::EndRadioGroup(mgr);
  gu::BeginSection(mgr, "togglebutton");
  AddTranslatedButton(mgr, "Display score", "scoring_on_HUD");
  gu::EndSection(mgr);
  gu::FlexBreak(mgr);
  if (StatsAvailable())
    BuildLeaderboards(gui);
  else
    GetWorld()->player->score_keeper.BuildScoresPage(mgr);
  gu::EndFlex(mgr);
}

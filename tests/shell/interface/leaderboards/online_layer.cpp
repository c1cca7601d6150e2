/*
 * Stands in for the platform's statistics and leaderboards without contacting a service. Uploads,
 * refreshes, view modes and table builds go into the one record behind Online(), and the same
 * record steers the answers: needs_rebuild requests a table, columns and rows choose its shape. It
 * lives as long as the program, so a test has to assign {} to it before building an interface, or
 * it sees counts from the test before.
 */
#include "tests/shell/interface/leaderboards/online_layer.h"

#include <string>

#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "utils/log.h"
#include "world/leaderboards.h"

namespace uitest {

OnlineCalls& Online() {
  static OnlineCalls calls;
  return calls;
}

}  // namespace uitest

bool StatsAvailable() {
  return true;
}

void SetAchievement(const std::string& name) {
  VLOG(name);
}

namespace StorePlatform {

void StartUp() {}
void RunCallbacks() {}
void ShutDown() {}

}  // namespace StorePlatform

namespace Leaderboards {

void Connect() {}
void UploadScores(ScoreKeeper&) {
  ++uitest::Online().uploads;
}
void RefreshAll() {
  ++uitest::Online().refresh_all;
}
void SetViewMode(int mode) {
  uitest::Online().view_modes.push_back(mode);
}
bool NeedsRebuild() {
  return uitest::Online().needs_rebuild;
}
// One label stands for the table, or a header row of the columns asked for and the rows below it.
void BuildView(gu::UIManager& mgr, const std::string& path) {
  uitest::OnlineCalls& online = uitest::Online();
  online.builds.push_back(path);
  // Clearing the flag makes a request good for one build; a test sets it again for the next.
  online.needs_rebuild = false;
  if (online.columns == 0) {
    gu::AddTextLabel(mgr, "table", "", path);
    return;
  }
  gu::BeginSection(mgr, path);
  gu::BeginGrid(mgr, 0, "", "");
  for (int c = 1; c <= online.columns; ++c)
    gu::AddTextLabelButton(mgr, "board " + std::to_string(c), "", "leaderboard_header_button");
  // With rows at 0 this adds nothing and the grid is the header row alone.
  for (int r = 1; r <= online.rows; ++r) {
    gu::GridNextRow(mgr);
    for (int c = 1; c <= online.columns; ++c)
      gu::AddTextLabelButton(mgr, "#" + std::to_string(r), "", "leaderboard_entry_button");
  }
  gu::EndGrid(mgr);
  gu::EndSection(mgr);
}

}  // namespace Leaderboards

#include "tests/shell/interface/leaderboards/online_layer.h"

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
// One label stands for the table.
void BuildView(gu::UIManager& mgr, const std::string& path) {
  uitest::Online().builds.push_back(path);
  uitest::Online().needs_rebuild = false;
  gu::AddTextLabel(mgr, "table", "", path);
}

}  // namespace Leaderboards

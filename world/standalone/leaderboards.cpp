// The standalone program's leaderboard layer: no online service, so nothing is available, nothing is
// started or pumped, and an achievement only reaches the log.
#include "world/leaderboards.h"

#include "utils/log.h"

bool StatsAvailable() {
  return false;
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
void UploadScores(ScoreKeeper&) {}
void RefreshAll() {}
void SetViewMode(int) {}
bool NeedsRebuild() {
  return false;
}
void BuildView(gu::UIManager&, const std::string&) {}

}  // namespace Leaderboards

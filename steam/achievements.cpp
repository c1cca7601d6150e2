// Achievements and whether online statistics are there, through the user-stats service.
#include "steam/standin/steam_api.h"
#include "utils/log.h"
#include "world/leaderboards.h"

bool StatsAvailable() {
  return SteamUserStats() != nullptr;
}

// Every report is sent and stored again, also for an achievement that is set already.
void SetAchievement(const std::string& name) {
  VLOG(name);
  if (ISteamUserStats* stats = SteamUserStats()) {
    stats->SetAchievement(name.c_str());
    stats->StoreStats();
  }
}

// The local service's user-stats and friends interfaces.
#pragma once

#include "steam/standin/steam_api.h"

namespace standin {

// Holds no data of its own: every method works on TheService, so one object serves the whole
// program, also across a stop and a new start.
class UserStats : public ISteamUserStats {
 public:
  bool RequestCurrentStats() override;
  bool SetAchievement(const char* name) override;
  bool StoreStats() override;
  // Returns the handle to bind a call result to, or 0 when the service is not running.
  SteamAPICall_t FindOrCreateLeaderboard(const char* name, ELeaderboardSortMethod sort,
                                         ELeaderboardDisplayType display) override;
  // The details pointer is ignored; only the count is recorded.
  SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, ELeaderboardUploadScoreMethod method,
                                        int32_t score, const int32_t* details, int details_count) override;
  SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, ELeaderboardDataRequest request,
                                            int range_start, int range_end) override;
  bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index, LeaderboardEntry_t* entry,
                                     int32_t* details, int details_max) override;
};

// Stateless in the same way.
class Friends : public ISteamFriends {
 public:
  const char* GetFriendPersonaName(SteamUserId user) override;
};

}  // namespace standin

// The 55 online leaderboards: one per score statistic (0..10) and time window (0..4), index
// period * 11 + statistic. The module operations of world/leaderboards.h work on them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "steam/standin/steam_api.h"

namespace Leaderboards {

constexpr int kStatCount = 11;
constexpr int kPeriodCount = 5;
constexpr int kLeaderboardCount = kStatCount * kPeriodCount;

// "1m", "5m", "20m", "hour", "life".
const char* PeriodName(int period);

struct LeaderboardEntry {
  std::string nickname;
  int32_t rank = 0;
  int32_t score = 0;
  LeaderboardEntry_t raw;
};

class Leaderboard {
 public:
  enum Status : int32_t { kConnecting = 0, kDownloading = 1, kConnectionError = 2, kSuccess = 3 };

  explicit Leaderboard(int index);
  Leaderboard(const Leaderboard&) = delete;
  Leaderboard& operator=(const Leaderboard&) = delete;
  ~Leaderboard();

  void FindLeaderboard();
  void UploadScore();
  void RequestEntries();
  std::string LeaderboardName() const;
  std::string StatusName() const;
  // Drops every pending call (before the service shuts down).
  void CancelCalls();
  // A find or an upload waits for its answer.
  bool UploadPending() const { return find_.IsActive() || upload_.IsActive(); }

  void OnFindLeaderboard(LeaderboardFindResult_t* result, bool io_failure);
  void OnUploadScore(LeaderboardScoreUploaded_t* result, bool io_failure);
  void OnDownloadedEntries(LeaderboardScoresDownloaded_t* result, bool io_failure);

  int32_t statistic;
  int32_t period;
  SteamLeaderboard_t handle = 0;
  int32_t best = 0;
  bool finding = false;
  int32_t range_start = 0;
  int32_t range_count = 10;
  int32_t status = kConnecting;
  std::vector<LeaderboardEntry> entries;

 private:
  CCallResult<Leaderboard, LeaderboardScoresDownloaded_t> download_;
  CCallResult<Leaderboard, LeaderboardScoreUploaded_t> upload_;
  CCallResult<Leaderboard, LeaderboardFindResult_t> find_;
};

// The module's state, program-wide. The 55 leaderboards are built at the first call of At, in index
// order.
Leaderboard& At(int index);
int& RequestKind();
int& RebuildCounter();
int& ShownPeriod();
bool& Connected();

// Connect, once per run.
void EnsureConnected();
// Whether an upload still waits for its find or its answer.
bool UploadsPending();
// Cancels the pending calls of all 55 leaderboards.
void CancelAllCalls();
// Back to the start-of-run state (tests).
void ResetForTest();

}  // namespace Leaderboards

// The 55 online leaderboards over the platform's user-stats service.
#include "steam/leaderboards.h"

#include <utility>

#include "settings/settings.h"
#include "utils/log.h"
#include "world/leaderboards.h"
#include "world/scorekeeper.h"

namespace Leaderboards {
namespace {

template <size_t... I>
std::array<Leaderboard, sizeof...(I)> MakeBoards(std::index_sequence<I...>) {
  return {Leaderboard(static_cast<int>(I))...};
}

}  // namespace

// A period outside 0..4 gives an empty string, never null, so the result can be joined to a
// std::string.
const char* PeriodName(int period) {
  static const char* const kNames[kPeriodCount] = {"1m", "5m", "20m", "hour", "life"};
  return period >= 0 && period < kPeriodCount ? kNames[period] : "";
}

// Built on first use rather than before main: the log may not be ready during static initialisation.
Leaderboard& At(int index) {
  static std::array<Leaderboard, kLeaderboardCount> boards =
      MakeBoards(std::make_index_sequence<kLeaderboardCount>());
  // The index is not checked: callers keep it within 0..54. A negative one would turn into a huge
  // size_t.
  return boards[static_cast<size_t>(index)];
}

// SetViewMode writes it and RequestEntries reads it, so a change affects the next download, not
// one already under way.
int& RequestKind() {
  static int kind = kRequestGlobal;
  return kind;
}

// Starts at 1 so that the first NeedsRebuild asks for a table. Each download answer raises it and
// BuildView sets it back to 0.
int& RebuildCounter() {
  static int counter = 1;
  return counter;
}

int& ShownPeriod() {
  static int period = 0;
  return period;
}

// Set by EnsureConnected whether or not the service was there; ResetForTest clears it.
bool& Connected() {
  static bool connected = false;
  return connected;
}

// Statistic and period come from the index here already, so the table's headers are right before
// the first Connect.
Leaderboard::Leaderboard(int index) : statistic(index % kStatCount), period(index / kStatCount) {
  VLOG("");
}

Leaderboard::~Leaderboard() {
  // The pending calls hold a pointer to this object, so they must be gone before it is.
  CancelCalls();
}

void Leaderboard::CancelCalls() {
  find_.Cancel();
  upload_.Cancel();
  download_.Cancel();
}

// The service finds the board by this name, so changing a part of it leads to a different board.
// Index 13, for example, is statistic 2 (13 % 11) and period 1 (13 / 11), which gives
// ScoreStatName(2) + "/5m".
std::string Leaderboard::LeaderboardName() const {
  return ScoreStatName(statistic) + "/" + PeriodName(period);
}

std::string Leaderboard::StatusName() const {
  switch (status) {
    case kConnecting:
      return "Connecting";
    case kDownloading:
      return "Downloading";
    case kConnectionError:
      return "Connection error";
    case kSuccess:
      return "Success";
    default:
      return "";
  }
}

void Leaderboard::FindLeaderboard() {
  ISteamUserStats* stats = SteamUserStats();
  // Repeated calls are cheap: nothing is sent without a service, while a find is on its way or
  // once the handle is known. UploadScores relies on this.
  if (!stats || finding || handle != 0) return;
  VLOG("retrieving now");
  finding = true;
  const SteamAPICall_t call =
      stats->FindOrCreateLeaderboard(LeaderboardName().c_str(), kSortDescending, kDisplayNumeric);
  VLOG(call);
  find_.Set(call, this, &Leaderboard::OnFindLeaderboard);
}

void Leaderboard::OnFindLeaderboard(LeaderboardFindResult_t* result, bool io_failure) {
  VLOG("OnFindLeaderboard " << LeaderboardName());
  // A failed answer can come without a record, so the null test has to stand before the first use
  // of result.
  if (!result || !result->found || io_failure) {
    VLOG("failed");
    return;
  }
  finding = false;
  handle = result->leaderboard;
  // Sends the best score gathered while there was no handle. It goes before the request for
  // entries because the local service stores a score during the upload call, so the list that
  // follows can already hold it.
  UploadScore();
  RequestEntries();
}

void Leaderboard::UploadScore() {
  ISteamUserStats* stats = SteamUserStats();
  if (!stats) return;
  upload_.Set(stats->UploadLeaderboardScore(handle, kUploadKeepBest, best, nullptr, 0), this,
              &Leaderboard::OnUploadScore);
}

void Leaderboard::OnUploadScore(LeaderboardScoreUploaded_t* result, bool) {
  VLOG("OnUploadScore " << LeaderboardName());
  if (!result) return;
  VLOG((result->success ? "upload success" : "upload failure"));
}

void Leaderboard::RequestEntries() {
  // The old rows go at once, so the table shows the status text instead of entries from an earlier
  // request.
  entries.clear();
  // Before the find has answered there is nothing to ask for, and the status stays as it was.
  // OnFindLeaderboard calls this method again once it has the handle.
  if (handle == 0) return;
  // The interface can only be gone here when the service stopped after the find.
  if (ISteamUserStats* stats = SteamUserStats())
    download_.Set(
        stats->DownloadLeaderboardEntries(handle, static_cast<ELeaderboardDataRequest>(RequestKind()),
                                          range_start, range_start + range_count),
        this, &Leaderboard::OnDownloadedEntries);
  status = kDownloading;
}

void Leaderboard::OnDownloadedEntries(LeaderboardScoresDownloaded_t* result, bool io_failure) {
  VLOG("OnDownloadedEntries " << LeaderboardName());
  // Counted before the failure test, because a failed download changes the status text in the
  // table too.
  ++RebuildCounter();
  if (!result || result->entries == 0 || io_failure) {
    VLOG("failed");
    status = kConnectionError;
    return;
  }
  status = kSuccess;
  // The smaller of the two counts wins: with range_count 10, an answer of 4 entries gives 4 rows
  // and one of 11 gives 10. A negative count becomes 0 in the next line, as a cast to size_t would
  // make it huge.
  const int32_t n = range_count < result->entry_count ? range_count : result->entry_count;
  entries.resize(static_cast<size_t>(n > 0 ? n : 0));
  ISteamUserStats* stats = SteamUserStats();
  ISteamFriends* friends = SteamFriends();
  for (size_t i = 0; i < entries.size(); ++i) {
    LeaderboardEntry& e = entries[i];
    // The entries have to be copied out inside this handler: the local service erases the
    // downloaded set as soon as the handler returns.
    if (stats) stats->GetDownloadedLeaderboardEntry(result->entries, static_cast<int>(i), &e.raw, nullptr, 0);
    e.rank = e.raw.global_rank;
    e.score = e.raw.score;
    if (friends) {
      const char* name = friends->GetFriendPersonaName(e.raw.user_id);
      // Assigning a null pointer to a std::string is undefined, so a missing name becomes an empty
      // one, which EntryText leaves out.
      e.nickname = name ? name : "";
    }
    VLOG("nickname=" << e.nickname << " score=" << e.score << " rank=" << e.rank);
  }
}

void Connect() {
  // Remembers the period so that NeedsRebuild notices when the setting moves away from it.
  ShownPeriod() = scoring_time_interval_id.Get();
  if (ISteamUserStats* stats = SteamUserStats()) {
    VLOG("Requesting current steam stats");
    stats->RequestCurrentStats();
  } else {
    VLOG("!SteamUserStats()");
  }
  for (int p = 0; p < kPeriodCount; ++p) {
    for (int s = 0; s < kStatCount; ++s) {
      Leaderboard& lb = At(p * kStatCount + s);
      // Statistic and period must be set before the find, which builds the board's name from them.
      lb.statistic = s;
      lb.period = p;
      lb.FindLeaderboard();
    }
  }
}

void EnsureConnected() {
  if (Connected()) return;
  Connect();
  Connected() = true;
}

void UploadScores(ScoreKeeper& scores) {
  EnsureConnected();
  for (int p = 0; p < kPeriodCount; ++p) {
    for (int s = 0; s < kStatCount; ++s) {
      const int32_t v = scores.windows[static_cast<size_t>(p)].best[static_cast<size_t>(s)];
      Leaderboard& lb = At(p * kStatCount + s);
      // Without a handle nothing can be sent yet, so only the best value is kept and the find is
      // tried again if none is under way. Scores of 500 and then 300 leave 500, which
      // OnFindLeaderboard uploads.
      if (lb.handle == 0) {
        if (v > lb.best) lb.best = v;
        lb.FindLeaderboard();
      } else if (v > lb.best) {
        // Only an improvement is sent: with a best of 500, another 500 causes no call.
        lb.best = v;
        lb.UploadScore();
      }
    }
  }
}

void RefreshAll() {
  EnsureConnected();
  for (int i = 0; i < kLeaderboardCount; ++i) At(i).RequestEntries();
  // Forces one rebuild now, so that the emptied columns show their status before the answers
  // arrive.
  RebuildCounter() = 1;
}

void SetViewMode(int mode) {
  // The cast turns a negative mode into a large number, so one comparison rejects everything
  // outside 0..2.
  if (static_cast<unsigned>(mode) > 2) return;
  VLOG("mode=" << mode);
  RequestKind() = mode;
  RefreshAll();
}

bool NeedsRebuild() {
  return RebuildCounter() > 0 || scoring_time_interval_id.Get() != ShownPeriod();
}

bool UploadsPending() {
  for (int i = 0; i < kLeaderboardCount; ++i)
    if (At(i).UploadPending()) return true;
  return false;
}

void CancelAllCalls() {
  for (int i = 0; i < kLeaderboardCount; ++i) At(i).CancelCalls();
}

void ResetForTest() {
  for (int i = 0; i < kLeaderboardCount; ++i) {
    Leaderboard& lb = At(i);
    // Cancelled first, so that a late answer cannot write into the state reset below.
    lb.CancelCalls();
    lb.statistic = i % kStatCount;
    lb.period = i / kStatCount;
    lb.handle = 0;
    lb.best = 0;
    lb.finding = false;
    lb.range_start = 0;
    lb.range_count = 10;
    lb.status = Leaderboard::kConnecting;
    lb.entries.clear();
  }
  RequestKind() = kRequestGlobal;
  RebuildCounter() = 1;
  ShownPeriod() = 0;
  Connected() = false;
}

}  // namespace Leaderboards

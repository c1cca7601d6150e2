/*
 * Serves the user-stats and friends calls from the local service's store. Each method records its
 * call first and then returns false, 0 or null when the service is not running. Find, upload and
 * download do their work on the store at once, but their result travels as a queued answer: the
 * caller gets a call handle, binds a handler to it and receives the record at a later pump.
 * Downloaded entries are kept under a handle of their own, to be read one by one while that
 * handler runs.
 */
#include "steam/standin/interfaces.h"

#include <string>

#include "steam/standin/service.h"

namespace standin {

using std::to_string;

// Queues no answer; the return value only tells whether the service is running.
bool UserStats::RequestCurrentStats() {
  Service& s = TheService();
  s.Record("RequestCurrentStats", {});
  return s.Running("RequestCurrentStats");
}

// A new achievement reaches the file when the program stores its stats.
bool UserStats::SetAchievement(const char* name) {
  Service& s = TheService();
  s.Record("SetAchievement", {name ? name : ""});
  if (!s.Running("SetAchievement") || !name) return false;
  if (s.store.SetAchievement(name)) s.store_unsaved = true;
  // True also when the store reported no change, so the result does not tell whether the
  // achievement is new.
  return true;
}

bool UserStats::StoreStats() {
  Service& s = TheService();
  s.Record("StoreStats", {});
  if (!s.Running("StoreStats")) return false;
  // Writes the file only if something changed since the last save.
  s.SaveChanges();
  return true;
}

SteamAPICall_t UserStats::FindOrCreateLeaderboard(const char* name, ELeaderboardSortMethod sort,
                                                  ELeaderboardDisplayType display) {
  Service& s = TheService();
  s.Record("FindOrCreateLeaderboard", {name ? name : "", to_string(sort), to_string(display)});
  if (!s.Running("FindOrCreateLeaderboard")) return 0;
  LeaderboardFindResult_t r;
  // Under the fail_answers fault, or without a name, the store is not asked and no board is
  // created. The found flag below follows from the handle alone.
  if (!s.faults.fail_answers && name) r.leaderboard = s.store.FindOrCreate(name, sort, display);
  r.found = r.leaderboard != 0;
  return s.Answer(r);
}

SteamAPICall_t UserStats::UploadLeaderboardScore(SteamLeaderboard_t leaderboard,
                                                 ELeaderboardUploadScoreMethod method, int32_t score,
                                                 const int32_t*, int details_count) {
  Service& s = TheService();
  s.Record("UploadLeaderboardScore",
           {to_string(leaderboard), to_string(method), to_string(score), to_string(details_count)});
  if (!s.Running("UploadLeaderboardScore")) return 0;
  LeaderboardScoreUploaded_t r;
  r.leaderboard = leaderboard;
  r.score = score;
  Store::Upload u;
  // The fault is tested before the store is touched, so an upload that is to fail leaves the
  // stored score as it was. A method other than the two named here stores nothing either and still
  // gets an answer, without the success mark.
  if (!s.faults.fail_answers && (method == kUploadKeepBest || method == kUploadForceUpdate) &&
      s.store.SetScore(leaderboard, kLocalUser, score, method == kUploadKeepBest, u)) {
    r.success = 1;
    r.score_changed = u.changed;
    // Joined with the old value, because an upload that changes nothing must not hide an earlier
    // change still waiting to be written.
    s.store_unsaved = s.store_unsaved || u.changed;
    r.global_rank_new = u.rank_new;
    r.global_rank_previous = u.rank_previous;
  }
  return s.Answer(r);
}

SteamAPICall_t UserStats::DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard,
                                                     ELeaderboardDataRequest request, int range_start,
                                                     int range_end) {
  Service& s = TheService();
  s.Record("DownloadLeaderboardEntries",
           {to_string(leaderboard), to_string(request), to_string(range_start), to_string(range_end)});
  if (!s.Running("DownloadLeaderboardEntries")) return 0;
  LeaderboardScoresDownloaded_t r;
  r.leaderboard = leaderboard;
  if (!s.faults.fail_answers) {
    std::vector<LeaderboardEntry_t> entries =
        s.store.Entries(leaderboard, request, range_start, range_end, kLocalUser);
    // The size is taken before the vector is moved away in the next line.
    r.entry_count = static_cast<int32_t>(entries.size());
    r.entries = s.KeepEntries(std::move(entries));
  }
  return s.Answer(r);
}

bool UserStats::GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index,
                                              LeaderboardEntry_t* entry, int32_t*, int details_max) {
  Service& s = TheService();
  s.Record("GetDownloadedLeaderboardEntry", {to_string(entries), to_string(index), to_string(details_max)});
  if (!s.Running("GetDownloadedLeaderboardEntry")) return false;
  // Null for an unknown handle, and also for a set already erased after its download handler ran.
  const std::vector<LeaderboardEntry_t>* set = s.Entries(entries);
  // Valid indexes run from 0 to size - 1; on false the caller's entry is left untouched.
  if (!set || !entry || index < 0 || static_cast<size_t>(index) >= set->size()) return false;
  *entry = (*set)[static_cast<size_t>(index)];
  return true;
}

const char* Friends::GetFriendPersonaName(SteamUserId user) {
  Service& s = TheService();
  s.Record("GetFriendPersonaName", {std::to_string(user)});
  // Callers must be ready for null here, as OnDownloadedEntries is.
  if (!s.Running("GetFriendPersonaName")) return nullptr;
  return s.store.PersonaName(user);
}

}  // namespace standin

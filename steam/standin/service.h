// The local service behind the platform calls: whether it runs, its faults, the call-result
// registry, the answers waiting for the pump, downloaded entry sets and the record of calls.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "steam/standin/control.h"
#include "steam/standin/steam_api.h"
#include "steam/standin/store.h"

namespace standin {

class Service {
 public:
  // A record, or none for an answer that failed.
  using Reply = std::variant<std::monostate, LeaderboardFindResult_t, LeaderboardScoresDownloaded_t,
                             LeaderboardScoreUploaded_t>;

  // Reads "VELTRANE_STANDIN" into the faults (when set), then loads the store; false when the start
  // is to fail.
  bool Start();
  // Drops what is pending and writes the store.
  void Stop();
  // Writes the store when an upload changed it since the last pump (a burst of uploads is written
  // once), then delivers the answers that are due to their registered bindings.
  void Pump();

  // Queues the answer to a new call (a failed one under the fail_answers fault) and returns its handle.
  template <class R>
  SteamAPICall_t Answer(const R& record) {
    return Queue(faults.fail_answers ? Reply() : Reply(record), R::kCallbackId);
  }
  SteamLeaderboardEntries_t KeepEntries(std::vector<LeaderboardEntry_t> entries);
  const std::vector<LeaderboardEntry_t>* Entries(SteamLeaderboardEntries_t handle) const;

  // Logs a call that came while the service is not running; true when it is running.
  bool Running(const char* function) const;
  void SaveChanges();
  void Record(const char* function, std::vector<std::string> arguments);

  bool running = false;
  // Set by a new achievement or an upload that changed a score; the next store of the stats or pump
  // writes the store (SaveChanges), so a report that changes nothing writes no file.
  bool store_unsaved = false;
  Faults faults;
  Store store;
  std::map<SteamAPICall_t, CCallbackBase*> bindings;
  std::vector<RecordedCall> calls;

 private:
  struct Pending {
    SteamAPICall_t call;
    int callback_id;
    Reply record;
    int wait;
  };

  SteamAPICall_t Queue(Reply record, int callback_id);

  std::deque<Pending> pending_;
  std::map<SteamLeaderboardEntries_t, std::vector<LeaderboardEntry_t>> downloads_;
  SteamAPICall_t next_call_ = 1;
  SteamLeaderboardEntries_t next_entries_ = 1;
};

// The one service of the process. The platform shuts it down after the program-wide objects are gone,
// so it is destroyed at exit instead, after the leaderboards' call results, which are made after it.
Service& TheService();

// Parses the "VELTRANE_STANDIN" syntax (see control.h); unknown words are logged and skipped.
Faults ParseFaults(const std::string& text);

}  // namespace standin

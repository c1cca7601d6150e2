// The store platform's client interface as the leaderboards and achievements use it: start-up, the
// callback pump and shut-down, the user-stats and friends interfaces (either may be absent), the three
// call-result records and the call-result binding. This is our own small layer: a local service
// (steam/standin/) answers every call from a file under the user folder.
#pragma once

#include <cstdint>

using SteamAPICall_t = uint64_t;
using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;
using SteamUserId = uint64_t;
using UGCHandle_t = uint64_t;

enum ELeaderboardSortMethod : int { kSortNone = 0, kSortAscending = 1, kSortDescending = 2 };
enum ELeaderboardDisplayType : int { kDisplayNone = 0, kDisplayNumeric = 1 };
enum ELeaderboardUploadScoreMethod : int { kUploadNone = 0, kUploadKeepBest = 1, kUploadForceUpdate = 2 };
enum ELeaderboardDataRequest : int { kRequestGlobal = 0, kRequestGlobalAroundUser = 1, kRequestFriends = 2 };

// One downloaded entry as the service delivers it.
struct LeaderboardEntry_t {
  SteamUserId user_id = 0;
  int32_t global_rank = 0;
  int32_t score = 0;
  int32_t details_count = 0;
  UGCHandle_t ugc = 0;
};

// Answer to FindOrCreateLeaderboard.
struct LeaderboardFindResult_t {
  static constexpr int kCallbackId = 1104;
  SteamLeaderboard_t leaderboard = 0;
  uint8_t found = 0;
};

// Answer to DownloadLeaderboardEntries.
struct LeaderboardScoresDownloaded_t {
  static constexpr int kCallbackId = 1105;
  SteamLeaderboard_t leaderboard = 0;
  SteamLeaderboardEntries_t entries = 0;
  int32_t entry_count = 0;
};

// Answer to UploadLeaderboardScore.
struct LeaderboardScoreUploaded_t {
  static constexpr int kCallbackId = 1106;
  uint8_t success = 0;
  SteamLeaderboard_t leaderboard = 0;
  int32_t score = 0;
  uint8_t score_changed = 0;
  int32_t global_rank_new = 0;
  int32_t global_rank_previous = 0;
};

class ISteamUserStats {
 public:
  virtual ~ISteamUserStats() = default;
  virtual bool RequestCurrentStats() = 0;
  virtual bool SetAchievement(const char* name) = 0;
  virtual bool StoreStats() = 0;
  virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, ELeaderboardSortMethod sort,
                                                 ELeaderboardDisplayType display) = 0;
  virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard,
                                                ELeaderboardUploadScoreMethod method, int32_t score,
                                                const int32_t* details, int details_count) = 0;
  // Entries at 0-based places from range_start up to range_end (not included): counted from the top
  // for a global request, from the user's own place for one around the user; a friends request gives
  // the user and the friends whatever the range.
  virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard,
                                                    ELeaderboardDataRequest request, int range_start,
                                                    int range_end) = 0;
  virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index,
                                             LeaderboardEntry_t* entry, int32_t* details,
                                             int details_max) = 0;
};

class ISteamFriends {
 public:
  virtual ~ISteamFriends() = default;
  // Null when the name is not known.
  virtual const char* GetFriendPersonaName(SteamUserId user) = 0;
};

bool SteamAPI_Init();
void SteamAPI_RunCallbacks();
void SteamAPI_Shutdown();
// Null when the service is not running or does not offer the interface.
ISteamUserStats* SteamUserStats();
ISteamFriends* SteamFriends();

// What a call-result binding offers to the pump: the answer of a registered call.
class CCallbackBase {
 public:
  virtual ~CCallbackBase() = default;
  virtual int CallbackId() const = 0;
  // result is null when the service has no record to give.
  virtual void Run(void* result, bool io_failure, SteamAPICall_t call) = 0;
};

void SteamAPI_RegisterCallResult(CCallbackBase* binding, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(CCallbackBase* binding, SteamAPICall_t call);

// Binds one pending call to a member handler of T; a new Set drops the answer to the older call.
template <class T, class P>
class CCallResult : public CCallbackBase {
 public:
  using Handler = void (T::*)(P* result, bool io_failure);

  CCallResult() = default;
  CCallResult(const CCallResult&) = delete;
  CCallResult& operator=(const CCallResult&) = delete;
  ~CCallResult() override { Cancel(); }

  void Set(SteamAPICall_t call, T* owner, Handler handler) {
    Cancel();
    call_ = call;
    owner_ = owner;
    handler_ = handler;
    if (call_ != 0) SteamAPI_RegisterCallResult(this, call_);
  }
  bool IsActive() const { return call_ != 0; }
  void Cancel() {
    if (call_ == 0) return;
    SteamAPI_UnregisterCallResult(this, call_);
    call_ = 0;
  }

  int CallbackId() const override { return P::kCallbackId; }
  void Run(void* result, bool io_failure, SteamAPICall_t call) override {
    if (call == 0 || call != call_) return;
    call_ = 0;
    (owner_->*handler_)(static_cast<P*>(result), io_failure);
  }

 private:
  SteamAPICall_t call_ = 0;
  T* owner_ = nullptr;
  Handler handler_ = nullptr;
};

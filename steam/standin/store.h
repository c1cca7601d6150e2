// The local service's data: leaderboards with their scores, the users it knows and the local user's
// achievements, kept in one style-format file under the user folder.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "steam/standin/steam_api.h"

namespace standin {

// The user this program runs as; other users only come from the file.
constexpr SteamUserId kLocalUser = 1;
// The local user's persona name when the file gives none.
constexpr const char* kLocalPersona = "Player";

class Store {
 public:
  struct User {
    std::string name;
    bool is_friend = false;
  };
  struct Board {
    std::string name;
    int sort = kSortDescending;
    int display = kDisplayNumeric;
    std::map<SteamUserId, int32_t> scores;
  };
  struct Upload {
    bool changed = false;
    int32_t rank_new = 0;
    int32_t rank_previous = 0;
  };

  // Reads the file at a real path; a missing file gives an empty store. A file that cannot be read
  // or parsed is logged and renamed aside, and the store starts empty.
  void Load(const std::string& path);
  // Writes the store to its file through a temporary file; false (logged) when that failed or when
  // the file must be kept as it is.
  bool Save() const;

  // The handle of the leaderboard of that name, created when new; 0 for an empty name.
  SteamLeaderboard_t FindOrCreate(const std::string& name, int sort, int display);
  // Sets the user's score (keep-best: only when better); false for an unknown leaderboard.
  bool SetScore(SteamLeaderboard_t board, SteamUserId user, int32_t score, bool keep_best, Upload& out);
  // The entries of a request: global positions [start, end), positions [start, end) around the
  // user's own, or the user and the friends (the range does not apply).
  std::vector<LeaderboardEntry_t> Entries(SteamLeaderboard_t board, int request, int start, int end,
                                          SteamUserId user) const;
  // Null when the user is not known.
  const char* PersonaName(SteamUserId user) const;
  // True when the achievement was not set before.
  bool SetAchievement(const std::string& name) { return achievements_.insert(name).second; }
  const std::set<std::string>& Achievements() const { return achievements_; }

 private:
  // Users in rank order: the better score first, equal scores by user id.
  std::vector<std::pair<SteamUserId, int32_t>> Ranked(const Board& b) const;
  // False (with the reason in error) when the parsed tree does not describe a store.
  bool Read(const std::string& text, std::string& error);

  std::string path_;
  // Set when the file on disk must not be replaced (it could not be set aside).
  bool keep_file_ = false;
  std::map<SteamLeaderboard_t, Board> boards_;
  std::map<SteamUserId, User> users_;
  std::set<std::string> achievements_;
};

}  // namespace standin

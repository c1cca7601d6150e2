/*
 * Holds leaderboards, users and achievements in memory and moves them to and from one text file.
 * Load remembers the path, empties the store and hands the text to Read, which fills the
 * containers as it parses; Save builds a new tree from them and writes it to that path. A flag set
 * by Load makes Save refuse when the file on disk must stay. Ranks are not stored: score updates
 * and entry requests sort the board's scores afresh. Changing a score, board or achievement
 * touches memory only, so it needs a later Save to last.
 */
#include "steam/standin/store.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>

#include "glhelper/config/stylemanager.h"
#include "utils/log.h"
#include "utils/regularfile.h"
#include "utils/safefile.h"

namespace standin {
namespace {

// Save writes these before the ids and Read demands them, as in board_3 or user_1; a changed
// prefix makes Read reject files already saved.
constexpr const char* kBoardPrefix = "board_";
constexpr const char* kUserPrefix = "user_";
constexpr const char* kAchievementPrefix = "achievement_";

// The whole text, blanks around it aside (values keep the blanks after "=").
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  // from_chars skips no blanks and stops at the first character it cannot use, so the blanks are
  // cut here and the end is checked: " 42 " gives 42, while "42x" or a value too large for T
  // fails.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const char* end = text.data() + text.find_last_not_of(" \t") + 1;
  auto [ptr, ec] = std::from_chars(text.data() + first, end, out);
  return ec == std::errc() && ptr == end;
}

// The positive number after prefix in a section or slot name.
bool ParseId(const std::string& name, const char* prefix, uint64_t& id) {
  const size_t n = std::strlen(prefix);
  // The comparison comes first because substr throws when the name is shorter than the prefix. Id
  // 0 is refused, since FindOrCreate returns 0 for no leaderboard.
  return name.compare(0, n, prefix) == 0 && ParseNumber(name.substr(n), id) && id != 0;
}

// A slot without a value reads as empty text, which ParseNumber then refuses for a numeric field.
std::string Text(gu::StyleSlot& slot) {
  StrongPtr<gu::DataAbstract, true> value = slot.GetValue();
  return value ? value->ToString() : std::string();
}

}  // namespace

void Store::Load(const std::string& path) {
  path_ = path;
  keep_file_ = false;
  boards_.clear();
  users_.clear();
  achievements_.clear();
  std::string why;
  std::string text;
  // Returning here leaves the store empty but keep_file_ unset, so a later Save can still write
  // the file.
  if (!utils::ReadIfPresent(path, utils::kSettingsFileLimit, &text, &why)) return;
  if (!why.empty()) {
    VLOG("Store file " << path << " cannot be read: " << why << "; it is kept as it is");
    keep_file_ = true;
    return;
  }
  std::string error;
  if (Read(text, error)) return;
  // Read may have stored some records before it met the error, so they are dropped to start truly
  // empty.
  boards_.clear();
  users_.clear();
  achievements_.clear();
  const std::string aside = utils::KeepAside(path);
  if (aside.empty()) {
    VLOG("Store file " << path << " is broken (" << error
                       << ") and cannot be set aside: " << std::strerror(errno) << "; it is kept as it is");
    // Without this the next Save would replace the only copy of the broken file.
    keep_file_ = true;
    return;
  }
  VLOG("Store file " << path << " is broken (" << error << "), set aside as " << aside);
}

bool Store::Read(const std::string& text, std::string& error) {
  gu::StyleManager style;
  std::istringstream in(text);
  if (!style.Load(in)) {
    error = "parse errors";
    return false;
  }
  StrongPtr<gu::StyleEntry, true> root = style.CurrentSection();
  if (!root->slots.empty()) {
    error = "unexpected value " + root->slots.begin()->first;
    return false;
  }
  for (auto& [name, section] : root->children) {
    if (name == "users") {
      for (auto& [key, entry] : section->children) {
        uint64_t id = 0;
        int is_friend = 0;
        if (!ParseId(key, kUserPrefix, id) || !entry->children.empty()) {
          error = "bad user " + key;
          return false;
        }
        User& user = users_[id];
        for (auto& [field, slot] : entry->slots) {
          if (field == "name") {
            user.name = Text(slot);
          } else if (field == "friend" && ParseNumber(Text(slot), is_friend)) {
            // A friend value that is no number falls through to the error below, just like an
            // unknown field. Any number but 0 means friend, and Save writes it back as 1.
            user.is_friend = is_friend != 0;
          } else {
            error = "bad field " + field + " of " + key;
            return false;
          }
        }
      }
    } else if (name == "leaderboards") {
      for (auto& [key, entry] : section->children) {
        uint64_t id = 0;
        if (!ParseId(key, kBoardPrefix, id)) {
          error = "bad leaderboard " + key;
          return false;
        }
        Board& board = boards_[id];
        for (auto& [field, slot] : entry->slots) {
          const std::string value = Text(slot);
          bool ok = true;
          if (field == "name")
            board.name = value;
          else if (field == "sort")
            ok = ParseNumber(value, board.sort);
          else if (field == "display")
            ok = ParseNumber(value, board.display);
          else
            ok = false;
          if (!ok) {
            error = "bad field " + field + " of " + key;
            return false;
          }
        }
        for (auto& [sub, scores] : entry->children) {
          if (sub != "scores" || !scores->children.empty()) {
            error = "bad section " + sub + " of " + key;
            return false;
          }
          for (auto& [user, slot] : scores->slots) {
            uint64_t user_id = 0;
            int32_t score = 0;
            if (!ParseId(user, kUserPrefix, user_id) || !ParseNumber(Text(slot), score)) {
              error = "bad score " + user + " of " + key;
              return false;
            }
            board.scores[user_id] = score;
          }
        }
        // Checked after the loop because the fields may come in any order. FindOrCreate looks
        // boards up by name and refuses an empty one, so a nameless board could not be reached. A
        // missing sort or display keeps the default.
        if (board.name.empty()) {
          error = "no name for " + key;
          return false;
        }
      }
    } else if (name == "achievements" && section->children.empty()) {
      for (auto& [key, slot] : section->slots) {
        // The number is checked but not kept: the set holds just the names, and Save numbers them
        // again from 1 in name order.
        uint64_t n = 0;
        if (!ParseId(key, kAchievementPrefix, n)) {
          error = "bad achievement " + key;
          return false;
        }
        achievements_.insert(Text(slot));
      }
    } else {
      error = "unexpected section " + name;
      return false;
    }
  }
  return true;
}

bool Store::Save() const {
  if (keep_file_) {
    VLOG("Store not saved: " << path_ << " is kept as it is");
    return false;
  }
  gu::StyleManager style;
  for (const auto& [id, user] : users_) {
    const std::string at = "users/" + std::string(kUserPrefix) + std::to_string(id) + "/";
    style.SetValueFromText(at + "name", user.name);
    style.SetValueFromText(at + "friend", user.is_friend ? "1" : "0");
  }
  for (const auto& [id, board] : boards_) {
    const std::string at = "leaderboards/" + std::string(kBoardPrefix) + std::to_string(id) + "/";
    style.SetValueFromText(at + "name", board.name);
    style.SetValueFromText(at + "sort", std::to_string(board.sort));
    style.SetValueFromText(at + "display", std::to_string(board.display));
    for (const auto& [user, score] : board.scores)
      style.SetValueFromText(at + "scores/" + kUserPrefix + std::to_string(user), std::to_string(score));
  }
  int n = 0;
  for (const std::string& name : achievements_)
    style.SetValueFromText("achievements/" + std::string(kAchievementPrefix) + std::to_string(++n), name);
  if (style.SaveToFile(path_)) return true;
  VLOG("Store not saved to " << path_);
  return false;
}

SteamLeaderboard_t Store::FindOrCreate(const std::string& name, int sort, int display) {
  if (name.empty()) return 0;
  // A board that exists keeps its own sort and display; the arguments count only for a new one.
  for (const auto& [id, board] : boards_)
    if (board.name == name) return id;
  // The map is ordered by id, so the last key is the largest: boards 1 and 4 give 5, and the gap
  // is not filled.
  const SteamLeaderboard_t id = boards_.empty() ? 1 : boards_.rbegin()->first + 1;
  Board& board = boards_[id];
  board.name = name;
  board.sort = sort;
  board.display = display;
  return id;
}

std::vector<std::pair<SteamUserId, int32_t>> Store::Ranked(const Board& b) const {
  // The scores come out of the map by user id and the stable sort keeps that order for ties.
  // Descending, scores 50, 70 and 50 of users 1, 2 and 3 rank as 2, 1, 3. A sort value other than
  // ascending puts high scores first.
  std::vector<std::pair<SteamUserId, int32_t>> ranked(b.scores.begin(), b.scores.end());
  const bool ascending = b.sort == kSortAscending;
  std::stable_sort(ranked.begin(), ranked.end(), [ascending](const auto& x, const auto& y) {
    return ascending ? x.second < y.second : x.second > y.second;
  });
  return ranked;
}

namespace {

// Ranks count from 1; 0 means the user has no score on the board.
int32_t RankOf(const std::vector<std::pair<SteamUserId, int32_t>>& ranked, SteamUserId user) {
  for (size_t i = 0; i < ranked.size(); ++i)
    if (ranked[i].first == user) return static_cast<int32_t>(i + 1);
  return 0;
}

}  // namespace

bool Store::SetScore(SteamLeaderboard_t board, SteamUserId user, int32_t score, bool keep_best, Upload& out) {
  auto it = boards_.find(board);
  if (it == boards_.end()) return false;
  Board& b = it->second;
  // Must be taken before the write below, which can move the user. With keep-best on a descending
  // board, 40 after 50 changes nothing and both ranks agree; an equal score is not better either.
  // A first score counts as better.
  out.rank_previous = RankOf(Ranked(b), user);
  auto old = b.scores.find(user);
  const bool ascending = b.sort == kSortAscending;
  const bool better = old == b.scores.end() || (ascending ? score < old->second : score > old->second);
  out.changed = !keep_best || better;
  if (out.changed) b.scores[user] = score;
  out.rank_new = RankOf(Ranked(b), user);
  return true;
}

std::vector<LeaderboardEntry_t> Store::Entries(SteamLeaderboard_t board, int request, int start, int end,
                                               SteamUserId user) const {
  std::vector<LeaderboardEntry_t> entries;
  auto it = boards_.find(board);
  if (it == boards_.end()) return entries;
  const auto ranked = Ranked(it->second);
  auto add = [&](size_t i) {
    LeaderboardEntry_t e;
    e.user_id = ranked[i].first;
    e.global_rank = static_cast<int32_t>(i + 1);
    e.score = ranked[i].second;
    entries.push_back(e);
  };
  const int64_t n = static_cast<int64_t>(ranked.size());
  if (request == kRequestFriends) {
    // The whole ranking is walked so that friends keep their global rank: friends at places 2 and
    // 7 are reported as 2 and 7.
    for (size_t i = 0; i < ranked.size(); ++i) {
      auto u = users_.find(ranked[i].first);
      if (ranked[i].first == user || (u != users_.end() && u->second.is_friend)) add(i);
    }
    return entries;
  }
  int64_t base = 0;
  if (request == kRequestGlobalAroundUser) {
    // Turns the rank into a 0-based place; a user without a score gives -1 and so no entries. For
    // rank 3, base is 2, and a range of -1 to 2 covers places 1 to 3, which are ranks 2, 3 and 4.
    base = RankOf(ranked, user) - 1;
    if (base < 0) return entries;
  } else if (request != kRequestGlobal) {
    return entries;
  }
  // The sums are made in 64 bits so that extreme range values cannot overflow. A range wholly
  // outside the board leaves from at or above to, and the loop adds nothing.
  const int64_t from = std::max<int64_t>(0, base + start);
  const int64_t to = std::min<int64_t>(n, base + end);
  for (int64_t i = from; i < to; ++i) add(static_cast<size_t>(i));
  return entries;
}

const char* Store::PersonaName(SteamUserId user) const {
  auto it = users_.find(user);
  // The pointer goes into the stored record, so it must not be kept across a Load, which clears
  // the users.
  if (it != users_.end()) return it->second.name.c_str();
  return user == kLocalUser ? kLocalPersona : nullptr;
}

}  // namespace standin

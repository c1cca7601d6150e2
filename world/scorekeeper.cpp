/*
 * Counts game events over sliding time windows and derives a score from the counts. AddEvent
 * raises counts and bests at once and logs the event with its time; Update later takes expired
 * values off again and recomputes the totals, so a new event reaches the total with the next
 * Update. Expiry relies on both lists lying in time order. A death empties the event list but
 * leaves the bests.
 */
#include "world/scorekeeper.h"

#include <climits>
#include <cmath>
#include <stdexcept>

#include "utils/log.h"
#include "world/gamemode.h"
#include "world/leaderboards.h"

namespace {

// The achievement of one event of each statistic; empty for none.
const char* const kStatAchievements[ScoreKeeper::kStatCount] = {
    "",
    "killed_1_enemy",
    "saved_friendly",
    "picked_a_bonus",
    "flew_through_flower",
    "flew_through_ghost",
    "flew_through_arena_wormhole",
    "new_year_achievement_2012",
    "killed friendly",
    "",
    "died",
};

struct WindowInfo {
  float length;
  const char* caption;
  const char* period;
};

const WindowInfo kWindows[ScoreKeeper::kWindowCount] = {
    {60, "Score per past 1 minute (Flash):", "1m"},    {300, "Score per past 5 minutes (Blitz):", "5m"},
    {1200, "Score per past 20 minutes (Run):", "20m"}, {3600, "Score per past hour:", "hour"},
    {1e20f, "Score per 1 game life:", "life"},
};

const int kThresholds[] = {10, 30, 100, 500};
const int kLifeWindow = 4;

}  // namespace

const char* ScoreWindowCaption(int window) {
  if (window < 0 || window >= ScoreKeeper::kWindowCount) throw std::out_of_range("score window index");
  return kWindows[window].caption;
}

ScoreKeeper::ScoreKeeper() {
  for (int i = 0; i < kWindowCount; ++i) windows[i].length = kWindows[i].length;
}

void ScoreKeeper::WriteCells(Window& w, int stat) {
  if (stat >= kStatCount) return;
  w.current_cell[stat].Set(w.current[stat]);
  w.best_cell[stat].Set(w.best[stat]);
}

void ScoreKeeper::AddEvent(int stat, int value) {
  if (!InGameMode()) return;
  if (stat < 0 || stat >= kStatCapacity) {
    VLOG("score statistic " << stat << " out of range, event ignored");
    return;
  }
  for (Window& w : windows) {
    w.current[stat] += value;
    if (w.current[stat] > w.best[stat]) w.best[stat] = w.current[stat];
    WriteCells(w, stat);
  }
  if (stat < kStatCount) ReportThresholds(stat, value);
  // Deaths have their own list, which ClearWindows keeps. Update takes off exactly 1 as one
  // expires, so a death event must carry the value 1.
  if (stat == kScoreDeaths) {
    deaths.push_back(game_time);
    ClearWindows();
    SetAchievement("died");
    return;
  }
  events.push_back({game_time, value, static_cast<uint8_t>(stat)});
  if (stat >= kStatCount || !*kStatAchievements[stat]) return;
  // The count already includes this event, so a life count of 10 is the first to report.
  if (stat == kScoreSnowflakes && windows[kLifeWindow].current[stat] <= 9) return;
  SetAchievement(kStatAchievements[stat]);
}

void ScoreKeeper::ReportThresholds(int stat, int value) {
  for (int i = 0; i < kWindowCount; ++i) {
    const int count = windows[i].current[stat];
    for (int t : kThresholds) {
      // Only the event that passes a threshold reports it: a count going from 28 to 33 reports 30,
      // while reaching exactly 10 reports nothing yet.
      if (t < count && count - value <= t)
        SetAchievement("G " + ScoreStatName(stat) + " " + kWindows[i].period + " " + std::to_string(t));
    }
  }
}

void ScoreKeeper::Update(double dt) {
  if (!InGameMode()) return;
  game_time += dt;
  const int event_count = static_cast<int>(events.size());
  const int death_count = static_cast<int>(deaths.size());
  for (Window& w : windows) {
    const double start = game_time - w.length;
    // At game time 70 the 60-second window starts at 10: an event at 9.9 leaves, one at 10 stays.
    while (w.first_event < event_count && events[w.first_event].time < start) {
      const Event& e = events[w.first_event];
      w.current[e.stat] -= e.value;
      if (e.stat < kStatCount) w.current_cell[e.stat].Set(w.current[e.stat]);
      ++w.first_event;
    }
    while (w.first_death < death_count && deaths[w.first_death] < start) {
      w.current[kScoreDeaths] -= 1;
      w.current_cell[kScoreDeaths].Set(w.current[kScoreDeaths]);
      ++w.first_death;
    }
    RecomputeTotal(w);
  }
}

// Each plus count c multiplies the sum of the plus counts by (c + 10) / 10, and the minus counts
// enlarge the divisor from 10. Five in one plus statistic alone give 5 * 1.5 / 10 * 40 = 30; ten
// in a minus statistic besides make the divisor 20 and the score 15.
void ScoreKeeper::RecomputeTotal(Window& w) {
  double sum = 0;
  for (int k = 1; k <= 9; ++k) {
    if (ScoreStatSignedName(k)[0] == '+') sum += w.current[k];
  }
  double penalty = 10;
  for (int k = 1; k <= 9; ++k) {
    if (ScoreStatSignedName(k)[0] == '+') {
      sum = sum * (w.current[k] + 10) * 0.1;
    } else {
      penalty += w.current[k];
    }
  }
  // Counts in the thousands over several statistics multiply past the int range.
  const double score = std::floor(sum / penalty * 40);
  const int total = score >= INT_MAX ? INT_MAX : score <= INT_MIN ? INT_MIN : static_cast<int>(score);
  if (total == w.current[kScoreTotal]) return;
  w.current[kScoreTotal] = total;
  w.current_cell[kScoreTotal].Set(total);
  if (total > w.best[kScoreTotal]) {
    w.best[kScoreTotal] = total;
    w.best_cell[kScoreTotal].Set(total);
  }
}

void ScoreKeeper::ClearWindows() {
  events.clear();
  for (Window& w : windows) {
    // The index points into the list just emptied; first_death stays, since deaths is kept.
    w.first_event = 0;
    for (int k = 0; k <= 9; ++k) w.current[k] = 0;
  }
  RefreshCells();
}

void ScoreKeeper::RefreshCells() {
  for (Window& w : windows) {
    for (int k = 0; k < kStatCount; ++k) WriteCells(w, k);
  }
}

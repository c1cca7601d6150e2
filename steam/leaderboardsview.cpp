// The leaderboards table of the Scores page: a header of the shown period's 11 leaderboard names, then
// their entries column by column, with a column's status where it has no entry to show.
#include <string>

#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "settings/settings.h"
#include "steam/leaderboards.h"
#include "utils/log.h"
#include "world/leaderboards.h"

namespace Leaderboards {

namespace {

// "#" rank " " [nickname " "] ": " score.
std::string EntryText(const LeaderboardEntry& entry) {
  std::string text = "#" + std::to_string(entry.rank) + " ";
  if (!entry.nickname.empty()) text += entry.nickname + " ";
  return text + ": " + std::to_string(entry.score);
}

void AddEmptyCell(gu::UIManager& mgr) {
  gu::AddSpacer(mgr, "", "empty_cell");
}

// One data row of the table; returns how many of its cells show an entry.
int AddRow(gu::UIManager& mgr, int period, size_t row) {
  int shown = 0;
  for (int stat = 0; stat < kStatCount; ++stat) {
    const Leaderboard& board = At(period * kStatCount + stat);
    if (row == 0 && board.entries.empty()) {
      if (board.status == Leaderboard::kSuccess)
        AddEmptyCell(mgr);
      else
        gu::AddTextLabelButton(mgr, board.StatusName(), "", "leaderboard_entry_button");
    } else if (board.entries.size() > row) {
      gu::AddTextLabelButton(mgr, EntryText(board.entries[row]), "", "leaderboard_entry_button");
      ++shown;
    } else {
      AddEmptyCell(mgr);
    }
  }
  return shown;
}

}  // namespace

void BuildView(gu::UIManager& mgr, const std::string& name) {
  // A settings file may hold any number here; the setting itself is corrected so that its controls follow.
  if (scoring_time_interval_id.Get() < 0)
    scoring_time_interval_id.Set(0);
  else if (scoring_time_interval_id.Get() > kPeriodCount - 1)
    scoring_time_interval_id.Set(kPeriodCount - 1);
  const int period = scoring_time_interval_id.Get();
  ShownPeriod() = period;
  VLOG("BuildView");

  gu::BeginSection(mgr, name);
  gu::BeginGrid(mgr, 0, "", "");
  for (int stat = 0; stat < kStatCount; ++stat)
    gu::AddTextLabelButton(mgr, At(period * kStatCount + stat).LeaderboardName(), "",
                           "leaderboard_header_button");
  // The table ends with the first row that shows no entry.
  for (size_t row = 0;; ++row) {
    gu::GridNextRow(mgr);
    if (AddRow(mgr, period, row) == 0) break;
  }
  gu::EndGrid(mgr);
  gu::EndSection(mgr);
  RebuildCounter() = 0;
}

}  // namespace Leaderboards

// A leaderboard layer for tests of the interface's online branch: statistics are available, and every
// call is recorded.
#pragma once

#include <string>
#include <vector>

namespace uitest {

struct OnlineCalls {
  int refresh_all = 0;
  int uploads = 0;
  std::vector<int> view_modes;
  // The section names BuildView was given.
  std::vector<std::string> builds;
  // What NeedsRebuild answers.
  bool needs_rebuild = false;
  // Above 0, BuildView builds a header row of this many leaderboards ("board 1" ...) in the shipped
  // table's style sections instead of the one label "table", and below it this many rows of entries.
  int columns = 0;
  int rows = 0;
};

OnlineCalls& Online();

}  // namespace uitest

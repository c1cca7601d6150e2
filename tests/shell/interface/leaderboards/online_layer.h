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
};

OnlineCalls& Online();

}  // namespace uitest

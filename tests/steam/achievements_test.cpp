// Achievements through the user-stats service: every report sent and stored again, nothing sent
// without the service, and the goal names that score events report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "steam/standin/control.h"
#include "tests/steam/standin_fixture.h"
#include "tests/support/capture.h"
#include "world/leaderboards.h"
#include "world/scorekeeper.h"

namespace achievements_test {

using Names = std::vector<std::string>;

class AchievementsTest : public steamtest::StandinTest {
 protected:
  // The names sent with SetAchievement, in order; each must be followed by a store request.
  static Names Sent() {
    Names names;
    const std::vector<standin::RecordedCall>& calls = standin::RecordedCalls();
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].function != "SetAchievement") continue;
      names.push_back(calls[i].arguments.at(0));
      EXPECT_TRUE(i + 1 < calls.size() && calls[i + 1].function == "StoreStats") << names.back();
    }
    return names;
  }
};

TEST_F(AchievementsTest, EveryReportIsLoggedSentAndStoredAgain) {
  testsupport::CaptureStreams cap;
  for (const char* name : {"died", "died", "killed friendly"}) SetAchievement(name);
  EXPECT_EQ(Sent(), (Names{"died", "died", "killed friendly"}));
  EXPECT_EQ(Calls("StoreStats").size(), 3u);
  // The stand-in writes its store at a store request after a new achievement; the style writer it uses
  // logs its making.
  EXPECT_THAT(cap.Out(),
              ::testing::MatchesRegex("\\([0-9]+:SetAchievement\\) died\nStyleManager::StyleManager\n"
                                      "\\([0-9]+:SetAchievement\\) died\n"
                                      "\\([0-9]+:SetAchievement\\) killed friendly\n"
                                      "StyleManager::StyleManager\n"));
}

TEST_F(AchievementsTest, StatsAvailableFollowsTheUserStatsInterface) {
  EXPECT_TRUE(StatsAvailable());
  standin::Faults no_stats;
  no_stats.no_user_stats = true;
  Restart(no_stats);
  EXPECT_FALSE(StatsAvailable());
  {
    testsupport::CaptureStreams cap;
    SetAchievement("died");
    EXPECT_THAT(cap.Out(), ::testing::MatchesRegex("\\([0-9]+:SetAchievement\\) died\n"));
  }
  EXPECT_EQ(Sent(), Names{});
  EXPECT_EQ(Calls("StoreStats"), Names{});
  standin::Faults no_friends;
  no_friends.no_friends = true;
  Restart(no_friends);
  EXPECT_TRUE(StatsAvailable());
  SteamAPI_Shutdown();
  EXPECT_FALSE(StatsAvailable());
}

// A goal is passed when the window's count goes from at most the threshold to above it; windows in
// the order 1m, 5m, 20m, hour, life, thresholds rising, all before the event's own name.
TEST_F(AchievementsTest, GoalNamesOfScoreEvents) {
  struct Case {
    const char* name;
    int stat;
    std::array<int, 5> before;  // the statistic's count in each window
    int value;
    Names sent;
  };
  auto goals = [](const std::string& stat, int threshold) {
    Names names;
    for (const char* period : {"1m", "5m", "20m", "hour", "life"})
      names.push_back("G " + stat + " " + period + " " + std::to_string(threshold));
    return names;
  };
  auto with = [](Names names, const std::string& name) {
    names.push_back(name);
    return names;
  };
  const std::vector<Case> cases = {
      {"EightToThirteen", 1, {8, 8, 8, 8, 8}, 5, with(goals("Enemies shot", 10), "killed_1_enemy")},
      {"NineToTenPassesNothing", 1, {9, 9, 9, 9, 9}, 1, {"killed_1_enemy"}},
      {"TenToEleven", 1, {10, 10, 10, 10, 10}, 1, with(goals("Enemies shot", 10), "killed_1_enemy")},
      {"WindowsApart",
       10,
       {9, 29, 99, 499, 9},
       491,
       {"G Deaths 1m 10", "G Deaths 1m 30", "G Deaths 1m 100", "G Deaths 5m 30", "G Deaths 5m 100",
        "G Deaths 5m 500", "G Deaths 20m 100", "G Deaths 20m 500", "G Deaths hour 500", "G Deaths life 10",
        "G Deaths life 30", "G Deaths life 100", "died"}},
      {"TotalReportsGoalsOnly", 0, {0, 0, 0, 0, 29}, 2, {"G Total life 30"}},
      {"AlliesEatenReportsGoalsOnly", 9, {0, 0, 0, 0, 0}, 11, goals("Allies eaten", 10)},
      {"TenthSnowflake", 7, {0, 0, 0, 0, 9}, 1, {"new_year_achievement_2012"}},
      {"NinthSnowflake", 7, {0, 0, 0, 0, 8}, 1, {}},
      {"Saved", 2, {0, 0, 0, 0, 0}, 1, {"saved_friendly"}},
      {"KindAboveTen", 11, {0, 0, 0, 0, 600}, 1, {}},
  };
  game_mode_button.Set(1);
  for (const Case& c : cases) {
    ScoreKeeper scores;
    for (int w = 0; w < ScoreKeeper::kWindowCount; ++w) scores.windows[w].current[c.stat] = c.before[w];
    standin::ClearRecordedCalls();
    testsupport::CaptureStreams quiet;
    scores.AddEvent(c.stat, c.value);
    EXPECT_EQ(Sent(), c.sent) << c.name;
  }
}

}  // namespace achievements_test

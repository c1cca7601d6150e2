// Counting of the score windows, totals, best values and achievement reports.
#include "world/scorekeeper.h"

#include <gmock/gmock.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/support/capture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The achievement names in the log lines of the standalone layer: "(" line ":SetAchievement) " name.
std::vector<std::string> Achievements(const std::string& out) {
  // Text in front of the name, such as the line number, varies, so the name is taken as whatever
  // follows this tag. Lines that do not start with a bracket are passed over, and the names keep
  // the order in which they were logged.
  const std::string tag = ":SetAchievement) ";
  std::vector<std::string> names;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find(tag);
    if (line.rfind("(", 0) == 0 && at != std::string::npos) names.push_back(line.substr(at + tag.size()));
  }
  return names;
}

// Drives a ScoreKeeper with events and time steps and compares one statistic across its windows.
// Current and Best return one number per window, from the shortest to the longest, and Add returns
// the achievements that its own calls logged.
class Scores : public ::testing::Test {
 protected:
  // The game mode is a setting shared with other tests, and some of these switch it off.
  void TearDown() override { game_mode_button.Set(1); }

  // Adds events and returns the achievements they reported.
  std::vector<std::string> Add(int stat, int count = 1) {
    // The capture lives for this call only, so reports of earlier events are not mixed in.
    testsupport::CaptureStreams cap;
    for (int i = 0; i < count; ++i) sk.AddEvent(stat, 1);
    return Achievements(cap.Out());
  }
  std::vector<int> Current(int stat) const {
    std::vector<int> v;
    for (const auto& w : sk.windows) v.push_back(w.current[stat]);
    return v;
  }
  std::vector<int> Best(int stat) const {
    std::vector<int> v;
    for (const auto& w : sk.windows) v.push_back(w.best[stat]);
    return v;
  }

  ScoreKeeper sk;
};

TEST(ScoreKeeperNames, NamesWithoutTheirSign) {
  const char* names[] = {"Total",       "Enemies shot", "Allies saved",    "Bonuses",
                         "Flowers met", "Ghosts met",   "Arena wormholes", "Snowflakes collected",
                         "Allies shot", "Allies eaten", "Deaths"};
  for (int i = 0; i < ScoreKeeper::kStatCount; ++i) EXPECT_EQ(ScoreStatName(i), names[i]);
  EXPECT_THROW(ScoreStatName(11), std::out_of_range);
}

TEST_F(Scores, StartsEmptyWithTheFiveWindowLengths) {
  // The last length, 1e20 s, is so large that no event grows older than it in these tests.
  const float lengths[] = {60, 300, 1200, 3600, 1e20f};
  for (int i = 0; i < ScoreKeeper::kWindowCount; ++i) EXPECT_EQ(sk.windows[i].length, lengths[i]);
  EXPECT_EQ(sk.game_time, 0);
  EXPECT_THAT(Current(1), ElementsAre(0, 0, 0, 0, 0));
  EXPECT_FALSE(sk.leaderboards_connected);
}

// The achievement of a first event of each statistic; the snowflake's needs ten.
TEST_F(Scores, EachEventReportsItsAchievement) {
  const std::vector<std::vector<std::string>> expected = {
      {},
      {"killed_1_enemy"},
      {"saved_friendly"},
      {"picked_a_bonus"},
      {"flew_through_flower"},
      {"flew_through_ghost"},
      {"flew_through_arena_wormhole"},
      {},
      {"killed friendly"},
      {},
      {"died"},
  };
  for (int s = 0; s < ScoreKeeper::kStatCount; ++s) {
    // A new object for each statistic makes its event the first one, free of counts left by the
    // statistics before it.
    ScoreKeeper fresh;
    testsupport::CaptureStreams cap;
    fresh.AddEvent(s, 1);
    EXPECT_EQ(Achievements(cap.Out()), expected[s]) << s;
  }
}

TEST_F(Scores, SnowflakesReportFromTheTenthInALife) {
  EXPECT_THAT(Add(kScoreSnowflakes, 9), IsEmpty());
  EXPECT_THAT(Add(kScoreSnowflakes), ElementsAre("new_year_achievement_2012"));
  // The report repeats with each snowflake after the tenth. Contains is used because other
  // achievements may be logged beside it.
  EXPECT_THAT(Add(kScoreSnowflakes), ::testing::Contains("new_year_achievement_2012"));
  // A death starts a new life.
  Add(kScoreDeaths);
  EXPECT_THAT(Add(kScoreSnowflakes), IsEmpty());
}

TEST_F(Scores, CrossingAThresholdReportsItOncePerWindow) {
  Add(kScoreBonuses, 10);
  // A threshold of 10 is crossed by the eleventh event, not the tenth. It is reported for each of
  // the five windows, ahead of the achievement that comes with each bonus; the twelfth event
  // brings only the latter.
  EXPECT_THAT(Add(kScoreBonuses), ElementsAre("G Bonuses 1m 10", "G Bonuses 5m 10", "G Bonuses 20m 10",
                                              "G Bonuses hour 10", "G Bonuses life 10", "picked_a_bonus"));
  EXPECT_THAT(Add(kScoreBonuses), ElementsAre("picked_a_bonus"));
  // Only the windows that still hold the old events cross 30 together.
  sk.Update(61);
  std::vector<std::string> got = Add(kScoreBonuses, 19);
  EXPECT_THAT(got, ::testing::Contains("G Bonuses 1m 10"));
  EXPECT_THAT(got, ::testing::Contains("G Bonuses life 30"));
  EXPECT_THAT(got, ::testing::Not(::testing::Contains("G Bonuses 1m 30")));
}

TEST_F(Scores, EventsLeaveEachWindowAfterItsLength) {
  sk.AddEvent(kScoreEnemiesShot, 1);
  struct Step {
    double to;
    std::vector<int> current;
  };
  // An event leaves once it is older than the length, not at it.
  const std::vector<Step> steps = {
      {60, {1, 1, 1, 1, 1}},     {60.5, {0, 1, 1, 1, 1}},   {300.5, {0, 0, 1, 1, 1}},
      {1200.5, {0, 0, 0, 1, 1}}, {3600.5, {0, 0, 0, 0, 1}}, {1e6, {0, 0, 0, 0, 1}},
  };
  for (const Step& s : steps) {
    // Update takes the time passed, so the absolute time of the step is turned into a difference
    // from the clock.
    sk.Update(s.to - sk.game_time);
    EXPECT_THAT(Current(kScoreEnemiesShot), ElementsAreArray(s.current)) << s.to;
    EXPECT_THAT(Best(kScoreEnemiesShot), ElementsAre(1, 1, 1, 1, 1));
    for (int w = 0; w < ScoreKeeper::kWindowCount; ++w)
      EXPECT_EQ(sk.windows[w].current_cell[kScoreEnemiesShot].Get(), s.current[w]) << s.to;
  }
}

// The total is no plain sum of points per event: one enemy shot gives 4 but ten give 80, and ten
// allies shot beside them bring that down to 40. Three allies eaten alone leave it at 0.
TEST_F(Scores, TotalsFromTheCounts) {
  struct Case {
    std::vector<std::pair<int, int>> events;
    int total;
  } cases[] = {
      {{{kScoreEnemiesShot, 1}}, 4},
      {{{kScoreEnemiesShot, 10}}, 80},
      {{{kScoreEnemiesShot, 10}, {kScoreAlliesShot, 10}}, 40},
      {{{kScoreEnemiesShot, 5}, {kScoreBonuses, 5}}, 90},
      {{{kScoreAlliesEaten, 3}}, 0},
  };
  for (const Case& c : cases) {
    ScoreKeeper fresh;
    testsupport::CaptureStreams cap;
    for (const auto& e : c.events) {
      for (int i = 0; i < e.second; ++i) fresh.AddEvent(e.first, 1);
    }
    // Runs the update with so little time passing that no event leaves even the shortest window.
    fresh.Update(0.01);
    for (const auto& w : fresh.windows) {
      EXPECT_EQ(w.current[kScoreTotal], c.total);
      EXPECT_EQ(w.current_cell[kScoreTotal].Get(), c.total);
      EXPECT_EQ(w.best_cell[kScoreTotal].Get(), c.total);
    }
  }
}

TEST_F(Scores, HugeCountsSaturateTheTotal) {
  // Keeps the log lines of these thousands of events out of the test's output.
  testsupport::CaptureStreams cap;
  for (int s = kScoreEnemiesShot; s <= kScoreSnowflakes; ++s) {
    for (int i = 0; i < 3000; ++i) sk.AddEvent(s, 1);
  }
  sk.Update(0.01);
  // The total must stop at the largest int; a wrapped sum could turn up as a negative or small
  // score.
  EXPECT_EQ(sk.windows[0].current[kScoreTotal], INT_MAX);
}

TEST_F(Scores, TheBestTotalOutlivesItsEvents) {
  Add(kScoreEnemiesShot, 10);
  // This step takes the total while all ten events still count. The next brings the clock to 61 s,
  // past the first window but well within the second.
  sk.Update(1);
  sk.Update(60);
  EXPECT_EQ(sk.windows[0].current[kScoreTotal], 0);
  EXPECT_EQ(sk.windows[0].best[kScoreTotal], 80);
  EXPECT_EQ(sk.windows[0].best_cell[kScoreTotal].Get(), 80);
  EXPECT_EQ(sk.windows[1].current[kScoreTotal], 80);
}

TEST_F(Scores, ADeathClearsTheWindowsButKeepsBestValues) {
  Add(kScoreEnemiesShot, 3);
  Add(kScoreBonuses, 2);
  sk.Update(10);
  // The windows are cleared before the death is counted, which is why deaths stand at 1 while the
  // other counts are 0. The best values are not part of the clearing.
  EXPECT_THAT(Add(kScoreDeaths), ElementsAre("died"));
  EXPECT_THAT(Current(kScoreDeaths), ElementsAre(1, 1, 1, 1, 1));
  EXPECT_THAT(Current(kScoreEnemiesShot), ElementsAre(0, 0, 0, 0, 0));
  EXPECT_THAT(Best(kScoreEnemiesShot), ElementsAre(3, 3, 3, 3, 3));
  EXPECT_EQ(sk.windows[2].current_cell[kScoreBonuses].Get(), 0);
  EXPECT_EQ(sk.windows[2].best_cell[kScoreBonuses].Get(), 2);
  EXPECT_TRUE(sk.events.empty());
  // The death is kept with its game time, 10 s, in a list apart from the emptied events.
  EXPECT_THAT(sk.deaths, ElementsAre(10));
  sk.Update(1);
  EXPECT_THAT(Current(kScoreTotal), ElementsAre(0, 0, 0, 0, 0));
  EXPECT_GT(sk.windows[4].best[kScoreTotal], 0);
  // The death itself leaves with time, and the emptied list is counted from its start again.
  sk.Update(60);
  EXPECT_THAT(Current(kScoreDeaths), ElementsAre(0, 1, 1, 1, 1));
  Add(kScoreEnemiesShot);
  sk.Update(61);
  EXPECT_THAT(Current(kScoreEnemiesShot), ElementsAre(0, 1, 1, 1, 1));
}

TEST_F(Scores, NothingCountsOutsideGameMode) {
  game_mode_button.Set(0);
  // Eleven events would cross the threshold of 10 in game mode, so the silence covers both kinds
  // of report.
  EXPECT_THAT(Add(kScoreEnemiesShot, 11), IsEmpty());
  sk.Update(5);
  EXPECT_EQ(sk.game_time, 0);
  EXPECT_THAT(Current(kScoreEnemiesShot), ElementsAre(0, 0, 0, 0, 0));
  EXPECT_TRUE(sk.events.empty());
  game_mode_button.Set(1);
  Add(kScoreEnemiesShot);
  sk.Update(5);
  // The clock shows 5 and not 10, as the step made outside game mode was not counted.
  EXPECT_EQ(sk.game_time, 5);
  EXPECT_THAT(Current(kScoreEnemiesShot), ElementsAre(1, 1, 1, 1, 1));
}

TEST_F(Scores, StatisticsBeyondTheTableCountSilently) {
  // 200 has no name and no row in the table but fits into a byte, so it is counted and ages like
  // the others, without a report.
  EXPECT_THAT(Add(200), IsEmpty());
  EXPECT_THAT(Current(200), ElementsAre(1, 1, 1, 1, 1));
  sk.Update(60.5);
  EXPECT_THAT(Current(200), ElementsAre(0, 1, 1, 1, 1));
}

TEST_F(Scores, AStatisticOutsideAByteIsRefused) {
  // The values just outside 0 to 255 on both sides, and one far beyond.
  for (int s : {-1, 256, 100000}) {
    testsupport::CaptureStreams cap;
    sk.AddEvent(s, 1);
    EXPECT_THAT(cap.Out(), ::testing::MatchesRegex("\\([0-9]+:AddEvent\\) score statistic " +
                                                   std::to_string(s) + " out of range, event ignored\n"));
  }
  EXPECT_TRUE(sk.events.empty());
}

TEST_F(Scores, RefreshCellsWritesEveryCell) {
  // Written straight into the windows, so the cells can learn of the numbers only through
  // RefreshCells.
  sk.windows[3].current[kScoreGhostsMet] = 7;
  sk.windows[3].best[kScoreGhostsMet] = 9;
  sk.RefreshCells();
  EXPECT_EQ(sk.windows[3].current_cell[kScoreGhostsMet].Get(), 7);
  EXPECT_EQ(sk.windows[3].best_cell[kScoreGhostsMet].Get(), 9);
}

}  // namespace

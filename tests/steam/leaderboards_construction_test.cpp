// A program of its own: nothing may use the leaderboards before the test does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "steam/leaderboards.h"
#include "tests/support/capture.h"

namespace {

TEST(LeaderboardsConstruction, FiftyFiveLinesOnFirstUseWithStatisticAndPeriodSet) {
  // What happens once a process runs in a fresh one (the statement's own), so the test runs again alike.
  EXPECT_EXIT(
      {
        testsupport::CaptureStreams cap;
        Leaderboards::Leaderboard& lb = Leaderboards::At(12);
        Leaderboards::At(54);
        const std::string out = cap.Out();
        std::string prefix = out.substr(0, out.find(' ') + 1);
        ASSERT_EQ(prefix.compare(0, 1, "("), 0) << out;
        ASSERT_NE(prefix.find(":Leaderboard) "), std::string::npos) << out;
        std::string expected;
        for (int i = 0; i < Leaderboards::kLeaderboardCount; ++i) expected += prefix + "\n";
        EXPECT_EQ(out, expected);
        EXPECT_EQ(lb.statistic, 1);
        EXPECT_EQ(lb.period, 1);
        EXPECT_EQ(lb.LeaderboardName(), "Enemies shot/5m");
        EXPECT_EQ(lb.StatusName(), "Connecting");
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

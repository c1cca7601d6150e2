/*
 * Runs the leaderboards against the local service and checks the calls they send, the state they
 * keep and the lines they log. Connect asks for a handle for each board; the first Pump delivers
 * the handles, whose handlers send an upload and a download, and the second delivers those
 * answers. Boards, request kind and rebuild counter are global, so the fixture resets them before
 * each of its tests. Most checks clear the recorded calls first, to see only what the next step
 * sends.
 */
#include "steam/leaderboards.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "steam/standin/store.h"
#include "tests/steam/leaderboards_fixture.h"
#include "tests/support/capture.h"
#include "world/leaderboards.h"
#include "world/scorekeeper.h"

namespace leaderboards_test {

using Leaderboards::At;
using Leaderboards::kLeaderboardCount;
using steamtest::LeaderboardsTest;

// Delivers the answers waiting at this moment. A request made by a handler during the round is
// answered in the next one, so a full connect takes two calls.
static void Pump() {
  SteamAPI_RunCallbacks();
}

// The index is period * 11 + statistic: 12 is period 1 and statistic 1, "Enemies shot/5m".
// Changing the order of either list would shift the boards that scores are sent to.
TEST(LeaderboardNames, AllFiftyFiveByIndex) {
  const char* const kNames[kLeaderboardCount] = {
      "Total/1m",
      "Enemies shot/1m",
      "Allies saved/1m",
      "Bonuses/1m",
      "Flowers met/1m",
      "Ghosts met/1m",
      "Arena wormholes/1m",
      "Snowflakes collected/1m",
      "Allies shot/1m",
      "Allies eaten/1m",
      "Deaths/1m",
      "Total/5m",
      "Enemies shot/5m",
      "Allies saved/5m",
      "Bonuses/5m",
      "Flowers met/5m",
      "Ghosts met/5m",
      "Arena wormholes/5m",
      "Snowflakes collected/5m",
      "Allies shot/5m",
      "Allies eaten/5m",
      "Deaths/5m",
      "Total/20m",
      "Enemies shot/20m",
      "Allies saved/20m",
      "Bonuses/20m",
      "Flowers met/20m",
      "Ghosts met/20m",
      "Arena wormholes/20m",
      "Snowflakes collected/20m",
      "Allies shot/20m",
      "Allies eaten/20m",
      "Deaths/20m",
      "Total/hour",
      "Enemies shot/hour",
      "Allies saved/hour",
      "Bonuses/hour",
      "Flowers met/hour",
      "Ghosts met/hour",
      "Arena wormholes/hour",
      "Snowflakes collected/hour",
      "Allies shot/hour",
      "Allies eaten/hour",
      "Deaths/hour",
      "Total/life",
      "Enemies shot/life",
      "Allies saved/life",
      "Bonuses/life",
      "Flowers met/life",
      "Ghosts met/life",
      "Arena wormholes/life",
      "Snowflakes collected/life",
      "Allies shot/life",
      "Allies eaten/life",
      "Deaths/life",
  };
  for (int i = 0; i < kLeaderboardCount; ++i) EXPECT_EQ(At(i).LeaderboardName(), kNames[i]) << i;
}

// Values outside 0 to 3 give an empty name rather than an error. This test does not use the
// fixture, so it puts the board's status back itself.
TEST(LeaderboardStatus, Names) {
  const std::pair<int, const char*> cases[] = {
      {0, "Connecting"}, {1, "Downloading"}, {2, "Connection error"}, {3, "Success"}, {4, ""}, {-1, ""}};
  Leaderboards::Leaderboard& lb = At(0);
  const int32_t kept = lb.status;
  for (const auto& [status, name] : cases) {
    lb.status = status;
    EXPECT_EQ(lb.StatusName(), name) << status;
  }
  lb.status = kept;
}

TEST_F(LeaderboardsTest, ConnectFindsUploadsThenDownloads) {
  // Differs from the fixture's value of 1, so the check on ShownPeriod shows that Connect copied
  // the setting.
  scoring_time_interval_id.Set(3);
  std::string out;
  {
    testsupport::CaptureStreams cap;
    Leaderboards::Connect();
    out += cap.Out();
  }
  EXPECT_EQ(Leaderboards::ShownPeriod(), 3);
  EXPECT_EQ(Calls("RequestCurrentStats").size(), 1u);
  std::vector<std::string> finds;
  for (int i = 0; i < kLeaderboardCount; ++i) {
    finds.push_back(At(i).LeaderboardName() + " 2 1");
    // Marks a find that is still under way; the handler clears it when a handle arrives.
    EXPECT_TRUE(At(i).finding);
  }
  EXPECT_EQ(Calls("FindOrCreateLeaderboard"), finds);
  {
    testsupport::CaptureStreams cap;
    Pump();
    out += cap.Out();
  }
  for (int i = 0; i < kLeaderboardCount; ++i) {
    // The store starts without boards, so the service numbers them from 1 in the order asked:
    // board i gets i + 1. A handle of 0 means that there is none yet.
    EXPECT_EQ(At(i).handle, static_cast<SteamLeaderboard_t>(i + 1));
    EXPECT_FALSE(At(i).finding);
    EXPECT_EQ(At(i).status, Leaderboards::Leaderboard::kDownloading);
  }
  // Board 12 has handle 13, the first value. The third is the score, 0 because nothing was scored
  // yet; it is uploaded all the same when the handle arrives.
  EXPECT_EQ(Calls("UploadLeaderboardScore")[12], "13 1 0 0");
  EXPECT_EQ(Calls("DownloadLeaderboardEntries")[12], "13 0 0 10");
  {
    testsupport::CaptureStreams cap;
    Pump();
    out += cap.Out();
  }
  for (int i = 0; i < kLeaderboardCount; ++i) {
    ASSERT_EQ(At(i).status, Leaderboards::Leaderboard::kSuccess);
    // The one entry is the player's own, made by the upload of 0 that went out ahead of the
    // download.
    ASSERT_EQ(At(i).entries.size(), 1u);
    EXPECT_EQ(At(i).entries[0].nickname, "Player");
    EXPECT_EQ(At(i).entries[0].rank, 1);
    EXPECT_EQ(At(i).entries[0].raw.user_id, standin::kLocalUser);
  }
  // The counter starts at 1 and each finished download adds one, so 55 boards give 56.
  EXPECT_EQ(Leaderboards::RebuildCounter(), 1 + kLeaderboardCount);

  const std::vector<std::string> lines = LogLines(out);
  EXPECT_EQ(Count(lines, "Connect: Requesting current steam stats"), 1);
  EXPECT_EQ(Count(lines, "FindLeaderboard: retrieving now"), kLeaderboardCount);
  // Each find logs the handle of its call, one of its own (the service numbers calls for the whole
  // process, as the platform does).
  std::set<std::string> handles;
  // A set drops repeats, so a size of 55 below means that no two finds logged the same call.
  for (const std::string& line : lines) {
    if (line.rfind("FindLeaderboard: ", 0) == 0 && line != "FindLeaderboard: retrieving now")
      handles.insert(line);
  }
  EXPECT_EQ(handles.size(), static_cast<size_t>(kLeaderboardCount));
  for (const char* line :
       {"OnFindLeaderboard: OnFindLeaderboard Enemies shot/5m", "OnUploadScore: OnUploadScore Total/1m",
        "OnDownloadedEntries: OnDownloadedEntries Deaths/life"})
    EXPECT_EQ(Count(lines, line), 1) << line;
  EXPECT_EQ(Count(lines, "OnUploadScore: upload success"), kLeaderboardCount);
  EXPECT_EQ(Count(lines, "OnDownloadedEntries: nickname=Player score=0 rank=1"), kLeaderboardCount);
}

TEST_F(LeaderboardsTest, AnotherConnectOnlyRequestsTheStatsAgain) {
  Leaderboards::Connect();
  Pump();
  standin::ClearRecordedCalls();
  ScoreKeeper scores;
  // UploadScores connects by itself. The boards have their handles already, so this asks for the
  // stats once more and starts no find.
  Leaderboards::UploadScores(scores);
  EXPECT_TRUE(Leaderboards::Connected());
  EXPECT_EQ(Calls("RequestCurrentStats").size(), 1u);
  EXPECT_TRUE(Calls("FindOrCreateLeaderboard").empty());
}

TEST_F(LeaderboardsTest, WithoutUserStatsNothingIsSent) {
  // The second flag takes the user-stats interface away.
  RestartOver("", {false, true, false, 0, false});
  ScoreKeeper scores;
  // Window 4 and statistic 10 are board 4 * 11 + 10 = 54.
  scores.windows[4].best[10] = 3;
  testsupport::CaptureStreams cap;
  Leaderboards::UploadScores(scores);
  Leaderboards::RefreshAll();
  EXPECT_EQ(Count(LogLines(cap.Out()), "Connect: !SteamUserStats()"), 1);
  // The best value is raised even though it cannot be sent.
  EXPECT_EQ(At(54).best, 3);
  EXPECT_TRUE(standin::RecordedCalls().empty());
  EXPECT_EQ(Leaderboards::RebuildCounter(), 1);
  for (int i = 0; i < kLeaderboardCount; ++i) EXPECT_EQ(At(i).status, Leaderboards::Leaderboard::kConnecting);
}

TEST_F(LeaderboardsTest, AFailedFindIsNeverAskedAgain) {
  // The last flag makes the calls themselves fail, so the answers arrive as failures.
  RestartOver("", {false, false, false, 0, true});
  Leaderboards::Connect();
  testsupport::CaptureStreams cap;
  Pump();
  const std::vector<std::string> lines = LogLines(cap.Out());
  EXPECT_EQ(Count(lines, "OnFindLeaderboard: failed"), kLeaderboardCount);
  for (int i = 0; i < kLeaderboardCount; ++i) {
    // The flag stays set after a failure, and that is what keeps a later Connect from asking
    // again. With the handle still 0, uploads and downloads are held back too.
    EXPECT_TRUE(At(i).finding);
    EXPECT_EQ(At(i).handle, 0u);
    EXPECT_EQ(At(i).status, Leaderboards::Leaderboard::kConnecting);
  }
  EXPECT_FALSE(Leaderboards::UploadsPending());
  // The service works again from here on, so only the boards' own state can explain why nothing is
  // sent.
  standin::SetFaults({});
  standin::ClearRecordedCalls();
  ScoreKeeper scores;
  scores.windows[0].best[0] = 4;
  Leaderboards::Connect();
  Leaderboards::UploadScores(scores);
  Leaderboards::RefreshAll();
  Pump();
  EXPECT_TRUE(Calls("FindOrCreateLeaderboard").empty());
  EXPECT_TRUE(Calls("UploadLeaderboardScore").empty());
  EXPECT_TRUE(Calls("DownloadLeaderboardEntries").empty());
}

// The refresh replaces every pending download, so only its answers (failed ones here) count.
TEST_F(LeaderboardsTest, AFailedDownloadShowsAConnectionErrorAndLateAnswersAreIgnored) {
  Leaderboards::Connect();
  // Only one round, so the downloads that the find handlers started are still waiting when
  // RefreshAll replaces them.
  Pump();
  standin::SetFaults({false, false, false, 0, true});
  testsupport::CaptureStreams cap;
  Leaderboards::RefreshAll();
  // Still the starting value: starting a download does not count, only its answer does.
  EXPECT_EQ(Leaderboards::RebuildCounter(), 1);
  Pump();
  EXPECT_EQ(Count(LogLines(cap.Out()), "OnDownloadedEntries: failed"), kLeaderboardCount);
  // 1 + 55 = 56. If the replaced downloads were answered as well, the counter would reach 111.
  EXPECT_EQ(Leaderboards::RebuildCounter(), 1 + kLeaderboardCount);
  for (int i = 0; i < kLeaderboardCount; ++i) {
    EXPECT_EQ(At(i).status, Leaderboards::Leaderboard::kConnectionError);
    EXPECT_TRUE(At(i).entries.empty());
  }
  EXPECT_EQ(At(7).StatusName(), "Connection error");
}

TEST_F(LeaderboardsTest, UploadFailures) {
  Leaderboards::Connect();
  // Two rounds use up the finds and then the first uploads and downloads, so the log below holds
  // only this board's lines.
  Pump();
  Pump();
  Leaderboards::Leaderboard& lb = At(5);
  testsupport::CaptureStreams cap;
  // The call completes, but its answer reports no success, which logs "upload failure".
  lb.handle = 999;  // a handle the service does not know
  lb.UploadScore();
  Pump();
  // Now the call itself fails. The handler still runs and logs its name, but not the failure line,
  // hence three lines in all.
  standin::SetFaults({false, false, false, 0, true});
  lb.UploadScore();
  Pump();
  const std::vector<std::string> lines = LogLines(cap.Out());
  EXPECT_EQ(lines, (std::vector<std::string>{"OnUploadScore: OnUploadScore Ghosts met/1m",
                                             "OnUploadScore: upload failure",
                                             "OnUploadScore: OnUploadScore Ghosts met/1m"}));
}

TEST_F(LeaderboardsTest, UploadScoresRaisesTheBestAndSendsOnlyHigherValues) {
  ScoreKeeper scores;
  scores.windows[1].best[2] = 7;  // Allies saved/5m, index 13
  Leaderboards::UploadScores(scores);
  EXPECT_TRUE(Leaderboards::Connected());
  EXPECT_EQ(Calls("FindOrCreateLeaderboard").size(), static_cast<size_t>(kLeaderboardCount));
  EXPECT_EQ(At(13).best, 7);
  // Without a handle nothing can be uploaded yet. The 7 waits in best and goes out when the find
  // is answered.
  EXPECT_TRUE(Calls("UploadLeaderboardScore").empty());
  // Finds under way count as pending uploads, since each leads to one.
  EXPECT_TRUE(Leaderboards::UploadsPending());
  Pump();
  std::vector<std::string> uploads = Calls("UploadLeaderboardScore");
  ASSERT_EQ(uploads.size(), static_cast<size_t>(kLeaderboardCount));
  EXPECT_EQ(uploads[13], "14 1 7 0");
  EXPECT_EQ(uploads[0], "1 1 0 0");
  Pump();
  EXPECT_FALSE(Leaderboards::UploadsPending());

  // The steps build on each other. An equal 7 sends nothing, 9 is higher and is sent, and 5 leaves
  // best at 9 and sends nothing.
  const struct {
    int value;
    int best;
    std::vector<std::string> sent;
  } steps[] = {{7, 7, {}}, {9, 9, {"14 1 9 0"}}, {5, 9, {}}};
  for (const auto& step : steps) {
    standin::ClearRecordedCalls();
    scores.windows[1].best[2] = step.value;
    Leaderboards::UploadScores(scores);
    EXPECT_EQ(At(13).best, step.best);
    EXPECT_EQ(Calls("UploadLeaderboardScore"), step.sent) << step.value;
  }
}

TEST_F(LeaderboardsTest, SetViewModeIgnoresModesAboveTwo) {
  Leaderboards::EnsureConnected();
  Pump();
  Pump();
  // Negative modes are refused like those above two: nothing logged, no request, and the kind
  // stays 0.
  for (int mode : {3, -1}) {
    standin::ClearRecordedCalls();
    testsupport::CaptureStreams cap;
    Leaderboards::SetViewMode(mode);
    EXPECT_EQ(cap.Out(), "");
    EXPECT_EQ(Leaderboards::RequestKind(), 0);
    EXPECT_TRUE(standin::RecordedCalls().empty());
  }
  testsupport::CaptureStreams cap;
  Leaderboards::SetViewMode(1);
  EXPECT_EQ(LogLines(cap.Out()), std::vector<std::string>{"SetViewMode: mode=1"});
  EXPECT_EQ(Leaderboards::RequestKind(), 1);
  // Index 54 has handle 55, and the second value is the new request kind.
  EXPECT_EQ(Calls("DownloadLeaderboardEntries")[54], "55 1 0 10");
  EXPECT_EQ(At(54).status, Leaderboards::Leaderboard::kDownloading);
}

TEST_F(LeaderboardsTest, EntriesAreCutToTheRangeCountAndGetNicknames) {
  std::string friends;
  std::string scores;
  // Twenty-five friends with scores from 102 to 126, more than the ten entries a board keeps.
  for (int u = 2; u <= 26; ++u) {
    friends += " user_" + std::to_string(u) + "{ name=U" + std::to_string(u) + "; friend=1; }";
    scores += " user_" + std::to_string(u) + "=" + std::to_string(100 + u) + ";";
  }
  // user_30 has a name but is no friend, and user_31 has a score but no entry among the users. The
  // first drops out of a friends-only list, and the second gets an empty nickname.
  const std::string store =
      "users{ user_30{ name=Ann; }" + friends +
      " }\n"
      "leaderboards{ board_1{ name=Total/1m; scores{ user_30=50; user_31=40; user_1=10; } }\n"
      " board_2{ name=Enemies shot/1m; scores{" +
      scores + " } } }\n";
  struct Case {
    int kind;
    standin::Faults faults;
    // Kind 2 leaves only the player on the first board, while the second still has more than ten
    // friends to cut. Without the friends interface the entries stay and only their nicknames are
    // empty.
    size_t total, shot;
    const char* nicknames;  // of Total/1m
  } cases[] = {
      {0, {}, 3, 10, "Ann,,Player"},
      {2, {}, 1, 10, "Player"},
      {0, {false, false, true, 0, false}, 3, 10, ",,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    RestartOver(store, c.faults);
    // The boards still hold handles from the service before the restart. The reset comes before
    // the kind is set, as it belongs to the state being reset, and the kind before Connect, as the
    // downloads use it.
    Leaderboards::ResetForTest();
    Leaderboards::RequestKind() = c.kind;
    testsupport::CaptureStreams cap;
    Leaderboards::Connect();
    Pump();
    Pump();
    const std::vector<std::string> lines = LogLines(cap.Out());
    EXPECT_EQ(At(0).entries.size(), c.total);
    EXPECT_EQ(At(1).entries.size(), c.shot);
    std::string names;
    // Comparing addresses finds the first entry, so a comma goes between names only. Three empty
    // names therefore read ",,".
    for (const auto& e : At(0).entries) names += (&e == &At(0).entries[0] ? "" : ",") + e.nickname;
    EXPECT_EQ(names, c.nicknames);
    if (c.kind == 0 && !c.faults.no_friends) {
      // The entry of user_31: second with 40, behind the 50 of user_30.
      EXPECT_EQ(Count(lines, "OnDownloadedEntries: nickname= score=40 rank=2"), 1);
    }
  }
}

TEST_F(LeaderboardsTest, NeedsRebuildAfterDownloadsOrAnotherPeriod) {
  // True right after the reset, because the counter starts at 1.
  EXPECT_TRUE(Leaderboards::NeedsRebuild());
  // Both conditions have to be cleared: a counter of 0 and a shown period equal to the setting.
  // Changing only the setting then asks for a rebuild again.
  Leaderboards::RebuildCounter() = 0;
  Leaderboards::ShownPeriod() = 1;
  EXPECT_FALSE(Leaderboards::NeedsRebuild());
  scoring_time_interval_id.Set(2);
  EXPECT_TRUE(Leaderboards::NeedsRebuild());
}

TEST_F(LeaderboardsTest, CancellingBeforeShutDownLeavesNoCallIntoTheStoppedService) {
  // No Pump follows, so all 55 finds are still registered when they are cancelled.
  Leaderboards::Connect();
  EXPECT_TRUE(Leaderboards::UploadsPending());
  Leaderboards::CancelAllCalls();
  EXPECT_FALSE(Leaderboards::UploadsPending());
  {
    testsupport::CaptureStreams cap;
    SteamAPI_Shutdown();
    Leaderboards::ResetForTest();
    const std::string out = cap.Out();
    // Both the service's line about dropped registrations and its line about a late cancel contain
    // "call", so its absence rules out either.
    EXPECT_EQ(out.find("call"), std::string::npos) << out;
  }
  // Without the cancel the service drops the registrations, and the late cancels are only logged.
  ASSERT_TRUE(SteamAPI_Init());
  Leaderboards::Connect();
  testsupport::CaptureStreams cap;
  SteamAPI_Shutdown();
  // The boards still believe that their calls are registered, so the reset cancels each one
  // against a stopped service: 55 logged lines.
  Leaderboards::ResetForTest();
  const std::vector<std::string> lines = LogLines(cap.Out());
  EXPECT_EQ(Count(lines, "Stop: 55 call results still registered, dropped"), 1);
  EXPECT_EQ(Count(lines, "Running: SteamAPI_UnregisterCallResult called while the service is not running"),
            kLeaderboardCount);
}

}  // namespace leaderboards_test

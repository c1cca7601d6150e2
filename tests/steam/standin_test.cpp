/*
 * Drives the local service through the same calls a game makes and checks its answers, its record
 * of calls and its store file. A request returns a call handle, a binding is set on that handle,
 * and SteamAPI_RunCallbacks delivers the answer to a Catcher, which turns it into a line of text
 * to compare. Faults given before a start, in code or through VELTRANE_STANDIN, change how the
 * service starts and answers. Tests that write the store file by hand shut the service down first
 * and start it again afterwards, because it is read at the start and can be written at the
 * shutdown.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "steam/standin/control.h"
#include "steam/standin/service.h"
#include "steam/standin/steam_api.h"
#include "tests/steam/standin_fixture.h"
#include "tests/support/capture.h"

namespace standin_test {

using steamtest::StandinTest;

// Collects the answers its bindings receive, as text.
struct Catcher {
  // A null record is the form a failed call takes, so the line then tells only whether the failure
  // flag came with it.
  void OnFind(LeaderboardFindResult_t* r, bool io_failure) {
    got.push_back(r ? "find " + std::to_string(r->leaderboard) + " " + std::to_string(r->found)
                    : std::string("find none ") + (io_failure ? "io" : "ok"));
  }
  // The fields after the word are success, score, changed, new rank and previous rank: "upload 1 5
  // 1 1 0" is a first score of 5 that took rank 1 from no rank.
  void OnUpload(LeaderboardScoreUploaded_t* r, bool io_failure) {
    got.push_back(r ? "upload " + std::to_string(r->success) + " " + std::to_string(r->score) + " " +
                          std::to_string(r->score_changed) + " " + std::to_string(r->global_rank_new) + " " +
                          std::to_string(r->global_rank_previous)
                    : std::string("upload none ") + (io_failure ? "io" : "ok"));
  }
  // Entries are fetched through the handle in the record, inside the callback, and each is written
  // as user:rank:score. Two entries might read "download 2 5:4:20 1:5:10".
  void OnDownload(LeaderboardScoresDownloaded_t* r, bool io_failure) {
    if (!r) {
      got.push_back(std::string("download none ") + (io_failure ? "io" : "ok"));
      return;
    }
    std::string line = "download " + std::to_string(r->entry_count);
    for (int i = 0; i < r->entry_count; ++i) {
      LeaderboardEntry_t e;
      SteamUserStats()->GetDownloadedLeaderboardEntry(r->entries, i, &e, nullptr, 0);
      line += " " + std::to_string(e.user_id) + ":" + std::to_string(e.global_rank) + ":" +
              std::to_string(e.score);
    }
    got.push_back(line);
  }

  // The handle of a board, found through a pumped find.
  SteamLeaderboard_t Board(const char* name) {
    // Stays 0 when the answer is a failure or has not come after the single pump below, so a delay
    // fault makes this return 0 too.
    SteamLeaderboard_t handle = 0;
    // A receiver of its own keeps the lookup out of got and leaves the find member's binding
    // alone, so tests can look up a board without changing the lines they compare.
    struct One {
      SteamLeaderboard_t* out;
      void On(LeaderboardFindResult_t* r, bool) { *out = r ? r->leaderboard : 0; }
    } one{&handle};
    CCallResult<One, LeaderboardFindResult_t> b;
    b.Set(SteamUserStats()->FindOrCreateLeaderboard(name, kSortDescending, kDisplayNumeric), &one, &One::On);
    SteamAPI_RunCallbacks();
    return handle;
  }
  // Pumps once after the call, so without a delay fault the answer is already in got on return. A
  // test that needs several uploads before one pump has to call the interface itself.
  void Upload(SteamLeaderboard_t board, int32_t score,
              ELeaderboardUploadScoreMethod method = kUploadKeepBest) {
    upload.Set(SteamUserStats()->UploadLeaderboardScore(board, method, score, nullptr, 0), this,
               &Catcher::OnUpload);
    SteamAPI_RunCallbacks();
  }
  void Download(SteamLeaderboard_t board, ELeaderboardDataRequest kind, int start, int end) {
    download.Set(SteamUserStats()->DownloadLeaderboardEntries(board, kind, start, end), this,
                 &Catcher::OnDownload);
    SteamAPI_RunCallbacks();
  }

  // Lines stand in the order the answers arrived, and Board adds none.
  std::vector<std::string> got;
  CCallResult<Catcher, LeaderboardFindResult_t> find;
  CCallResult<Catcher, LeaderboardScoreUploaded_t> upload;
  CCallResult<Catcher, LeaderboardScoresDownloaded_t> download;
};

// Needs no running service, since ParseFaults works on the text alone. The last row shows that a
// delay that is not a number leaves 0, and that unknown and empty words do not stop the words
// after them from counting.
TEST(StandinFaultWords, ParseTable) {
  struct Case {
    const char* text;
    bool fail_start, no_user_stats, no_friends, fail_answers;
    int delay;
  } cases[] = {
      {"", false, false, false, false, 0},
      {"fail_start", true, false, false, false, 0},
      {"no_user_stats,no_friends", false, true, true, false, 0},
      {"fail_answers,delay=3", false, false, false, true, 3},
      {"delay=x,bogus,,no_friends", false, false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::CaptureStreams cap;
    standin::Faults f = standin::ParseFaults(c.text);
    EXPECT_EQ(f.fail_start, c.fail_start);
    EXPECT_EQ(f.no_user_stats, c.no_user_stats);
    EXPECT_EQ(f.no_friends, c.no_friends);
    EXPECT_EQ(f.fail_answers, c.fail_answers);
    EXPECT_EQ(f.answer_delay, c.delay);
  }
  testsupport::CaptureStreams cap;
  standin::ParseFaults("bogus");
  EXPECT_NE(cap.Out().find(") VELTRANE_STANDIN: unknown word bogus skipped\n"), std::string::npos);
}

// The braces fill Faults in the order fail_start, no_user_stats, no_friends, answer_delay,
// fail_answers. The row after the failed start also shows that a shutdown followed by new faults
// recovers from it.
TEST_F(StandinTest, FaultsTakeAwayStartOrInterfaces) {
  struct Case {
    standin::Faults faults;
    bool started, stats, friends;
  } cases[] = {
      {{}, true, true, true},
      {{true, false, false, 0, false}, false, false, false},
      {{false, true, false, 0, false}, true, false, true},
      {{false, false, true, 0, false}, true, true, false},
  };
  for (const Case& c : cases) {
    testsupport::CaptureStreams cap;
    SteamAPI_Shutdown();
    standin::SetFaults(c.faults);
    EXPECT_EQ(SteamAPI_Init(), c.started);
    EXPECT_EQ(SteamUserStats() != nullptr, c.stats);
    EXPECT_EQ(SteamFriends() != nullptr, c.friends);
  }
}

// The faults set in code take away the stats and the environment takes away the friends. Stats
// being present after the start proves that the variable replaces the earlier faults instead of
// adding to them.
TEST_F(StandinTest, EnvironmentReplacesTheFaultsAtStart) {
  SteamAPI_Shutdown();
  standin::SetFaults({false, true, false, 0, false});
  setenv("VELTRANE_STANDIN", "no_friends", 1);
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_NE(SteamUserStats(), nullptr);
  EXPECT_EQ(SteamFriends(), nullptr);
  SteamAPI_Shutdown();
  setenv("VELTRANE_STANDIN", "fail_start", 1);
  EXPECT_FALSE(SteamAPI_Init());
}

TEST_F(StandinTest, StoppedServiceGivesNullAndLogsLateCalls) {
  // Both pointers are taken while the service runs, because the accessors return null after the
  // shutdown and the late calls below need something to be made on.
  ISteamUserStats* stats = SteamUserStats();
  ISteamFriends* friends = SteamFriends();
  ASSERT_NE(stats, nullptr);
  SteamAPI_Shutdown();
  EXPECT_EQ(SteamUserStats(), nullptr);
  EXPECT_EQ(SteamFriends(), nullptr);
  testsupport::CaptureStreams cap;
  EXPECT_EQ(stats->FindOrCreateLeaderboard("Total/1m", kSortDescending, kDisplayNumeric), 0u);
  EXPECT_FALSE(stats->SetAchievement("died"));
  EXPECT_EQ(friends->GetFriendPersonaName(standin::kLocalUser), nullptr);
  SteamAPI_RunCallbacks();
  SteamAPI_UnregisterCallResult(nullptr, 5);
  // Out ends the capture, so it is read once, after the last late call.
  const std::string out = cap.Out();
  for (const char* name : {"FindOrCreateLeaderboard", "SetAchievement", "GetFriendPersonaName",
                           "SteamAPI_RunCallbacks", "SteamAPI_UnregisterCallResult"})
    EXPECT_NE(out.find(std::string(") ") + name + " called while the service is not running\n"),
              std::string::npos)
        << name;
}

TEST_F(StandinTest, AnswersComeAtTheNextPumpOrAfterTheDelay) {
  Catcher c;
  c.find.Set(SteamUserStats()->FindOrCreateLeaderboard("a", kSortDescending, kDisplayNumeric), &c,
             &Catcher::OnFind);
  EXPECT_TRUE(c.got.empty());
  SteamAPI_RunCallbacks();
  EXPECT_EQ(c.got, std::vector<std::string>{"find 1 1"});
  EXPECT_FALSE(c.find.IsActive());

  // With a delay of 2 the first two pumps deliver nothing and the third brings the answer.
  Restart({false, false, false, 2, false});
  c.got.clear();
  c.find.Set(SteamUserStats()->FindOrCreateLeaderboard("a", kSortDescending, kDisplayNumeric), &c,
             &Catcher::OnFind);
  SteamAPI_RunCallbacks();
  SteamAPI_RunCallbacks();
  EXPECT_TRUE(c.got.empty());
  SteamAPI_RunCallbacks();
  EXPECT_EQ(c.got, std::vector<std::string>{"find 1 1"});
}

TEST_F(StandinTest, OnlyTheRegisteredBindingOfAHandleGetsTheAnswer) {
  Catcher c;
  ISteamUserStats* stats = SteamUserStats();
  const SteamAPICall_t first = stats->FindOrCreateLeaderboard("a", kSortDescending, kDisplayNumeric);
  c.find.Set(first, &c, &Catcher::OnFind);
  // The binding moves on to a newer call: the older answer is dropped.
  c.find.Set(stats->FindOrCreateLeaderboard("b", kSortDescending, kDisplayNumeric), &c, &Catcher::OnFind);
  // A call nobody registers is answered to nobody.
  stats->FindOrCreateLeaderboard("c", kSortDescending, kDisplayNumeric);
  SteamAPI_RunCallbacks();
  // Board "b" has handle 2 because "a" was still created as 1, although its answer reached nobody.
  EXPECT_EQ(c.got, std::vector<std::string>{"find 2 1"});
  // Relies on call handles being handed out one after another, so the second call is first + 1.
  // The only unregistration is the one made when the binding left the first call.
  const std::string a = std::to_string(first), b = std::to_string(first + 1);
  EXPECT_EQ(StandinTest::Calls("SteamAPI_RegisterCallResult"), (std::vector<std::string>{a, b}));
  EXPECT_EQ(StandinTest::Calls("SteamAPI_UnregisterCallResult"), std::vector<std::string>{a});
}

TEST_F(StandinTest, FailedAnswersCarryNoRecordAndChangeNothing) {
  Restart({false, false, false, 0, true});
  Catcher c;
  c.find.Set(SteamUserStats()->FindOrCreateLeaderboard("a", kSortDescending, kDisplayNumeric), &c,
             &Catcher::OnFind);
  // The board number is written out as 1 because the failed find gave no handle.
  c.Upload(1, 5);
  c.Download(1, kRequestGlobal, 0, 10);
  EXPECT_EQ(c.got, (std::vector<std::string>{"find none io", "upload none io", "download none io"}));
  // Starting without faults makes the board readable, and its empty download proves that the
  // failed upload stored no score.
  Restart({});
  c.got.clear();
  const SteamLeaderboard_t board = c.Board("a");
  c.Download(board, kRequestGlobal, 0, 10);
  EXPECT_EQ(c.got, std::vector<std::string>{"download 0"});
}

// Scores of 5, 3, 8 and then a forced 2 leave 2 on the board: 3 is refused as lower than 5, 8
// replaces it, and the forced method replaces 8 although 2 is worse. The refused upload still
// succeeds, with changed at 0, while the unknown board 99 gives success 0.
TEST_F(StandinTest, UploadsKeepTheBestUnlessForced) {
  Catcher c;
  const SteamLeaderboard_t board = c.Board("Total/1m");
  ASSERT_EQ(board, 1u);
  EXPECT_EQ(c.Board("Total/1m"), board);
  // An empty name yields no board, which shows as handle 0.
  EXPECT_EQ(c.Board(""), 0u);
  c.Upload(board, 5);
  c.Upload(board, 3);
  c.Upload(board, 8);
  c.Upload(board, 2, kUploadForceUpdate);
  c.Upload(99, 7);
  EXPECT_EQ(c.got, (std::vector<std::string>{"upload 1 5 1 1 0", "upload 1 3 0 1 1", "upload 1 8 1 1 1",
                                             "upload 1 2 1 1 1", "upload 0 7 0 0 0"}));
  // Uploads are recorded with board, method and score first, including those that changed nothing;
  // keep-best appears as 1 and forced as 2.
  EXPECT_EQ(StandinTest::Calls("UploadLeaderboardScore"),
            (std::vector<std::string>{"1 1 5 0", "1 1 3 0", "1 1 8 0", "1 2 2 0", "99 1 7 0"}));
  c.got.clear();
  c.Download(board, kRequestGlobal, 0, 10);
  EXPECT_EQ(c.got, std::vector<std::string>{"download 1 1:1:2"});
}

TEST_F(StandinTest, RangesGlobalAroundTheUserAndFriends) {
  SteamAPI_Shutdown();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the service starts and reads it.
  std::ofstream(StorePath())
      << "users{ user_2{ name=Ann; friend=1; } user_3{ name=Bob; friend=0; } }\n"
         "leaderboards{ board_1{ name=Total/1m; scores{ user_2=50; user_3=40; user_4=30;"
         " user_5=20; user_1=10; user_6=5; } } }\n";
  ASSERT_TRUE(SteamAPI_Init());
  // Global ranges count from 0 and leave out the end: 0 to 3 gives ranks 1 to 3. Around the user
  // they are offsets from the user's own rank 5, so -1 to 1 gives ranks 4 and 5. Friends come back
  // in full whatever the range, with the user included, Bob left out, and global ranks kept.
  struct Case {
    ELeaderboardDataRequest kind;
    int start, end;
    const char* answer;
  } cases[] = {
      {kRequestGlobal, 0, 3, "download 3 2:1:50 3:2:40 4:3:30"},
      {kRequestGlobal, 4, 10, "download 2 1:5:10 6:6:5"},
      {kRequestGlobal, 10, 20, "download 0"},
      {kRequestGlobalAroundUser, -1, 1, "download 2 5:4:20 1:5:10"},
      {kRequestGlobalAroundUser, 0, 10, "download 2 1:5:10 6:6:5"},
      {kRequestFriends, 0, 1, "download 2 2:1:50 1:5:10"},
  };
  for (const Case& k : cases) {
    Catcher c;
    c.Download(1, k.kind, k.start, k.end);
    EXPECT_EQ(c.got, std::vector<std::string>{k.answer}) << k.kind << " " << k.start << " " << k.end;
  }
  ISteamFriends* friends = SteamFriends();
  EXPECT_STREQ(friends->GetFriendPersonaName(standin::kLocalUser), "Player");
  EXPECT_STREQ(friends->GetFriendPersonaName(2), "Ann");
  // User 4 has a score but no entry under users, so there is no name to give.
  EXPECT_EQ(friends->GetFriendPersonaName(4), nullptr);
}

TEST_F(StandinTest, ASecondServiceServesWhatWasStored) {
  Catcher c;
  const SteamLeaderboard_t board = c.Board("Deaths/life");
  c.Upload(board, 7);
  SteamUserStats()->SetAchievement("killed friendly");
  SteamUserStats()->SetAchievement("died");
  SteamAPI_Shutdown();
  // StoreStats was not called, so the shutdown alone has to write the achievements. They come out
  // in sorted order, not in the order they were set.
  EXPECT_EQ(StandinTest::Read(StorePath()),
            "achievements{\n  achievement_1=died;\n  achievement_2=killed friendly;\n}\n"
            "leaderboards{\n  board_1{\n    display=1;\n    name=Deaths/life;\n    sort=2;\n"
            "    scores{\n      user_1=7;\n    }\n  }\n}\n");
  ASSERT_TRUE(SteamAPI_Init());
  Catcher again;
  EXPECT_EQ(again.Board("Deaths/life"), board);
  again.Download(board, kRequestGlobal, 0, 10);
  EXPECT_EQ(again.got, std::vector<std::string>{"download 1 1:1:7"});
  // Looks into the service's own store, as the achievements are checked there rather than through
  // the interface.
  EXPECT_EQ(standin::TheService().store.Achievements(), (std::set<std::string>{"died", "killed friendly"}));
}

// While the service runs, the file is written when the program stores its stats after a new achievement
// and at the pump after an upload that changed a score (a burst of uploads written once); an unchanged
// score or an achievement set before writes nothing.
TEST_F(StandinTest, StoredStatsAndChangedScoresReachTheFileAtOnce) {
  const std::string died = "achievements{\n  achievement_1=died;\n}\n";
  SteamUserStats()->SetAchievement("died");
  EXPECT_EQ(access(StorePath().c_str(), F_OK), -1) << "set, not yet stored";
  EXPECT_TRUE(SteamUserStats()->StoreStats());
  EXPECT_EQ(StandinTest::Read(StorePath()), died);

  Catcher c;
  const SteamLeaderboard_t board = c.Board("Deaths/life");
  // Called directly because Catcher::Upload pumps after each score, and both uploads have to be
  // waiting for the same pump.
  SteamUserStats()->UploadLeaderboardScore(board, kUploadKeepBest, 7, nullptr, 0);
  SteamUserStats()->UploadLeaderboardScore(board, kUploadKeepBest, 9, nullptr, 0);
  EXPECT_EQ(StandinTest::Read(StorePath()), died) << "written at the next pump";
  SteamAPI_RunCallbacks();
  EXPECT_EQ(StandinTest::Read(StorePath()),
            died +
                "leaderboards{\n  board_1{\n    display=1;\n    name=Deaths/life;\n    sort=2;\n"
                "    scores{\n      user_1=9;\n    }\n  }\n}\n");

  // With the file gone, any later write shows as the file coming back. The 8 uploaded next is
  // below the stored 9 and must not cause one.
  ASSERT_EQ(unlink(StorePath().c_str()), 0);
  c.Upload(board, 8);
  SteamAPI_RunCallbacks();
  EXPECT_EQ(access(StorePath().c_str(), F_OK), -1) << "no better score, nothing written";
  // The game reports an achievement and stores the stats at every scoring event.
  SteamUserStats()->SetAchievement("died");
  EXPECT_TRUE(SteamUserStats()->StoreStats());
  EXPECT_EQ(access(StorePath().c_str(), F_OK), -1) << "an achievement set before, nothing written";
}

TEST_F(StandinTest, ABrokenStoreIsSetAsideNeverOverwritten) {
  const char* broken[] = {
      "leaderboards{ =5; }",                                // no name
      "leaderboards{ board_x{ name=a; } }",                 // not a board
      "leaderboards{ board_1{ scores{ user_1=many; } } }",  // not a score
      "stray=1;",
  };
  // The spare names run .broken, .broken.2, .broken.3 and so on, since each earlier one is still
  // taken. The counter starts at 1 and is raised before use, so the second round expects
  // .broken.2.
  std::string aside = StorePath() + ".broken";
  int n = 1;
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    SteamAPI_Shutdown();
    std::ofstream(StorePath()) << text;
    testsupport::CaptureStreams cap;
    ASSERT_TRUE(SteamAPI_Init());
    const std::string out = cap.Out();
    const std::string line = "Store file " + StorePath() + " is broken (";
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_NE(out.find("), set aside as " + aside + "\n"), std::string::npos) << out;
    EXPECT_EQ(StandinTest::Read(aside), text);
    Catcher c;
    // Handle 1 shows that numbering began again from an empty store. The next shutdown writes this
    // board to the store path, where the next round's broken text replaces it.
    EXPECT_EQ(c.Board("fresh"), 1u);
    aside = StorePath() + ".broken." + std::to_string(++n);
  }
  SteamAPI_Shutdown();
  // After the last round the fresh store is saved under the normal name, so a broken file does not
  // stop later saving.
  EXPECT_NE(StandinTest::Read(StorePath()).find("name=fresh;"), std::string::npos);
}

// A dangling link holding the first spare name is passed over, not replaced.
TEST_F(StandinTest, ABrokenStorePassesOverADanglingLink) {
  SteamAPI_Shutdown();
  std::ofstream(StorePath()) << "stray=1;";
  const std::string link = StorePath() + ".broken";
  // The target does not exist, so a check that follows the link would find nothing and take the
  // name for free.
  ASSERT_EQ(symlink("missing", link.c_str()), 0);
  testsupport::CaptureStreams cap;
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_NE(cap.Out().find("), set aside as " + StorePath() + ".broken.2\n"), std::string::npos) << cap.Out();
  EXPECT_EQ(StandinTest::Read(StorePath() + ".broken.2"), "stray=1;");
  // readlink adds no terminating zero, so the buffer starts zeroed and its last byte is held back.
  // The 7 expected below is the length of "missing".
  char target[16] = {};
  EXPECT_EQ(readlink(link.c_str(), target, sizeof target - 1), 7);
  EXPECT_STREQ(target, "missing");
}

}  // namespace standin_test

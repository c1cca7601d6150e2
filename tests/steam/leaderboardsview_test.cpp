// The leaderboards table built from the leaderboards' state: header, rows until one shows no entry,
// statuses in an empty column's first row, the entry texts, the period brought into range.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_spacer.h"
#include "glhelper/gu/gu_text.h"
#include "settings/settings.h"
#include "steam/leaderboards.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/steam/online_layer_helpers.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "world/leaderboards.h"

namespace leaderboardsview_test {

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

// Eleven cells, one per statistic, matching the eleven names in HeaderRow. A test that expects
// other statuses copies this row and overwrites single cells.
const Row kConnecting(11, "Connecting");
const Row kEmptyRow(11, "");

// The text of the first label in the subtree; "?" without one.
static std::string TextIn(gu::UINode* node) {
  // The node itself is tried before its children, so the search runs depth first and a label
  // passed in directly gives its own text.
  if (auto* t = dynamic_cast<gu::TextNode*>(node)) return t->text.Get();
  gu::UINode* first = node->GetFirstChild();
  for (gu::UINode* c = first; c; c = c->GetNext()) {
    const std::string text = TextIn(c);
    if (text != "?") return text;
    // Siblings form a ring: the last child's GetNext is the first child again. Without this check
    // the loop would never end; the null test in the loop head only covers a node without
    // children.
    if (c->GetNext() == first) break;
  }
  return "?";
}

// Cell texts row by row, the header first; a spacer reads as "".
static Table Cells(gu::UINode* grid) {
  // Starts with one empty row, because the header's cells come before any row break.
  Table table(1);
  gu::UINode* first = grid->GetFirstChild();
  for (gu::UINode* c = first; c; c = c->GetNext()) {
    if (dynamic_cast<gu::GridNextRowNode*>(c)) {
      table.emplace_back();
    } else if (dynamic_cast<gu::SpacerNode*>(c)) {
      // Spacers are told apart before TextIn is asked, which would return "?" for a node without a
      // label.
      table.back().push_back("");
    } else {
      table.back().push_back(TextIn(c));
    }
    if (c->GetNext() == first) break;
  }
  return table;
}

static Leaderboards::LeaderboardEntry Entry(int rank, const std::string& nickname, int score) {
  Leaderboards::LeaderboardEntry e;
  e.rank = rank;
  e.nickname = nickname;
  e.score = score;
  return e;
}

class LeaderboardsViewTest : public testsupport::KindFixture<testsupport::DisplayTest> {
 protected:
  void SetUp() override {
    KindFixture::SetUp();
    Leaderboards::ResetForTest();
    // The leaderboards are given their statistic and period when they connect.
    for (int i = 0; i < Leaderboards::kLeaderboardCount; ++i) {
      // Board i belongs to statistic i % 11 and period i / 11, so board 27 is statistic 5 of
      // period 2. Board() computes the same index the other way round: 2 * 11 + 5.
      Leaderboards::At(i).statistic = i % Leaderboards::kStatCount;
      Leaderboards::At(i).period = i / Leaderboards::kStatCount;
    }
  }

  void TearDown() override {
    // The setting and the leaderboards are global, so a value left here would reach the next test.
    scoring_time_interval_id.ResetToDefault();
    Leaderboards::ResetForTest();
    KindFixture::TearDown();
  }

  Leaderboards::Leaderboard& Board(int period, int stat) {
    return Leaderboards::At(period * Leaderboards::kStatCount + stat);
  }

  // Builds the table as the per-frame update does, into a host on top of the node stack.
  Table Build() {
    // Each call needs an empty root, since some tests build several times and the checks below
    // expect the grid to be the root's only child.
    NewManager();
    gu::BeginAlign(*mgr, "", "");
    testsupport::CaptureStreams cap;
    Leaderboards::BuildView(*mgr, "leaderboards_table");
    out = cap.Out();
    // Only the host is left on the stack, so BuildView closed everything it opened.
    EXPECT_EQ(mgr->stack.size(), 1u);
    gu::EndAlign(*mgr);
    gu::UINode* grid = mgr->root->GetFirstChild();
    EXPECT_NE(dynamic_cast<gu::GridNode*>(grid), nullptr);
    // In a ring of siblings an only child is its own next.
    EXPECT_EQ(grid->GetNext(), grid) << "one grid";
    EXPECT_EQ(static_cast<gu::GridNode*>(grid)->max_columns, 0);
    return Cells(grid);
  }

  std::string out;
};

TEST_F(LeaderboardsViewTest, WithoutDownloadsOneRowOfConnectingStatuses) {
  ASSERT_EQ(scoring_time_interval_id.Get(), 1);
  EXPECT_EQ(Build(), (Table{steamtest::HeaderRow("5m"), kConnecting}));
  EXPECT_THAT(out, ::testing::ContainsRegex("^\\([0-9]+:BuildView\\) BuildView\n"));
  EXPECT_EQ(Leaderboards::RebuildCounter(), 0);
  EXPECT_EQ(Leaderboards::ShownPeriod(), 1);
}

TEST_F(LeaderboardsViewTest, AnEmptyColumnShowsItsStatusUnlessItsDownloadSucceeded) {
  Board(1, 0).status = Leaderboards::Leaderboard::kSuccess;
  Board(1, 1).status = Leaderboards::Leaderboard::kDownloading;
  Board(1, 2).status = Leaderboards::Leaderboard::kConnectionError;
  // A status outside the named ones leaves the cell empty, just as success does.
  Board(1, 3).status = 9;
  // The other periods' boards are not shown.
  Board(0, 4).entries = {Entry(1, "Ann", 5)};
  Row statuses = kConnecting;
  statuses[0] = "";
  statuses[1] = "Downloading";
  statuses[2] = "Connection error";
  statuses[3] = "";
  EXPECT_EQ(Build(), (Table{steamtest::HeaderRow("5m"), statuses}));
}

TEST_F(LeaderboardsViewTest, ColumnsRunUntilTheFirstRowWithoutEntries) {
  scoring_time_interval_id.Set(2);
  // Column 4 gets scores 120, 119 and 118, the second without a nickname; column 9 gets ten
  // entries scoring 10 down to 1.
  for (int i = 0; i < 3; ++i) Board(2, 4).entries.push_back(Entry(i + 1, i == 1 ? "" : "Ann", 120 - i));
  for (int i = 0; i < 10; ++i) Board(2, 9).entries.push_back(Entry(i + 1, "Bo", 10 - i));
  Board(2, 4).status = Board(2, 9).status = Leaderboards::Leaderboard::kSuccess;
  Board(2, 0).status = Leaderboards::Leaderboard::kConnectionError;
  const Table table = Build();
  ASSERT_EQ(table.size(), 12u);  // the header, 10 rows of entries, one empty row
  EXPECT_EQ(table[0], steamtest::HeaderRow("20m"));
  Row first = kConnecting;
  first[0] = "Connection error";
  first[4] = "#1 Ann : 120";
  first[9] = "#1 Bo : 10";
  EXPECT_EQ(table[1], first);
  // Statuses stand in the first row only, so the columns without entries are blank from here on.
  EXPECT_EQ(table[2], (Row{"", "", "", "", "#2 : 119", "", "", "", "", "#2 Bo : 9", ""}));
  EXPECT_EQ(table[3][4], "#3 Ann : 118");
  // Column 4 has run out after three entries while column 9 goes on: row 4 reads "#4 Bo : 7", as
  // 11 - 4 = 7.
  for (size_t r = 4; r <= 10; ++r) {
    Row expected = kEmptyRow;
    expected[9] = "#" + std::to_string(r) + " Bo : " + std::to_string(11 - static_cast<int>(r));
    EXPECT_EQ(table[r], expected) << r;
  }
  EXPECT_EQ(table[11], kEmptyRow);
}

TEST_F(LeaderboardsViewTest, EntryTexts) {
  struct Case {
    int rank;
    const char* nickname;
    int score;
    const char* text;
  };
  for (const Case& c :
       {Case{1, "", 0, "#1 : 0"}, Case{3, "Ann", 120, "#3 Ann : 120"}, Case{12, "A B", -4, "#12 A B : -4"}}) {
    // The assignment replaces the previous case's entry. The board's status is left as reset, so
    // an entry is shown whatever the download status says.
    Board(1, 0).entries = {Entry(c.rank, c.nickname, c.score)};
    EXPECT_EQ(Build()[1][0], c.text);
  }
}

TEST_F(LeaderboardsViewTest, ThePeriodIsBroughtIntoRangeInTheSettingItself) {
  struct Case {
    int setting;
    int period;
    const char* name;
  };
  // Periods run from 0 to 4: 7 is lowered to 4 and -2 raised to 0, while 3, 4 and 0 stay as they
  // are.
  for (const Case& c :
       {Case{7, 4, "life"}, Case{-2, 0, "1m"}, Case{3, 3, "hour"}, Case{4, 4, "life"}, Case{0, 0, "1m"}}) {
    scoring_time_interval_id.Set(c.setting);
    // Set to a nonzero value first, so that the zero expected below can only come from the build.
    Leaderboards::RebuildCounter() = 3;
    EXPECT_EQ(Build()[0], steamtest::HeaderRow(c.name)) << c.setting;
    EXPECT_EQ(scoring_time_interval_id.Get(), c.period);
    EXPECT_EQ(Leaderboards::ShownPeriod(), c.period);
    EXPECT_EQ(Leaderboards::RebuildCounter(), 0);
    EXPECT_FALSE(Leaderboards::NeedsRebuild());
  }
}

}  // namespace leaderboardsview_test

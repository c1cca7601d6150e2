// The scores page: one page per window whose value labels follow the score cells.
#include <string>
#include <vector>

#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_text.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/support/display_harness.h"
#include "world/scorekeeper.h"

namespace {

// The texts of the text nodes below n, depth first.
void CollectTexts(gu::UINode* n, std::vector<std::string>& out) {
  // A node's own text goes in before those of its children, which gives the order that Expected
  // relies on.
  if (auto* t = dynamic_cast<gu::TextNode*>(n)) out.push_back(t->text.Get());
  gu::UINode* first = n->GetFirstChild();
  if (!first) return;
  gu::UINode* c = first;
  // Siblings form a ring in which the last one leads back to the first, so the end is found by
  // comparing with the first child, after at least one pass.
  do {
    CollectTexts(c, out);
    c = c->GetNext();
  } while (c != first);
}

// Builds the page once in SetUp and then reads its node tree again at each call of Pages, so a
// test sees what the labels show at that moment, without rebuilding anything.
class ScoreKeeperPage : public testsupport::KindFixture<testsupport::DisplayTest> {
 protected:
  void SetUp() override {
    KindFixture::SetUp();
    NewManager();
    testsupport::CaptureStreams cap;
    sk.BuildScoresPage(*mgr);
  }

  // The pages of the pager, each as the texts of its labels.
  std::vector<std::vector<std::string>> Pages() {
    std::vector<std::vector<std::string>> pages;
    auto* pager = dynamic_cast<gu::PagerNode*>(mgr->root.get());
    EXPECT_NE(pager, nullptr);
    // EXPECT_NE does not leave the function, so a root of another type has to be turned away here.
    if (!pager) return pages;
    gu::UINode* first = pager->GetFirstChild();
    gu::UINode* c = first;
    do {
      pages.emplace_back();
      CollectTexts(c, pages.back());
      c = c->GetNext();
    } while (c != first);
    return pages;
  }

  // The texts of a page with the statistic's values as given and every other value 0.
  static std::vector<std::string> Expected(int window, int stat, const std::string& cur,
                                           const std::string& max) {
    // Three heading texts come first, then label, current and best for each statistic. The current
    // value of statistic k is therefore at 3 + 3k + 1 and its best at 3 + 3k + 2. A stat of -1
    // matches no row and leaves all values at "0".
    std::vector<std::string> texts = {ScoreWindowCaption(window), "    cur", "max"};
    for (int k = 0; k < ScoreKeeper::kStatCount; ++k) {
      texts.push_back(ScoreStatName(k) + ":");
      texts.push_back(k == stat ? cur : "0");
      texts.push_back(k == stat ? max : "0");
    }
    return texts;
  }

  ScoreKeeper sk;
};

TEST_F(ScoreKeeperPage, OnePagePerWindowWithAllStatistics) {
  EXPECT_TRUE(mgr->stack.empty());
  EXPECT_TRUE(mgr->debug_s.empty());
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 5u);
  for (int w = 0; w < ScoreKeeper::kWindowCount; ++w) EXPECT_EQ(pages[w], Expected(w, -1, "", "")) << w;
}

TEST_F(ScoreKeeperPage, ValueLabelsFollowTheCounts) {
  sk.AddEvent(kScoreBonuses, 1);
  sk.AddEvent(kScoreBonuses, 1);
  // At 60.5 s both bonuses are too old for the 60 s window, whose current value falls to 0 while
  // its best stays 2. The last window still counts them.
  sk.Update(60.5);
  auto pages = Pages();
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(pages[0][3 + 3 * kScoreBonuses + 1], "0");
  EXPECT_EQ(pages[0][3 + 3 * kScoreBonuses + 2], "2");
  EXPECT_EQ(pages[4][3 + 3 * kScoreBonuses + 1], "2");
  EXPECT_EQ(pages[4][3 + 1], std::to_string(sk.windows[4].current[kScoreTotal]));
  EXPECT_EQ(pages[0][3 + 2], std::to_string(sk.windows[0].best[kScoreTotal]));

  // No Update follows: AddEvent alone must already have changed the labels. The death empties the
  // other counts and then counts as 1 in each window.
  sk.AddEvent(kScoreDeaths, 1);
  pages = Pages();
  for (int w = 0; w < ScoreKeeper::kWindowCount; ++w) {
    EXPECT_EQ(pages[w][3 + 3 * kScoreBonuses + 1], "0") << w;
    EXPECT_EQ(pages[w][3 + 3 * kScoreDeaths + 1], "1") << w;
  }
}

}  // namespace

#include "glhelper/gu/gu_pager.h"

#include <string>
#include <vector>

#include "glhelper/gu/gu_grid.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/glhelper/gu/gu_probe_node.h"

namespace {

using testsupport::ProbeNode;
using Names = std::vector<std::string>;

class GuPager : public testsupport::KindTest {
 protected:
  // A pager bound to a shared selection, with pages p0, p1, ... of sizes (10 + i, 20 - i).
  void Build(int count, const std::string& style = "") {
    NewManager(style);
    selected = Shared<int>(0, "_pager/selected");
    pager = StrongPtr<gu::PagerNode>(new gu::PagerNode(*mgr));
    for (int i = 0; i < count; ++i) AddPage(nullptr);
  }
  ProbeNode* AddPage(gu::UINode* before) {
    const double i = static_cast<double>(pages.size());
    auto* p = new ProbeNode("p" + std::to_string(pages.size()), &log, {10 + i, 20 - i}, {i, 1}, mgr.get());
    pages.push_back(p);
    pager->InsertChildren(p, before);
    return p;
  }
  void Select(int k) {
    testsupport::CaptureStreams cap;
    Write(selected, k);
  }
  std::string Current() {
    auto* p = dynamic_cast<ProbeNode*>(pager->GetCurrentPage());
    return p ? p->name : "-";
  }

  // First, so the nodes that write to it on destruction go before it.
  Names log;
  StrongPtr<gu::DataUncached<int>> selected;
  StrongPtr<gu::PagerNode> pager;
  std::vector<ProbeNode*> pages;
};

TEST_F(GuPager, CountsTheSelectionAroundTheRingOfPages) {
  Build(3);
  // In sequence, so lookups also walk backwards from the page found last.
  const std::vector<std::pair<int, std::string>> steps = {
      {0, "p0"}, {2, "p2"}, {4, "p1"},   {1, "p1"}, {-1, "-"},
      {5, "p2"}, {3, "p0"}, {100, "p1"}, {2, "p2"}, {-7, "-"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.first);
    Select(s.first);
    EXPECT_EQ(Current(), s.second);
  }
}

TEST_F(GuPager, MeasuresRoutesAndPrioritisesTheCurrentPageOnly) {
  Build(3);
  Select(4);
  EXPECT_EQ(Measure(*pager, {0, 0}), V(11, 19));
  EXPECT_EQ(pager->GetPriority(), V(1, 1));
  pages[1]->handles_mouse = true;
  EXPECT_TRUE(pager->DispatchMouse({3, 4}, 0, Mouse(1), Mouse(0)));
  ASSERT_EQ(pages[1]->mouse.size(), 1u);
  EXPECT_EQ(pages[1]->mouse[0].at, V(3, 4));
  EXPECT_TRUE(pages[0]->mouse.empty());
  EXPECT_TRUE(pages[2]->mouse.empty());
  pager->BroadcastDown();
  EXPECT_EQ(log, (Names{"broadcast p1"}));

  // Nothing selected: no size, no priority, no mouse.
  Select(-1);
  gu::DrawParams p = Offer({100, 100});
  p.used_size = {-3, -3};
  pager->Draw(p);
  EXPECT_EQ(p.used_size, V(-3, -3));
  EXPECT_EQ(pager->GetPriority(), V(0, 0));
  EXPECT_FALSE(pager->DispatchMouse({3, 4}, 0, Mouse(1), Mouse(0)));
}

TEST_F(GuPager, AnUnboundSelectionShowsTheFirstPage) {
  NewManager();
  pager = StrongPtr<gu::PagerNode>(new gu::PagerNode(*mgr));
  EXPECT_EQ(pager->GetCurrentPage(), nullptr);
  AddPage(nullptr);
  AddPage(nullptr);
  EXPECT_EQ(Current(), "p0");
  EXPECT_TRUE(pager->AcceptsChildren());
}

TEST_F(GuPager, MeasuresItsLargestPageWhenTheStyleAsks) {
  Build(3, "_pager{calculate_max_size=1;}");
  Select(1);
  EXPECT_EQ(Measure(*pager, {0, 0}), V(12, 20));
  // A caller's larger start value stays.
  gu::DrawParams p = Offer({0, 0});
  p.used_size = {30, 1};
  pager->Draw(p);
  EXPECT_EQ(p.used_size, V(30, 20));
  // Drawing draws and sizes the current page alone.
  gu::DrawParams d = Offer({0, 0}, 1);
  pager->Draw(d);
  EXPECT_EQ(d.used_size, V(11, 19));
  EXPECT_EQ(log, (Names{"draw p1"}));
}

TEST_F(GuPager, AChangeIsLoggedAndDropsTheEnclosingLayout) {
  Build(2);
  StrongPtr<gu::GridNode> grid(new gu::GridNode(*mgr, 0));
  grid->InsertChildren(pager.get(), nullptr);
  EXPECT_EQ(Measure(*grid, {0, 0}), V(10, 20));
  EXPECT_FALSE(grid->rows.empty());
  testsupport::CaptureStreams cap;
  Write(selected, 1);
  EXPECT_EQ(cap.Out(), "selected changed\n");
  EXPECT_TRUE(grid->rows.empty());
  EXPECT_EQ(Measure(*grid, {0, 0}), V(11, 19));
}

TEST_F(GuPager, AddingOrRemovingAPageCountsFromTheFirstAgain) {
  Build(3);
  Select(2);
  EXPECT_EQ(Current(), "p2");
  AddPage(pages[0]);  // p3 becomes the first page
  EXPECT_EQ(Current(), "p1");
  pages[3]->Disconnect();
  EXPECT_EQ(Current(), "p2");
  pages[0]->Disconnect();  // p1, p2 remain; 2 wraps to p1
  EXPECT_EQ(Current(), "p1");
}

TEST_F(GuPager, APageTakenAwayUnnoticedIsNeverReturned) {
  Build(3);
  Select(1);
  EXPECT_EQ(Current(), "p1");
  // The pages move to another parent as a whole ring; the pager is not told.
  StrongPtr<ProbeNode> other(new ProbeNode("other", &log));
  pages[0]->RebaseAllSiblings(other.get(), nullptr);
  EXPECT_EQ(pager->GetCurrentPage(), nullptr);
  other->RemoveAllChildren();
  AddPage(nullptr);
  Select(1);
  EXPECT_EQ(Current(), "p3");  // wraps on a ring of one
  // Cleared without notice: the pages are destroyed and the cache must not reach them.
  pager->RemoveAllChildren();
  EXPECT_EQ(pager->GetCurrentPage(), nullptr);
  EXPECT_EQ(Measure(*pager, {5, 5}), V(0, 0));
}

TEST_F(GuPager, PassesOnlyTheCurrentPagesRectangles) {
  Build(2);
  StrongPtr<ProbeNode> parent(new ProbeNode("parent", &log));
  parent->InsertChildren(pager.get(), nullptr);
  Select(1);
  pager->ShowRect(pages[0], 1, 2, 3, 4);
  EXPECT_TRUE(parent->shown.empty());
  pager->ShowRect(pages[1], 1, 2, 3, 4);
  EXPECT_EQ(parent->shown, (std::vector<double>{1, 2, 3, 4}));
}

}  // namespace

#include "glhelper/gu/gu_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "glhelper/gu/gu_grid.h"
#include "glhelper/window/baseglutils.h"
#include "tests/glhelper/gu/gu_probe_node.h"
#include "tests/support/capture.h"
#include "utils/log.h"

namespace {

using testsupport::ProbeNode;
using Names = std::vector<std::string>;

// Counts align passes the way the align node does, as many per draw as asked.
class AlignLike : public ProbeNode {
 public:
  using ProbeNode::ProbeNode;
  void Draw(gu::DrawParams& p) override {
    ProbeNode::Draw(p);
    GetManager()->align_draw_calls += draws;
    GetManager()->align_size_calls += sizes;
  }
  int draws = 0;
  int sizes = 0;
};

class GuManager : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = GetContextWrapper();
    ASSERT_NE(ctx, nullptr);
    testsupport::CaptureStreams cap;
    mgr = std::make_unique<gu::UIManager>();
  }
  void TearDown() override {
    testsupport::CaptureStreams cap;
    mgr.reset();
  }

  StrongPtr<AlignLike> SetRoot() {
    StrongPtr<AlignLike> r(new AlignLike("R", &log, {}, {}, mgr.get()));
    mgr->root = r;
    return r;
  }

  ContextWrapper* ctx = nullptr;
  std::unique_ptr<gu::UIManager> mgr;
  Names log;
};

TEST_F(GuManager, WithoutARootDrawsNothingAndIgnoresTheMouse) {
  mgr->Connect(ctx);
  testsupport::CaptureStreams cap;
  ctx->draw_screen_event.Send(ctx);
  ctx->mouse_event.Send(ctx);
  ctx->char_event.Send(ctx);
  EXPECT_EQ(cap.Out(), "");
}

TEST_F(GuManager, DrawsTheRootWithTheWindowSizeAndNoClipping) {
  StrongPtr<AlignLike> r = SetRoot();
  ctx->width = 320;
  ctx->height = 200;
  // The application's receiver connects first and runs before the tree is drawn.
  struct App {
    void OnDraw(ContextWrapper*) { log->push_back("app"); }
    Names* log;
  } app{&log};
  EventReceiverFunc<App, ContextWrapper*, &App::OnDraw> app_draw(&app, &ctx->draw_screen_event);
  mgr->Connect(ctx);
  ctx->draw_screen_event.Send(ctx);
  EXPECT_EQ(log, (Names{"app", "draw R"}));
  ASSERT_EQ(r->drawn.size(), 1u);
  const gu::DrawParams& p = r->drawn[0];
  EXPECT_EQ(p.pos, (math3::Vec2<double>(0, 0)));
  EXPECT_EQ(p.size, (math3::Vec2<double>(320, 200)));
  EXPECT_EQ(p.clip_low, (math3::Vec2<double>(-1e20, -1e20)));
  EXPECT_EQ(p.clip_high, (math3::Vec2<double>(1e20, 1e20)));
  EXPECT_EQ(p.draw_flag, 1);
}

TEST_F(GuManager, ReportsAlignPassCountsWhenTheyChange) {
  StrongPtr<AlignLike> r = SetRoot();
  mgr->Connect(ctx);
  struct Frame {
    int draws;
    int sizes;
    std::string out;
  };
  const std::vector<Frame> frames = {
      {2, 0, "align_draw_calls=2\n"},
      {2, 0, ""},
      {3, 4, "align_draw_calls=3\nalign_size_calls=4\n"},
      {3, 4, ""},
      {0, 4, "align_draw_calls=0\n"},
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    r->draws = frames[i].draws;
    r->sizes = frames[i].sizes;
    testsupport::CaptureStreams cap;
    ctx->draw_screen_event.Send(ctx);
    EXPECT_EQ(cap.Out(), frames[i].out);
  }
}

TEST_F(GuManager, MouseReachesTheRootAsPointerOverEvenOutsideTheWindow) {
  StrongPtr<AlignLike> r = SetRoot();
  mgr->Connect(ctx);
  ctx->mouse_now = {-15, 7, 0, 1};
  ctx->mouse_sent = {-15, 7, 0, 0};
  ctx->mouse_event.Send(ctx);
  ASSERT_EQ(r->mouse.size(), 1u);
  EXPECT_EQ(r->mouse[0].at, (math3::Vec2<double>(-15, 7)));
  EXPECT_EQ(r->mouse[0].event, 0);
  EXPECT_TRUE(r->IsHovered());
}

// A press that comes after a change of the layout and before the frame that draws it (the second of two
// clicks in one poll, the first having switched a page) meets the widgets where that frame shows them.
TEST_F(GuManager, AMouseEventAfterALayoutChangeMeetsTheNewLayout) {
  StrongPtr<gu::GridNode> grid(new gu::GridNode(*mgr, 1));
  mgr->root = grid;
  StrongPtr<ProbeNode> a(new ProbeNode("A", &log, {50, 20}, {}, mgr.get()));
  StrongPtr<ProbeNode> b(new ProbeNode("B", &log, {50, 20}, {}, mgr.get()));
  b->handles_mouse = true;
  grid->InsertChildren(a.get(), nullptr);
  grid->InsertChildren(b.get(), nullptr);
  mgr->Connect(ctx);
  ctx->draw_screen_event.Send(ctx);
  const int measured = b->measures;
  const uint64_t sizes = mgr->align_size_calls;

  // Unchanged, the mouse finds the drawn layout and lays out nothing.
  ctx->mouse_now = {10, 25, 0, 0};
  ctx->mouse_sent = ctx->mouse_now;
  ctx->mouse_event.Send(ctx);
  ASSERT_EQ(b->mouse.size(), 1u);
  EXPECT_EQ(b->mouse[0].at, (math3::Vec2<double>(10, 5)));
  EXPECT_EQ(b->measures, measured);

  // A grows by ten pixels: B moves down by as much.
  a->min_size.y = 30;
  a->NotifyParent();
  log.clear();
  ctx->mouse_now = {10, 35, 0, 1};
  ctx->mouse_event.Send(ctx);
  ASSERT_EQ(b->mouse.size(), 2u);
  EXPECT_EQ(b->mouse[1].at, (math3::Vec2<double>(10, 5)));
  EXPECT_GT(b->measures, measured);
  // Measured only: nothing is drawn outside the frame, and the frame's pass counts stay.
  EXPECT_EQ(log, Names{});
  EXPECT_EQ(mgr->align_size_calls, sizes);
}

TEST_F(GuManager, KeepsItsControllers) {
  StrongPtr<gu::Controller> c(new gu::Controller());
  mgr->AddController(c);
  EXPECT_EQ(c->RefCount(), 2);
  mgr.reset();
  EXPECT_EQ(c->RefCount(), 1);
}

TEST_F(GuManager, DestructionPrintsItsLineFirstAndDisconnects) {
  struct Loud : ProbeNode {
    using ProbeNode::ProbeNode;
    ~Loud() override { utils::OutLine("~" + name); }
  };
  mgr->root = StrongPtr<Loud>(new Loud("R", nullptr));
  mgr->Connect(ctx);
  testsupport::CaptureStreams cap;
  mgr.reset();
  ctx->draw_screen_event.Send(ctx);
  ctx->mouse_event.Send(ctx);
  EXPECT_EQ(cap.Out(), "UIManager::~UIManager()\n~R\n");
}

TEST(ManagerDeath, ConnectNeedsAContext) {
  EXPECT_DEATH(
      {
        gu::UIManager m;
        m.Connect(nullptr);
      },
      "context");
}

}  // namespace

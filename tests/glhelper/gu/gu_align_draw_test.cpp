// Drawing through aligns: placement under a translated modelview, clipping with the scissor box, and
// scroll bars that follow a scrolled view.
#include <memory>
#include <string>
#include <vector>

#include "glhelper/gu/gu_align.h"
#include "tests/glhelper/gu/gu_draw_fixture.h"
#include "tests/glhelper/gu/gu_placed_node.h"
#include "tests/support/display_harness.h"

namespace {

using testsupport::CaptureStreams;
using V = math3::Vec2<double>;
using Names = std::vector<std::string>;

// Paints its whole used size red.
class Filler : public testsupport::PlacedNode {
 public:
  using PlacedNode::PlacedNode;
  void Draw(gu::DrawParams& p) override {
    PlacedNode::Draw(p);
    if (!p.draw_flag) return;
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2d(0, 0);
    glVertex2d(p.used_size.x, 0);
    glVertex2d(p.used_size.x, p.used_size.y);
    glVertex2d(0, p.used_size.y);
    glEnd();
  }
};

class GuAlignDraw : public testsupport::DrawFixture {
 protected:
  void TearDown() override {
    {
      CaptureStreams cap;
      aligns.clear();
    }
    DrawFixture::TearDown();
  }

  // An align built inside the style section, with a filler child of the given size.
  gu::AlignNode* Make(const std::string& section, V child_min, V child_priority = {}) {
    CaptureStreams cap;
    mgr->style.EnterSection(section);
    aligns.emplace_back(new gu::AlignNode(*mgr));
    mgr->style.LeaveSection();
    fillers.push_back(new Filler(section + ".child", &log, child_min, child_priority, mgr.get()));
    aligns.back()->InsertChildren(fillers.back(), nullptr);
    return aligns.back().get();
  }
  static gu::DrawParams Params(V size, V low = {-1e20, -1e20}, V high = {1e20, 1e20}) {
    gu::DrawParams p;
    p.size = size;
    p.clip_low = low;
    p.clip_high = high;
    p.draw_flag = 1;
    return p;
  }
  // Whether the pixel at (x, y), counted from the top left, is red.
  static bool Red(int x, int y) { return Pixel(x, y)[0] > 128; }

  Names log;
  std::vector<StrongPtr<gu::AlignNode>> aligns;
  std::vector<Filler*> fillers;
};

TEST_F(GuAlignDraw, DrawsTheChildAtItsPlaceAndPublishesIt) {
  NewManager();
  auto drawn_at = Shared<V>({0, 0}, "_align/draw_position");
  auto visible = Shared<V>({0, 0}, "_align/scrollbar_size_out");
  gu::AlignNode* a = Make("", {20, 10});
  gu::DrawParams p = Params({40, 30}, {0, 0}, {40, 30});
  p.pos = {5, 6};
  a->Draw(p);
  EXPECT_EQ(p.used_size, V(40, 30));
  Filler* f = fillers[0];
  ASSERT_EQ(f->drawn.size(), 1u);
  EXPECT_EQ(f->at, V(10, 10));
  EXPECT_EQ(f->drawn[0].pos, V(15, 16));
  EXPECT_EQ(f->drawn[0].size, V(40, 30));
  EXPECT_EQ(f->drawn[0].clip_low, V(-10, -10));
  EXPECT_EQ(f->drawn[0].clip_high, V(30, 20));
  EXPECT_FALSE(f->scissor_on);
  EXPECT_EQ(drawn_at->value, V(15, 16));
  EXPECT_EQ(visible->value, V(1, 1));
  EXPECT_TRUE(Red(10, 10));
  EXPECT_TRUE(Red(29, 19));
  EXPECT_FALSE(Red(30, 10));
  EXPECT_FALSE(Red(10, 20));
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(V(m[12], m[13]), V(0, 0));
}

TEST_F(GuAlignDraw, MeasuresBeforeItDrawsAndCountsBothPasses) {
  NewManager();
  gu::AlignNode* outer = Make("", {20, 10});
  gu::AlignNode* inner = Make("", {20, 10});
  fillers[0]->Disconnect();
  outer->InsertChildren(inner, nullptr);
  gu::DrawParams p = Params({40, 30});
  outer->Draw(p);
  EXPECT_EQ(mgr->align_draw_calls, 2u);
  EXPECT_EQ(mgr->align_size_calls, 1u);
  EXPECT_EQ(fillers[1]->measures, 3);
}

TEST_F(GuAlignDraw, ClipsAnOverflowingChildToItsWindow) {
  NewManager("_align{can_clip_y=1;}");
  auto clip = Shared<V>({0, -20}, "_align/clip_offset");
  auto pos = Shared<V>({0, 0}, "_align/scrollbar_pos");
  auto visible = Shared<V>({0, 0}, "_align/scrollbar_size_out");
  gu::AlignNode* a = Make("", {20, 120});
  // The parent clips too: its box comes back after the child.
  gu::DrawParams p = Params({20, 40}, {0, 0}, {30, 50});
  a->Draw(p);
  EXPECT_EQ(p.used_size, V(20, 40));
  Filler* f = fillers[0];
  ASSERT_EQ(f->drawn.size(), 1u);
  EXPECT_EQ(f->at, V(0, -20));
  EXPECT_EQ(f->drawn[0].pos, V(0, -20));
  EXPECT_EQ(f->drawn[0].clip_low, V(0, 20));
  EXPECT_EQ(f->drawn[0].clip_high, V(20, 60));
  EXPECT_TRUE(f->scissor_on);
  EXPECT_EQ(std::vector<GLint>(f->scissor, f->scissor + 4), (std::vector<GLint>{0, 24, 20, 40}));
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 14, 30, 50}));
  EXPECT_EQ(visible->value, V(1, 1.0 / 3));
  EXPECT_EQ(pos->value, V(0, 0.25));
  // The child is cut at the align's edge: 20 x 40 of its 20 x 120 show.
  EXPECT_TRUE(Red(0, 0));
  EXPECT_TRUE(Red(19, 39));
  EXPECT_FALSE(Red(19, 40));
  EXPECT_FALSE(Red(20, 0));

  // Out of range: a measuring pass keeps it, drawing clamps it and writes it back.
  Write(clip, V(-5, -500));
  gu::DrawParams m = Params({20, 40});
  m.draw_flag = 0;
  a->Draw(m);
  EXPECT_EQ(clip->value, V(-5, -500));
  gu::DrawParams d = Params({20, 40});
  a->Draw(d);
  EXPECT_EQ(clip->value, V(0, -80));
  EXPECT_EQ(pos->value, V(0, 1));
  EXPECT_EQ(fillers[0]->drawn.back().pos, V(0, -80));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GuAlignDraw, ScrollBarsFollowTheViewAndScrollIt) {
  // The scroll box's wiring: the view publishes its visible fraction and scrolls by the shared position;
  // the bar's thumb sits at that position, is as long as the fraction and can be dragged.
  NewManager("view{_align{can_clip_y=1;}} bar{_align{force_min_size=1;drag_mode=1;}}");
  auto pos = Shared<V>({0, 0}, "view/_align/scrollbar_pos");
  auto fraction = Shared<V>({1, 1}, "view/_align/scrollbar_size_out");
  mgr->style.InsertValue("bar/_align/proportions", pos);
  mgr->style.InsertValue("bar/_align/scrollbar_size_in", fraction);
  gu::AlignNode* view = Make("view", {20, 160});
  gu::AlignNode* bar = Make("bar", {10, 10}, {1, 1});
  Filler* content = fillers[0];
  Filler* thumb = fillers[1];
  // The view is 20 x 40 with the bar of 10 x 40 beside it.
  auto frame = [&] {
    gu::DrawParams v = Params({20, 40});
    view->Draw(v);
    glPushMatrix();
    glTranslated(20, 0, 0);
    gu::DrawParams b = Params({10, 40});
    b.pos = {20, 0};
    bar->Draw(b);
    glPopMatrix();
  };
  frame();
  EXPECT_EQ(fraction->value, V(1, 0.25));
  // The thumb: its minimum of 10 and a quarter of the 30 units beyond it.
  EXPECT_EQ(thumb->drawn.back().size, V(10, 17.5));
  EXPECT_EQ(thumb->drawn.back().pos, V(20, 0));

  // Three wheel steps over the view move it by 60 of its 120 hidden units, and the thumb half-way.
  {
    CaptureStreams cap;
    view->DispatchMouse({10, 10}, 0, Mouse(0, 2), Mouse(0, 5));
    EXPECT_EQ(cap.Out(), "-60\n");
  }
  EXPECT_EQ(pos->value, V(0, 0.5));
  frame();
  EXPECT_EQ(content->drawn.back().pos, V(0, -60));
  EXPECT_EQ(thumb->drawn.back().pos, V(20, 11));

  // Dragging the thumb down by 5.625 of the bar's 22.5 free units scrolls the view to three quarters.
  bar->DispatchMouse({5, 15}, 0, Mouse(1), Mouse(0));
  bar->DispatchMouse({5, 20.625}, 0, Mouse(1), Mouse(1));
  EXPECT_EQ(pos->value, V(0, 0.75));
  frame();
  EXPECT_EQ(content->drawn.back().pos, V(0, -90));
  EXPECT_EQ(thumb->drawn.back().pos, V(20, 16));
}

}  // namespace

#include "glhelper/gu/gu_slider.h"

#include <string>
#include <vector>

#include "glhelper/gu/gu_builder.h"
#include "tests/glhelper/gu/gu_draw_fixture.h"
#include "tests/glhelper/gu/gu_probe_node.h"
#include "tests/support/display_harness.h"  // named: GL tests run without leak checks

namespace {

using testsupport::CaptureStreams;

class GuSlider : public testsupport::DrawFixture {
 protected:
  void TearDown() override {
    slider = nullptr;
    parent = nullptr;
    DrawFixture::TearDown();
  }
  // A slider inside a parent, with its value and click event in the style; a handle image of the size
  // when one is given.
  gu::SliderNode* Make(V handle = {0, 0}, const std::string& style = "") {
    slider = nullptr;
    parent = nullptr;
    NewManager(style);
    value = Shared<float>(0, "_slider/value");
    if (handle.x > 0) {
      mgr->style.SetValueFromText(
          "_slider/texture0", Image(static_cast<int>(handle.x), static_cast<int>(handle.y), {255, 255, 255}));
    }
    CaptureStreams cap;
    mgr->ConnectEvent(mOnClick, "_slider/on_click");
    parent = StrongPtr<gu::UINode>(new testsupport::ProbeNode("parent", nullptr, {}, {}, mgr.get()));
    slider = StrongPtr<gu::SliderNode>(new gu::SliderNode(*mgr));
    parent->InsertChildren(slider.get(), nullptr);
    return slider.get();
  }
  void OnClickEvent(gu::GUIEvent&) { ++clicks; }

  // One mouse event at x through the node's entry; returns what went to standard output.
  std::string MouseAt(double x, int event, int now, int before) {
    CaptureStreams cap;
    EXPECT_TRUE(slider->DispatchMouse({x, 5}, event, Mouse(now), Mouse(before)));
    return cap.Out();
  }

  int clicks = 0;
  EventReceiverFunc<GuSlider, gu::GUIEvent&, &GuSlider::OnClickEvent> mOnClick{this};
  StrongPtr<gu::DataUncached<float>> value;
  StrongPtr<gu::UINode> parent;
  StrongPtr<gu::SliderNode> slider;
};

TEST_F(GuSlider, NeverGrowsTallerThanItsMinimum) {
  gu::SliderNode* s = Make();
  EXPECT_EQ(s->texture_size, V(0, 0));
  EXPECT_EQ(Measure(*s, {200, 50}), V(200, 0));
  EXPECT_EQ(s->drawn_size, V(200, 0));
  EXPECT_EQ(s->state_pressed_value.Get(), 1);
  EXPECT_FALSE(s->dragging);
  s = Make({}, "_slider{min_size=10 6; max_size=100 30; priority=1 0;}");
  EXPECT_EQ(Measure(*s, {200, 50}), V(100, 6));
  EXPECT_EQ(Measure(*s, {2, 2}), V(10, 6));
  EXPECT_EQ(s->GetPriority(), V(1, 0));
  s = Make({40, 20}, "_slider{max_size=100 30;}");
  EXPECT_EQ(s->texture_size, V(40, 20));
  EXPECT_EQ(Measure(*s, {10, 50}), V(40, 20));
  EXPECT_EQ(s->max_size, V(100, 20));
}

// A handle 40 pixels wide on a slider measured 200 wide travels 160 pixels.
TEST_F(GuSlider, TheHandleFollowsThePointerFromWhereItWasGrabbed) {
  struct Step {
    const char* what;
    double x;
    int event, now, before;
    float value;
    float grab;
  };
  struct Case {
    const char* name;
    V handle;
    float start;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"on_the_handle",
       {40, 20},
       0.5f,
       {{"press", 100, 0, 1, 0, 0.5f, 20},
        {"move", 150, 0, 1, 1, 0.8125f, 20},
        {"beyond_the_right", 400, 1, 1, 1, 1, 20},
        {"beyond_the_left", -50, 1, 1, 1, 0, 20},
        {"back", 60, 0, 1, 1, 0.25f, 20}}},
      // A press beside the handle centres the handle on the pointer as far as it goes.
      {"beside_the_handle",
       {40, 20},
       0.5f,
       {{"press", 10, 0, 1, 0, 0, 20}, {"move", 120, 0, 1, 1, 0.625f, 20}}},
      {"right_of_the_handle", {40, 20}, 0, {{"press", 130, 0, 1, 0, 0.6875f, 20}}},
      // Without an image the value follows the pointer directly.
      {"no_image", {0, 0}, 0.3f, {{"press", 50, 0, 1, 0, 0.25f, 0}, {"move", 150, 0, 1, 1, 0.75f, 0}}},
      // Button 0 counts also with other buttons held.
      {"other_buttons_too", {0, 0}, 0, {{"press", 100, 0, 5, 4, 0.5f, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.handle);
    Measure(*slider, {200, 20});
    value->value = c.start;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.what);
      EXPECT_EQ(MouseAt(s.x, s.event, s.now, s.before), "");
      EXPECT_FLOAT_EQ(value->value, s.value);
      EXPECT_FLOAT_EQ(slider->grab_offset, s.grab);
      EXPECT_TRUE(slider->dragging);
      EXPECT_TRUE(parent->IsHovered());
      EXPECT_EQ(slider->state.Get(), 1);
      parent->SetHovered(false);
    }
  }
}

TEST_F(GuSlider, TheReleaseClicksWhereverThePointerIs) {
  for (int event : {0, 1}) {
    SCOPED_TRACE(event);
    Make();
    Measure(*slider, {100, 10});
    MouseAt(30, 0, 1, 0);
    EXPECT_EQ(slider->hover_state.Get(), 1);
    EXPECT_EQ(MouseAt(30, event, 0, 1), "Box::OnClick()\n");
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(slider->dragging);
    EXPECT_EQ(slider->state.Get(), 0);
    EXPECT_EQ(slider->hover_state.Get(), event == 1 ? 0 : 1);
    clicks = 0;
  }
}

// The last move of a quick drag can come with the release: the handle still goes there.
TEST_F(GuSlider, TheReleaseTakesTheLastMoveOfTheDrag) {
  Make({40, 20});
  Measure(*slider, {200, 20});
  value->value = 0.5f;
  MouseAt(100, 0, 1, 0);
  EXPECT_EQ(MouseAt(150, 0, 0, 1), "Box::OnClick()\n");
  EXPECT_FLOAT_EQ(value->value, 0.8125f);
  EXPECT_FALSE(slider->dragging);
}

// A move and a press that reach the window together reach a slider still marked hovered as one event
// that tells it the pointer left: the press belongs to the widget under the pointer.
TEST_F(GuSlider, APressOutsideStartsNoDrag) {
  Make({40, 20});
  Measure(*slider, {200, 20});
  value->value = 0.75f;
  MouseAt(140, 0, 0, 0);
  EXPECT_EQ(MouseAt(-300, 1, 1, 0), "");
  EXPECT_FLOAT_EQ(value->value, 0.75f);
  EXPECT_FALSE(slider->dragging);
  EXPECT_EQ(slider->state.Get(), 0);
  EXPECT_EQ(MouseAt(-300, 1, 0, 1), "");
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(value->value, 0.75f);
}

TEST_F(GuSlider, StateSetFromOutsideReturnsToOffAtTheNextButtonUp) {
  Make();
  Measure(*slider, {100, 10});
  slider->state.Set(1);
  EXPECT_EQ(MouseAt(30, 0, 0, 0), "");
  EXPECT_EQ(slider->state.Get(), 0);
  EXPECT_FLOAT_EQ(value->value, 0);
  // Changed during a drag: the release does not click, the drag stays set, but only a held button moves.
  MouseAt(30, 0, 1, 0);
  slider->state.Set(0);
  EXPECT_EQ(MouseAt(60, 0, 0, 1), "");
  EXPECT_TRUE(slider->dragging);
  EXPECT_FLOAT_EQ(value->value, 0.3f);
  MouseAt(80, 0, 1, 1);
  EXPECT_FLOAT_EQ(value->value, 0.8f);
}

TEST_F(GuSlider, SlidersOfAGroupCountTheirPressedValuesUp) {
  NewManager("radio{g{state_pressed_value=3;}}");
  CaptureStreams cap;
  gu::BeginRadioGroup(*mgr, "g");
  StrongPtr<gu::SliderNode> a(new gu::SliderNode(*mgr));
  StrongPtr<gu::SliderNode> b(new gu::SliderNode(*mgr));
  gu::EndRadioGroup(*mgr);
  EXPECT_EQ(a->state_pressed_value.Get(), 3);
  EXPECT_EQ(b->state_pressed_value.Get(), 4);
}

// A 16 x 8 handle on a slider 64 wide travels 48 pixels.
TEST_F(GuSlider, DrawsTheHandleAtTheValueInTheColourOfItsLook) {
  const Rgb none{0, 0, 0}, blue{0, 0, 255}, light{0, 128, 255}, red{255, 0, 0};
  struct Case {
    const char* name;
    float value;
    int hover, state;
    int left;
    Rgb color;
  };
  const std::vector<Case> cases = {
      {"middle", 0.5f, 0, 0, 24, blue},
      {"left_end", 0, 1, 0, 0, light},
      {"beyond_right", 1.7f, 0, 1, 48, red},
      {"beyond_left", -2, -1, 0, 0, blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make({16, 8});
    value->value = c.value;
    slider->hover_state.Set(c.hover);
    slider->state.Set(c.state);
    Clear(0, 0, 0);
    EXPECT_EQ(DrawAt(*slider, {64, 30}), V(64, 8));
    if (c.left > 0) {
      EXPECT_EQ(Pixel(c.left - 1, 4), none);
    }
    EXPECT_EQ(Pixel(c.left, 0), c.color);
    EXPECT_EQ(Pixel(c.left + 15, 7), c.color);
    if (c.left + 16 < kWidth) {
      EXPECT_EQ(Pixel(c.left + 16, 4), none);
    }
    EXPECT_EQ(Pixel(c.left + 8, 8), none);
  }
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(GuSlider, WithoutAnImageOrInAMeasuringPassNothingShows) {
  Make({}, "_slider{min_size=0 10;}");
  value->value = 0.5f;
  EXPECT_EQ(DrawAt(*slider, {64, 30}), V(64, 10));
  Make({16, 8});
  EXPECT_EQ(Measure(*slider, {64, 30}), V(64, 8));
  Make({16, 8}, "_slider{draw=0;}");
  EXPECT_EQ(DrawAt(*slider, {64, 30}), V(64, 8));
  for (int x : {0, 10, 32, 63}) EXPECT_EQ(Pixel(x, 4), (Rgb{0, 0, 0}));
}

}  // namespace

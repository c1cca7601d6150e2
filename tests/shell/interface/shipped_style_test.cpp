// The whole interface built with the shipped style file, every page included: it builds without a
// complaint, every slider's range holds the default of its setting, the switches toggle, each radio
// group numbers its buttons from 0, no text field's box joins a radio group, every slider shows a knob
// and follows a drag, the wheel steps the number beside every slider, the menu's panel leaves the scene
// around its page, and the texts of every page keep apart on a small and a large screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_controllers.h"
#include "glhelper/window/glfw27.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "tests/shell/interface/e2e_targets.h"
#include "tests/shell/interface/page_fixture.h"
#include "tests/shell/interface/widget_walk.h"
#include "tests/ui/clicks.h"

namespace shipped_style_test {

using uitest::ButtonHolding;
using uitest::Subtree;

class ShippedStyleInterfaceTest : public uitest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    ResetGroups();
    devel_devel_mode_enabled.Set(1);
    Build();
  }

  void TearDown() override {
    ResetGroups();
    PageTest::TearDown();
  }

  // The settings the sliders show, at their defaults as in a fresh user folder.
  static void ResetGroups() {
    testsupport::CaptureStreams quiet;
    std::vector<StrongPtr<gu::DataAbstract, true>> values;
    for (const char* group : {"/sound/", "/music_visualizer/"}) GetOptions().CollectValues(group, values);
    for (const auto& value : values) value->ResetToDefault();
  }

  std::vector<gu::BoxNode*> Boxes() {
    std::vector<gu::BoxNode*> boxes;
    for (gu::UINode* n : Subtree(gui->mUIManager.root.get()))
      if (auto* box = dynamic_cast<gu::BoxNode*>(n)) boxes.push_back(box);
    return boxes;
  }
};

TEST_F(ShippedStyleInterfaceTest, BuildsEveryPageWithoutComplaint) {
  EXPECT_EQ(err, "");
  EXPECT_EQ(out.find("cant get"), std::string::npos) << out;
  for (int page = 0; page < 10; ++page) EXPECT_NE(Page(page), nullptr) << page;
}

TEST_F(ShippedStyleInterfaceTest, EverySliderRangeHoldsItsDefault) {
  int sliders = 0;
  for (const auto& controller : gui->mUIManager.controllers) {
    auto* bridge = dynamic_cast<gu::SliderValueBridge*>(controller.get());
    if (!bridge) continue;
    ++sliders;
    const float low = bridge->low.Get(), high = bridge->high.Get(), value = bridge->value.Get();
    EXPECT_LT(low, high) << "slider " << sliders;
    EXPECT_LE(low, value) << "slider " << sliders;
    EXPECT_GE(high, value) << "slider " << sliders;
  }
  // Display 3, Visuals 8, Sound&Music 7, Controls 3.
  EXPECT_EQ(sliders, 21);
}

TEST_F(ShippedStyleInterfaceTest, SwitchesToggle) {
  for (const char* text : {"Swap sides", "Softer tonemapping", "Workaround for Radeon 1950",
                           "Fancy explosions", "Fancy death effects", "Voxels", "Geometry shader",
                           "Static Nebula", "Dynamic Reactor", "Pause", "Reverse X", "Reverse Y",
                           "Incremental throttle", "Pause on alt tab", "Display score", "Draw debug info"}) {
    gu::TextNode* label = uitest::FindLabel(gui->mUIManager.root.get(), text);
    ASSERT_NE(label, nullptr) << text;
    gu::BoxNode* box = ButtonHolding(label);
    ASSERT_NE(box, nullptr) << text;
    EXPECT_EQ(box->button_mode.Get(), 1) << text;
  }
}

// A pressed value carried over from elsewhere shifts a group's numbering, and a field's box in a group
// lights up with the group's choices.
TEST_F(ShippedStyleInterfaceTest, RadioGroupsNumberTheirButtonsAndLeaveTheFieldsOut) {
  std::map<const gu::DataAbstract*, std::vector<int>> groups;
  for (gu::BoxNode* box : Boxes())
    if (box->button_mode.Get() == 2) groups[box->state.data.get()].push_back(box->state_pressed_value.Get());
  // The notebook's page buttons and the ten groups of the pages without a capture device or leaderboards.
  EXPECT_GE(groups.size(), 11u);
  for (const auto& [state, pressed] : groups) {
    EXPECT_EQ(pressed.front(), 0);
    for (size_t i = 1; i < pressed.size(); ++i) EXPECT_GT(pressed[i], pressed[i - 1]);
  }
  for (gu::UINode* n : Subtree(gui->mUIManager.root.get())) {
    auto* text = dynamic_cast<gu::TextNode*>(n);
    if (!text || !text->editable) continue;
    gu::BoxNode* box = ButtonHolding(text);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->button_mode.Get(), 0) << text->text.Get();
  }
}

// Where a label's glyphs lie on screen in the last frame: from its first to its last non-blank
// character, as tall as its line.
struct TextExtent {
  std::string text;
  double x0, y0, x1, y1;
};

// The texts of the menu drawn in the last frame; an align not drawn keeps the position it was given.
static std::vector<TextExtent> DrawnTexts(gu::UINode* root, const math3::Vec2<double>& not_drawn) {
  std::vector<TextExtent> texts;
  for (gu::UINode* n : Subtree(root)) {
    auto* label = dynamic_cast<gu::TextNode*>(n);
    auto* align = label ? dynamic_cast<gu::AlignNode*>(label->GetParent()) : nullptr;
    if (!align || align->draw_position.Get() == not_drawn) continue;
    const std::string text = label->shown_text;
    const size_t first = text.find_first_not_of(" \n"), last = text.find_last_not_of(" \n");
    if (first == std::string::npos || label->char_positions.size() <= last + 1) continue;
    const math3::Vec2<double> at = align->draw_position.Get();
    texts.push_back({text, at.x + label->char_positions[first].x, at.y,
                     at.x + label->char_positions[last + 1].x, at.y + label->drawn_size.y});
  }
  return texts;
}

struct ScreenCase {
  int width, height;
};

// Every slider of every page, as a player meets it: a knob on a track wide enough to aim at, and a drag
// from its middle to three quarters along moves its value about three quarters up its range.
TEST_F(ShippedStyleInterfaceTest, EverySliderHasAKnobAndFollowsADragOnEveryPage) {
  uitest::E2eScreen screen(1000, 600);
  int dragged = 0;
  for (int page = 0; page < 10; ++page) {
    gui->mSelectedPage.Set(page);
    uitest::RunFrames(1);
    for (gu::SliderNode* slider : widget_walk::NodesOf<gu::SliderNode>(Page(page))) {
      SCOPED_TRACE("page " + std::to_string(page) + ", slider " + std::to_string(dragged));
      EXPECT_GT(slider->texture_size.x, 0);
      EXPECT_GE(slider->drawn_size.x, 150);
      auto* frame = dynamic_cast<gu::AlignNode*>(slider->GetParent());
      ASSERT_NE(frame, nullptr);
      const math3::Vec2<double> at = frame->draw_position.Get();
      const double y = at.y + slider->drawn_size.y / 2;
      testsupport::CaptureStreams quiet;
      glfw27::OnCursorPos(glfw27::Window(), at.x + slider->drawn_size.x / 2, y);
      uitest::RunFrames(1);
      glfw27::OnMouseButton(glfw27::Window(), 0, GLFW_PRESS, 0);
      uitest::RunFrames(1);
      glfw27::OnCursorPos(glfw27::Window(), at.x + slider->drawn_size.x * 3 / 4, y);
      uitest::RunFrames(1);
      glfw27::OnMouseButton(glfw27::Window(), 0, GLFW_RELEASE, 0);
      uitest::RunFrames(1);
      EXPECT_NEAR(slider->value.Get(), 0.75, 0.05);
      ++dragged;
    }
  }
  EXPECT_EQ(dragged, 21);
}

// The number beside a slider is a field for the same setting; a notch of the wheel over it, up then
// down, moves the setting by the field's step and back, on every page.
TEST_F(ShippedStyleInterfaceTest, TheWheelStepsTheNumberBesideEverySlider) {
  uitest::E2eScreen screen(1000, 600);
  std::map<const gu::DataAbstract*, gu::SliderValueBridge*> sliders;
  for (const auto& controller : gui->mUIManager.controllers)
    if (auto* bridge = dynamic_cast<gu::SliderValueBridge*>(controller.get()))
      sliders[bridge->value.data.get()] = bridge;
  int stepped = 0;
  for (int page = 0; page < 10; ++page) {
    gui->mSelectedPage.Set(page);
    uitest::RunFrames(1);
    for (gu::TextNode* field : widget_walk::NodesOf<gu::TextNode>(Page(page))) {
      const auto slider = sliders.find(field->text.data.get());
      if (!field->editable || slider == sliders.end()) continue;
      SCOPED_TRACE("page " + std::to_string(page) + ", field " + std::to_string(stepped));
      const gu::DataRef<float>& value = slider->second->value;
      const double step = field->numeric_scroll_delta_abs;
      EXPECT_GT(step, 0);
      math3::Vec2<int> at;
      ASSERT_TRUE(uitest::LocateNode(gui->mUIManager, field, &at));
      const double before = value.Get();
      double up = 0, down = 0;
      {
        testsupport::CaptureStreams quiet;
        uitest::WheelAt(at, 1);
        up = value.Get();
        uitest::WheelAt(at, -1);
        down = value.Get();
      }
      EXPECT_NEAR(up, before + step, 1e-4);
      EXPECT_NEAR(down, before, 1e-4);
      ++stepped;
    }
  }
  // Display 3, Visuals 8, Sound&Music 5 (the volumes have no number), Controls 3.
  EXPECT_EQ(stepped, 19);
}

// The menu's panel takes the size of the page it shows, so the scene shows around it: on the larger
// screen most of it.
TEST_F(ShippedStyleInterfaceTest, ThePanelLeavesTheSceneAroundItsPage) {
  uitest::E2eScreen screen(1920, 1080);
  gu::BoxNode* panel = widget_walk::MenuPanel(*gui);
  ASSERT_NE(panel, nullptr);
  for (int page = 0; page < 10; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    gui->mSelectedPage.Set(page);
    uitest::RunFrames(1);
    EXPECT_GT(panel->texture_size.x, 0);
    EXPECT_LT(panel->drawn_size.x * panel->drawn_size.y, 1920 * 1080 / 3);
  }
}

class TextsKeepApart : public ShippedStyleInterfaceTest, public ::testing::WithParamInterface<ScreenCase> {};

// Side by side, two texts of a page keep a gap a reader sees; no two texts overlap.
TEST_P(TextsKeepApart, OnEveryPage) {
  constexpr double kGap = 6;
  const math3::Vec2<double> not_drawn(-1e9, -1e9);
  uitest::E2eScreen screen(GetParam().width, GetParam().height);
  gu::UINode* root = gui->mUIManager.root.get();
  for (int page = 0; page < 10; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    gui->mSelectedPage.Set(page);
    uitest::RunFrames(1);
    for (gu::UINode* n : Subtree(root))
      if (auto* align = dynamic_cast<gu::AlignNode*>(n)) align->draw_position.Set(not_drawn);
    uitest::RunFrames(1);
    const std::vector<TextExtent> texts = DrawnTexts(root, not_drawn);
    EXPECT_GT(texts.size(), 10u);
    for (size_t i = 0; i < texts.size(); ++i) {
      for (size_t j = i + 1; j < texts.size(); ++j) {
        const TextExtent &a = texts[i], &b = texts[j];
        const bool rows_overlap = a.y0 < b.y1 && b.y0 < a.y1;
        const double gap = std::max(b.x0 - a.x1, a.x0 - b.x1);
        EXPECT_TRUE(!rows_overlap || gap >= kGap)
            << "\"" << a.text << "\" at " << a.x0 << "," << a.y0 << " and \"" << b.text << "\" at " << b.x0
            << "," << b.y0 << " are " << gap << " px apart";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, TextsKeepApart,
                         ::testing::Values(ScreenCase{1000, 600}, ScreenCase{1920, 1080}),
                         [](const ::testing::TestParamInfo<ScreenCase>& p) {
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace shipped_style_test

// The whole interface built with the shipped style file, every page included: it builds without a
// complaint, every slider's range holds the default of its setting, the switches toggle, each radio
// group numbers its buttons from 0, and no text field's box joins a radio group.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "glhelper/gu/gu_controllers.h"
#include "tests/ui/page_fixture.h"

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

}  // namespace shipped_style_test

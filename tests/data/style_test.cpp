// Checks the shipped widget style file: it loads cleanly, holds the values the composites need and none
// that break the event wiring.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "glhelper/config/stylemanager.h"
#include "tests/support/capture.h"

namespace {

const std::string kStyle = std::string(VELTRANE_SOURCE_DIR) + "/data/style.txt";

class ShippedStyle : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(kStyle);
    ASSERT_TRUE(in.good()) << kStyle;
    testsupport::CaptureStreams cap;
    style.Load(in);
    errors = cap.Err();
  }
  // Reads a value through the cascade after entering the sections as the builder would.
  std::string Lookup(const std::vector<std::string>& sections, const std::string& key) {
    for (const std::string& s : sections) style.EnterSection(s);
    std::string v = style.GetString(key);
    for (size_t i = 0; i < sections.size(); ++i) style.LeaveSection();
    return v;
  }
  gu::StyleManager style;
  std::string errors;
};

// Every slot anywhere in the tree, with its section path.
void Walk(const gu::StyleEntry& e, const std::string& path, std::vector<std::string>& out) {
  for (const auto& slot : e.slots) out.push_back(path + slot.first);
  for (const auto& child : e.children) Walk(*child.second, path + child.first + "/", out);
}

TEST_F(ShippedStyle, LoadsWithoutErrors) {
  EXPECT_EQ(errors, "");
}

TEST_F(ShippedStyle, HoldsNoForbiddenValues) {
  std::vector<std::string> slots;
  Walk(*style.CurrentSection(), "", slots);
  ASSERT_FALSE(slots.empty());
  for (const std::string& s : slots) {
    const std::string last = s.substr(s.rfind('/') + 1);
    EXPECT_NE(last, "on_click") << s;
    EXPECT_NE(last, "on_enter") << s;
    EXPECT_NE(s, "state_pressed_value");
    EXPECT_EQ(s.find("radio/state_pressed_value"), std::string::npos) << s;
  }
}

TEST_F(ShippedStyle, CompositesFindTheirValues) {
  struct Case {
    std::vector<std::string> sections;
    std::string key, expected;
  };
  const std::vector<Case> cases = {
      // A text field's label is editable, a plain label is not.
      {{"text_ctrl", "text_ctrl_text", "text_label_button", "box", "text_label"}, "editable", "1"},
      {{"text_label"}, "editable", ""},
      {{"slider"}, "low", "0"},
      {{"slider"}, "high", "1"},
      {{"spin_ctrl"}, "increment", "1"},
      {{"spin_ctrl"}, "multiplier", "1"},
      // The game view's switch of the menu composite.
      {{"notebook_box", "box"}, "draw_to_screen_fb", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.sections, c.key), c.expected) << c.key;
  EXPECT_NE(Lookup({"box"}, "textcolor0"), "");
}

}  // namespace

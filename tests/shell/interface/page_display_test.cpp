// The Display page: what each radio button stores, the native label, the custom size fields outside the
// mode group, synchronisation reaching the swap interval, the restart check when the menu is left, and
// the number rows.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/interface/page_fixture.h"

namespace page_display_test {

using uitest::AfterLabel;
using uitest::ButtonHolding;
using uitest::FindLabel;
using uitest::PageTest;
using uitest::Press;

constexpr int kDisplayPage = 1;

// Counts the change notifications of one value.
struct Heard {
  void On(gu::DataRef<int>&) { ++count; }
  int count = 0;
  EventReceiverFunc<Heard, gu::DataRef<int>&, &Heard::On> receiver{this};
};

}  // namespace page_display_test

// Mesa's software GLX on Xvfb reports a swap interval of 0 whatever is asked, so the test reads the
// request where it reaches the window library; this definition stands in front of the library's own.
static int requested_swap_interval = -1;
extern "C" void glfwSwapInterval(int interval) {
  requested_swap_interval = interval;
  using Real = void (*)(int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glfwSwapInterval"));
  if (real) real(interval);
}

namespace page_display_test {

static std::string NativeText() {
  return "Native (" + std::to_string(desktop_mode.width) + "x" + std::to_string(desktop_mode.height) + ")\n";
}

class PageDisplayTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // As start-up does, right after the window context is made.
    glfw27::GetDesktopMode(&desktop_mode.width, &desktop_mode.height);
  }
};

TEST_F(PageDisplayTest, EveryRadioButtonStoresItsValue) {
  struct Case {
    std::string text;
    Option<int>& setting;
    int value;
  };
  Build();
  const std::vector<Case> cases = {
      {"Windowed", display_current_fullscreen, 0},
      {"Fullscreen", display_current_fullscreen, 1},
      {NativeText(), display_current_use_custom_res, 0},
      {"Custom ", display_current_use_custom_res, 1},
      {"Display's framerate", display_no_vsync, 0},
      {"Arbitrary framerate", display_no_vsync, 1},
      {"None", display_stereo_type, 0},
      {"Anaglyph", display_stereo_type, 1},
      {"H stripes", display_stereo_type, 2},
      {"V stripes", display_stereo_type, 3},
      {"Checkerboard", display_stereo_type, 4},
      {"Side-by-side", display_stereo_type, 5},
      {"Mirror left", display_stereo_type, 6},
      {"Mirror right", display_stereo_type, 7},
      {"Panoramic hack", display_stereo_type, 128},
  };
  gu::UINode* page = Page(kDisplayPage);
  ASSERT_NE(page, nullptr);
  for (const Case& c : cases) {
    gu::BoxNode* box = Button(page, c.text);
    ASSERT_NE(box, nullptr) << c.text;
    EXPECT_EQ(box->state.data.get(), c.setting.data.get()) << c.text;
    Press(box);
    EXPECT_EQ(c.setting.Get(), c.value) << c.text;
    // The button shows as chosen, every other one of its group does not.
    for (const Case& other : cases) {
      if (&other.setting != &c.setting) continue;
      EXPECT_EQ(Button(page, other.text)->IsPressed(), other.value == c.value)
          << c.text << " / " << other.text;
    }
  }
  // A code that no button carries shows no stereo button as chosen.
  display_stereo_type.Set(8);
  for (const Case& c : cases) {
    if (&c.setting != &display_stereo_type) continue;
    EXPECT_FALSE(Button(page, c.text)->IsPressed()) << c.text;
  }
}

TEST_F(PageDisplayTest, TheNativeButtonShowsTheDesktopSize) {
  ASSERT_GT(desktop_mode.width, 0);
  ASSERT_GT(desktop_mode.height, 0);
  Build();
  gu::TextNode* label = FindLabel(Page(kDisplayPage), NativeText());
  ASSERT_NE(label, nullptr) << NativeText();
  EXPECT_EQ(label->text.Get().back(), '\n');
}

TEST_F(PageDisplayTest, TheCustomSizeFieldsEditTheSizeAndStayOutOfTheModeGroup) {
  display_current_custom_res_x.Set(1024);
  display_current_custom_res_y.Set(768);
  Build();
  gu::UINode* page = Page(kDisplayPage);
  auto* width = AfterLabel<gu::TextNode>(page, "Custom ", true);
  auto* height = AfterLabel<gu::TextNode>(page, "x", true);
  ASSERT_NE(width, nullptr);
  ASSERT_NE(height, nullptr);
  EXPECT_EQ(width->text.Get(), "1024");
  EXPECT_EQ(height->text.Get(), "768");
  width->text.Set("1600");
  height->text.Set("900");
  EXPECT_EQ(display_current_custom_res_x.Get(), 1600);
  EXPECT_EQ(display_current_custom_res_y.Get(), 900);

  // Clicks on the fields' own boxes leave the mode choice alone, whichever it is.
  for (int choice : {0, 1}) {
    display_current_use_custom_res.Set(choice);
    Heard heard;
    display_current_use_custom_res.change_event.Connect(heard.receiver);
    for (gu::TextNode* field : {width, height}) {
      gu::BoxNode* box = ButtonHolding(field);
      ASSERT_NE(box, nullptr);
      EXPECT_NE(box->state.data.get(), display_current_use_custom_res.data.get());
      EXPECT_EQ(box->button_mode.Get(), 0);
      Press(box);
    }
    EXPECT_EQ(heard.count, 0) << choice;
    EXPECT_EQ(display_current_use_custom_res.Get(), choice);
  }
}

TEST_F(PageDisplayTest, SynchronisationReachesTheSwapInterval) {
  Build();
  gu::UINode* page = Page(kDisplayPage);
  Press(Button(page, "Arbitrary framerate"));
  EXPECT_EQ(display_no_vsync.Get(), 1);
  EXPECT_EQ(requested_swap_interval, 0);
  Press(Button(page, "Display's framerate"));
  EXPECT_EQ(display_no_vsync.Get(), 0);
  EXPECT_EQ(requested_swap_interval, 1);
}

TEST_F(PageDisplayTest, LeavingTheMenuAsksForARestartOnlyWhenTheWindowModeChanged) {
  ASSERT_FALSE(GetContextWrapper()->fullscreen);
  Build();
  gu::UINode* page = Page(kDisplayPage);
  gu::BoxNode* resume = Button(gui->mUIManager.root.get(), "Resume game");
  ASSERT_NE(resume, nullptr);
  struct Step {
    const char* press;
    int width;  // typed into the width field; 0 types nothing
    int ui_mode;
  };
  const Step steps[] = {
      {"Windowed", 0, 0},
      {"Fullscreen", 0, 2},
      {"Windowed", 0, 0},
      // A new custom size changes nothing while windowed.
      {"Custom ", 1600, 0},
      {"Windowed", 800, 0},
  };
  auto* width = AfterLabel<gu::TextNode>(page, "Custom ", true);
  for (const Step& s : steps) {
    ui_pager.Set(1);
    Press(Button(page, s.press));
    if (s.width) width->text.Set(std::to_string(s.width));
    Press(resume);
    EXPECT_EQ(ui_pager.Get(), s.ui_mode) << s.press << " " << s.width;
  }
}

TEST_F(PageDisplayTest, FieldAndSliderShowOneValue) {
  struct Case {
    const char* label;
    Option<float>& setting;
    float low, high;
  };
  Build();
  const Case cases[] = {
      {"Span ", display_stereo_distance, 0, 1},
      {"Shift ", display_stereo_shift, 0, 100},
      {"Desaturate ", visual_desaturate, 0, 1},
  };
  gu::UINode* page = Page(kDisplayPage);
  for (const Case& c : cases) {
    auto* field = AfterLabel<gu::TextNode>(page, c.label, true);
    auto* slider = AfterLabel<gu::SliderNode>(page, c.label);
    ASSERT_NE(field, nullptr) << c.label;
    ASSERT_NE(slider, nullptr) << c.label;
    const float typed = c.low + (c.high - c.low) / 4;
    field->text.Set(std::to_string(typed));
    EXPECT_FLOAT_EQ(c.setting.Get(), typed) << c.label;
    EXPECT_FLOAT_EQ(slider->value.Get(), 0.25f) << c.label;
    slider->value.Set(0.5f);
    EXPECT_FLOAT_EQ(c.setting.Get(), (c.low + c.high) / 2) << c.label;
    EXPECT_FLOAT_EQ(std::stof(field->text.Get()), (c.low + c.high) / 2) << c.label;
    // Past the end of the track the setting keeps the typed number.
    field->text.Set(std::to_string(c.high * 3));
    EXPECT_FLOAT_EQ(c.setting.Get(), c.high * 3) << c.label;
    EXPECT_GT(slider->value.Get(), 1.0f) << c.label;
  }
}

TEST_F(PageDisplayTest, SwapSidesToggles) {
  Build();
  gu::BoxNode* swap = Button(Page(kDisplayPage), "Swap sides");
  ASSERT_NE(swap, nullptr);
  Press(swap);
  EXPECT_EQ(display_stereo_swap_eyes.Get(), 1);
  Press(swap);
  EXPECT_EQ(display_stereo_swap_eyes.Get(), 0);
}

// Clicks, a drag and typing through the window layer's input events; the values come back after the
// settings are saved at exit and loaded at the next start.
TEST_F(PageDisplayTest, EndToEnd) {
  display_current_custom_res_x.Set(1024);
  display_current_custom_res_y.Set(768);
  Build();
  gu::UIManager& mgr = gui->mUIManager;
  uitest::RunFrames(1);
  ASSERT_TRUE(ClickText(mgr.root.get(), "Display"));
  ASSERT_EQ(gui->mSelectedPage.Get(), kDisplayPage);
  gu::UINode* page = Page(kDisplayPage);
  for (const char* label : {"Windowed", "Arbitrary framerate", "Swap sides"})
    ASSERT_TRUE(ClickText(page, label));
  EXPECT_EQ(display_current_fullscreen.Get(), 0);
  EXPECT_EQ(display_no_vsync.Get(), 1);
  EXPECT_EQ(display_stereo_swap_eyes.Get(), 1);

  // The width field lies on the Custom button: a click there chooses Custom, never a value of its own.
  // Typing "1024" into "1600" then leaves the choice alone.
  auto* width = AfterLabel<gu::TextNode>(page, "Custom ", true);
  EXPECT_EQ(display_current_use_custom_res.Get(), 0);
  ASSERT_TRUE(uitest::ClickNode(mgr, width));
  EXPECT_EQ(display_current_use_custom_res.Get(), 1);
  Heard heard;
  display_current_use_custom_res.change_event.Connect(heard.receiver);
  uitest::Key(glfw27::kKeyEnd);
  for (int i = 0; i < 3; ++i) uitest::Key(glfw27::kKeyBackspace);
  uitest::TypeText("600");
  EXPECT_EQ(display_current_custom_res_x.Get(), 1600);
  EXPECT_EQ(heard.count, 0);
  EXPECT_EQ(display_current_use_custom_res.Get(), 1);

  auto* shift = AfterLabel<gu::SliderNode>(page, "Shift ");
  ASSERT_TRUE(uitest::DragNode(mgr, shift, static_cast<int>(shift->drawn_size.x / 4)));
  const float dragged = display_stereo_shift.Get();
  EXPECT_GT(dragged, 60.0f);
  EXPECT_LT(dragged, 90.0f);
  EXPECT_EQ(AfterLabel<gu::TextNode>(page, "Shift ", true)->text.Get(),
            display_stereo_shift.data->ToString());
  // Last: two eye passes make every later frame slower.
  ASSERT_TRUE(ClickText(page, "Anaglyph"));
  EXPECT_EQ(display_stereo_type.Get(), 1);

  SaveAtExitAndStartAgain({"/display/"});
  EXPECT_EQ(display_current_fullscreen.Get(), 0);
  EXPECT_EQ(display_stereo_type.Get(), 1);
  EXPECT_EQ(display_no_vsync.Get(), 1);
  EXPECT_EQ(display_stereo_swap_eyes.Get(), 1);
  EXPECT_EQ(display_current_use_custom_res.Get(), 1);
  EXPECT_EQ(display_current_custom_res_x.Get(), 1600);
  // The settings file keeps six significant digits.
  EXPECT_NEAR(display_stereo_shift.Get(), dragged, dragged * 5e-6);
  page = Page(kDisplayPage);
  for (const char* label : {"Windowed", "Custom ", "Anaglyph", "Arbitrary framerate", "Swap sides"})
    EXPECT_TRUE(Button(page, label)->IsPressed()) << label;
  EXPECT_EQ(AfterLabel<gu::TextNode>(page, "Custom ", true)->text.Get(), "1600");
  EXPECT_NEAR(AfterLabel<gu::SliderNode>(page, "Shift ")->value.Get(), dragged / 100, dragged * 5e-8);
}

}  // namespace page_display_test

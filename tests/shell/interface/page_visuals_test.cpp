// The Visuals page: each number row is one setting behind its field and its slider, integer settings
// fed by a slider keep whole numbers, every switch toggles its setting; and the Defaults buttons of the
// Display and Visuals pages reset their own groups only.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "glhelper/config/translation.h"
#include "tests/shell/interface/page_fixture.h"

namespace page_visuals_test {

using uitest::AfterLabel;
using uitest::PageTest;
using uitest::Press;

constexpr int kDisplayPage = 1;
constexpr int kVisualsPage = 2;

using PageVisualsTest = PageTest;

TEST_F(PageVisualsTest, FieldAndSliderShowOneSetting) {
  struct Case {
    const char* label;
    gu::DataAbstract* setting;
    float low, high;
    bool whole;
    float past;  // a number past the track's end that the setting's range holds
  };
  Build();
  const Case cases[] = {
      {"Max. objects", visual_max_game_objects.data.get(), 0, 5000, true, 10000},
      {"Max. HUD items ", visual_max_HUD_objects.data.get(), 0, 500, true, 1000},
      {"Field of view", visual_horizontal_FOV.data.get(), 30, 150, false, 170},
      {"Gamma", visual_gamma_correction.data.get(), 0.5f, 3, false, 6},
      {"Exposure", visual_global_brightness.data.get(), 0, 4, false, 8},
      {"Desaturate", visual_desaturate.data.get(), 0, 1, false, 2},
      {"Background brightness", visual_background_brightness.data.get(), 0, 1, false, 2},
      {"Dynamic Reactor delay", visual_cyc_chem_frameskip.data.get(), 1, 60, true, 120},
  };
  gu::UINode* page = Page(kVisualsPage);
  for (const Case& c : cases) {
    gu::DataRef<double> setting(StrongPtr<gu::DataAbstract, true>(c.setting));
    auto* field = AfterLabel<gu::TextNode>(page, c.label, true);
    auto* slider = AfterLabel<gu::SliderNode>(page, c.label);
    ASSERT_NE(field, nullptr) << c.label;
    ASSERT_NE(slider, nullptr) << c.label;
    EXPECT_EQ(field->text.Get(), c.setting->ToString()) << c.label;

    // Typed: the setting takes the number and the slider follows.
    const float quarter = c.low + (c.high - c.low) / 4;
    field->text.Set(std::to_string(static_cast<int>(quarter)));
    EXPECT_DOUBLE_EQ(setting.Get(), static_cast<int>(quarter)) << c.label;
    EXPECT_NEAR(slider->value.Get(), (static_cast<int>(quarter) - c.low) / (c.high - c.low), 1e-6) << c.label;

    // Dragged to a place between two whole numbers: an integer setting keeps the whole part.
    const float p = 0.3f + 0.01f / (c.high - c.low);
    slider->value.Set(p);
    const float dragged = p * (c.high - c.low) + c.low;
    if (c.whole) {
      EXPECT_EQ(c.setting->ToString(), std::to_string(static_cast<int>(std::trunc(dragged)))) << c.label;
    } else {
      EXPECT_NEAR(setting.Get(), dragged, 1e-4) << c.label;
    }
    EXPECT_EQ(field->text.Get(), c.setting->ToString()) << c.label;

    // Past the end of the track the setting keeps the typed number.
    field->text.Set(std::to_string(static_cast<int>(c.past)));
    EXPECT_DOUBLE_EQ(setting.Get(), static_cast<int>(c.past)) << c.label;
    EXPECT_GT(slider->value.Get(), 1.0f) << c.label;
  }
}

TEST_F(PageVisualsTest, EverySwitchTogglesItsSetting) {
  struct Case {
    const char* text;
    Option<int>& setting;
  };
  Build();
  const Case cases[] = {
      {"Softer tonemapping", visual_tonemap_method},
      {"Workaround for Radeon 1950", visual_force_radeon_1950_workaround},
      {"Fancy explosions", visual_fancy_explosions},
      {"Fancy death effects", visual_fancy_death_effects},
      {"Voxels", visual_draw_grid},
      {"Geometry shader", visual_geometry_shader_enabled},
      {"Static Nebula", visual_nebula},
      {"Dynamic Reactor", visual_cyc_chem},
  };
  gu::UINode* page = Page(kVisualsPage);
  for (const Case& c : cases) {
    gu::BoxNode* box = Button(page, c.text);
    ASSERT_NE(box, nullptr) << c.text;
    const int before = c.setting.Get();
    EXPECT_EQ(box->IsPressed(), before == 1) << c.text;
    Press(box);
    EXPECT_EQ(c.setting.Get(), 1 - before) << c.text;
    Press(box);
    EXPECT_EQ(c.setting.Get(), before) << c.text;
  }
}

TEST_F(PageVisualsTest, TheDesaturateRowsOfBothPagesShowOneSetting) {
  Build();
  auto* display_field = AfterLabel<gu::TextNode>(Page(kDisplayPage), "Desaturate ", true);
  auto* visuals_slider = AfterLabel<gu::SliderNode>(Page(kVisualsPage), "Desaturate");
  ASSERT_NE(display_field, nullptr);
  ASSERT_NE(visuals_slider, nullptr);
  display_field->text.Set("0.5");
  EXPECT_FLOAT_EQ(visual_desaturate.Get(), 0.5f);
  EXPECT_FLOAT_EQ(visuals_slider->value.Get(), 0.5f);
}

TEST_F(PageVisualsTest, EachDefaultsButtonResetsItsOwnGroup) {
  Build();
  const auto change = [] {
    display_stereo_shift.Set(55.0f);
    display_current_fullscreen.Set(0);
    visual_desaturate.Set(0.5f);
    visual_gamma_correction.Set(2.5f);
    visual_max_scene_stars.Set(5);
    input_mouse_speed.Set(3.0f);
    game_difficulty.Set(2);
  };
  struct Case {
    int page;
    bool display, visual;
  };
  for (const Case& c : {Case{kDisplayPage, true, false}, Case{kVisualsPage, false, true}}) {
    change();
    Press(Button(Page(c.page), "Defaults"));
    EXPECT_EQ(display_stereo_shift.Get(), c.display ? 30.0f : 55.0f) << c.page;
    EXPECT_EQ(display_current_fullscreen.Get(), c.display ? 1 : 0) << c.page;
    // Both pages show it.
    EXPECT_EQ(visual_desaturate.Get(), 0.0f) << c.page;
    EXPECT_EQ(visual_gamma_correction.Get(), c.visual ? 1.5f : 2.5f) << c.page;
    EXPECT_EQ(visual_max_scene_stars.Get(), c.visual ? 1000000 : 5) << c.page;
    EXPECT_EQ(input_mouse_speed.Get(), 3.0f) << c.page;
    EXPECT_EQ(game_difficulty.Get(), 2) << c.page;
  }
}

// The language table lives as long as the process: the test maps its texts back to themselves when done.
TEST_F(PageVisualsTest, TheHeaderEffectsAndTheDesktopSizeAreNotTranslated) {
  const char* const texts[][2] = {
      {"Effects", "Effekte"}, {"Backgrounds", "Hintergrund"}, {"Native", "Nativ"}, {"Span ", "Weite "}};
  std::string there, back;
  for (const auto& t : texts) {
    there += std::string(t[0]) + "\n=\n" + t[1] + "\n;\n\n";
    back += std::string(t[0]) + "\n=\n" + t[0] + "\n;\n\n";
  }
  data.Write("lang_there.txt", there);
  data.Write("lang_back.txt", back);
  desktop_mode = {1280, 1024};
  {
    testsupport::CaptureStreams quiet;
    ASSERT_TRUE(LoadLanguageFile("$$data/lang_there.txt"));
  }
  Build();
  gu::UINode* display = Page(kDisplayPage);
  gu::UINode* visuals = Page(kVisualsPage);
  EXPECT_NE(uitest::FindLabel(visuals, "Effects"), nullptr);
  EXPECT_NE(uitest::FindLabel(visuals, "Hintergrund"), nullptr);
  EXPECT_NE(uitest::FindLabel(display, "Nativ (1280x1024)\n"), nullptr);
  EXPECT_NE(uitest::FindLabel(display, "Weite "), nullptr);
  testsupport::CaptureStreams quiet;
  LoadLanguageFile("$$data/lang_back.txt");
}

// Clicks, a drag and typing through the window layer's input events; the values come back after the
// settings are saved at exit and loaded at the next start.
TEST_F(PageVisualsTest, EndToEnd) {
  Build();
  gu::UIManager& mgr = gui->mUIManager;
  uitest::RunFrames(1);
  ASSERT_TRUE(ClickText(mgr.root.get(), "Visuals"));
  ASSERT_EQ(gui->mSelectedPage.Get(), kVisualsPage);
  gu::UINode* page = Page(kVisualsPage);
  ASSERT_TRUE(ClickText(page, "Voxels"));
  ASSERT_TRUE(ClickText(page, "Fancy explosions"));
  EXPECT_EQ(visual_draw_grid.Get(), 1);
  EXPECT_EQ(visual_fancy_explosions.Get(), 0);

  // "1500" becomes "1234".
  ASSERT_TRUE(uitest::ClickNode(mgr, AfterLabel<gu::TextNode>(page, "Max. objects", true)));
  uitest::Key(glfw27::kKeyEnd);
  for (int i = 0; i < 3; ++i) uitest::Key(glfw27::kKeyBackspace);
  uitest::TypeText("234");
  EXPECT_EQ(visual_max_game_objects.Get(), 1234);

  // The delay is an integer: the dragged position lands on the whole part of the slider's number.
  auto* delay = AfterLabel<gu::SliderNode>(page, "Dynamic Reactor delay");
  ASSERT_TRUE(uitest::DragNode(mgr, delay, static_cast<int>(delay->drawn_size.x / 4)));
  const float position = delay->value.Get();
  EXPECT_GT(position, 0.6f);
  EXPECT_LT(position, 0.9f);
  EXPECT_EQ(visual_cyc_chem_frameskip.Get(), static_cast<int>(position * 59 + 1));
  const int dragged = visual_cyc_chem_frameskip.Get();

  SaveAtExitAndStartAgain({"/visual/"});
  EXPECT_EQ(visual_draw_grid.Get(), 1);
  EXPECT_EQ(visual_fancy_explosions.Get(), 0);
  EXPECT_EQ(visual_max_game_objects.Get(), 1234);
  EXPECT_EQ(visual_cyc_chem_frameskip.Get(), dragged);
  page = Page(kVisualsPage);
  EXPECT_TRUE(Button(page, "Voxels")->IsPressed());
  EXPECT_FALSE(Button(page, "Fancy explosions")->IsPressed());
  EXPECT_EQ(AfterLabel<gu::TextNode>(page, "Max. objects", true)->text.Get(), "1234");
  EXPECT_FLOAT_EQ(AfterLabel<gu::SliderNode>(page, "Dynamic Reactor delay")->value.Get(),
                  (dragged - 1) / 59.0f);
}

}  // namespace page_visuals_test

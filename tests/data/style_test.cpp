// Checks the shipped widget style file: it loads cleanly, holds the values the composites need and none
// that break the event wiring.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/stylemanager.h"
#include "settings/settings.h"
#include "tests/support/capture.h"

namespace {

const std::string kStyle = std::string(VELTRANE_SOURCE_DIR) + "/data/style.txt";

// Loads the shipped file into a fresh manager for each test, so sections entered or values read by
// one test cannot affect another.
class ShippedStyle : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(kStyle);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing file is reported
    // once by its path and not as a row of empty lookups.
    ASSERT_TRUE(in.good()) << kStyle;
    // The capture lasts just for SetUp. What the load writes to the error stream is kept in a
    // member, which LoadsWithoutErrors examines; the other tests run on whatever was loaded.
    testsupport::CaptureStreams cap;
    style.Load(in);
    errors = cap.Err();
  }
  // Reads a value through the cascade after entering the sections as the builder would.
  std::string Lookup(const std::vector<std::string>& sections, const std::string& key) {
    // Sections are entered from the outermost to the innermost, so the order of the list is part
    // of the question asked: the same names in another order describe another widget nesting.
    for (const std::string& s : sections) style.EnterSection(s);
    std::string v = style.GetString(key);
    // One leave for each enter brings the manager back to where it was. Without this the next
    // lookup in the same test would start inside the sections of this one.
    for (size_t i = 0; i < sections.size(); ++i) style.LeaveSection();
    return v;
  }
  // The tests take CurrentSection() for the root of the tree, which holds as long as every section
  // entered has been left again.
  gu::StyleManager style;
  std::string errors;
};

// Every slot anywhere in the tree, with its section path.
void Walk(const gu::StyleEntry& e, const std::string& path, std::vector<std::string>& out) {
  // Goes depth first, an entry's own slots before its children. A slot at the top has no slash in
  // its path, while on_click in section b comes out as "b/on_click". ForbiddenSlots relies on both
  // forms.
  for (const auto& slot : e.slots) out.push_back(path + slot.first);
  for (const auto& child : e.children) Walk(*child.second, path + child.first + "/", out);
}

// True when a section of that name lies anywhere in the tree below the entry.
bool HasSection(const gu::StyleEntry& e, const std::string& name) {
  // Looks at the names of children, not at the entry passed in, and stops at the first match at
  // whatever depth.
  for (const auto& child : e.children)
    if (child.first == name || HasSection(*child.second, name)) return true;
  return false;
}

// The sections the pages build their widgets in, page by page, each with a place in the file for its
// look.
TEST_F(ShippedStyle, NamesEveryPageSection) {
  // The page name goes into the failure message; it takes no part in the search.
  struct Page {
    const char* name;
    std::vector<std::string> sections;
  };
  // The order counts: the binding fields are appended below to pages[5], which is "controls". A
  // page inserted before it would make failures of those fields name the wrong page.
  std::vector<Page> pages = {
      {"frame",
       {"reactor", "root", "ui_game_overlay", "ui_pager", "reactor_control_align", "notebook_box",
        "reactor_control_border_align", "reactor_control_inner_align", "notebook_pager_align",
        "notebook_pager", "resume_game_button", "spacer_before_notebook_radios", "notebook_radios",
        "exit_game_button"}},
      {"game",
       {"header", "level_spin", "music_visualizer_spin", "level_spin_ctrl", "decrement_button",
        "spin_ctrl_text", "increment_button", "level_name", "reset_state_button", "difficulty",
        "game_death_type", "game_defaults_button"}},
      {"display",
       {"fullscreen", "video_mode", "no_vsync", "stereo_type", "video_mode_custom_outer",
        "video_mode_custom_inner", "video_mode_align", "custom_res_x", "custom_res_y", "proplist",
        "stereo_distance", "stereo_distance_slider", "stereo_shift", "stereo_shift_slider", "desaturate_text",
        "desaturate_slider", "togglebutton", "stereo_swap_eyes", "display_defaults_button"}},
      {"visuals",
       {"max_game_objects",
        "max_game_objects_slider",
        "max_HUD_objects",
        "max_HUD_objects_slider",
        "horizontal_FOV_text",
        "horizontal_FOV_slider",
        "gamma_text",
        "gamma_slider",
        "global_brightness_text",
        "global_brightness_slider",
        "background_brightness_text",
        "background_brightness_slider",
        "acid_frameskip_text",
        "acid_frameskip_slider",
        "tonemap_method",
        "force_radeon_1950_workaround",
        "fancy_explosions",
        "fancy_death_effects",
        "draw_grid",
        "geometry_shader_enabled",
        "draw_nebulabrot_background",
        "draw_acid1_background",
        "visual_defaults_button"}},
      {"sound",
       {"sound_volume_slider",
        "music_volume_slider",
        "mvis_filter_melody_slider",
        "mvis_brightness_slider",
        "mvis_distortion_slider",
        "mvis_speed_slider",
        "mvis_blinkiness_slider",
        "sound_capture_device_popup",
        "popup_box",
        "popup_box_inner_align",
        "sound_capture_device_num",
        "sound_capture_device",
        "music_playlist_1_outer",
        "music_playlist_scroll_box",
        "music_playlist",
        "music_playlist_2_outer",
        "playlists_scroll_box",
        "small_text",
        "file_browser_entry",
        "button",
        "add_music_button",
        "clear_playlist_button",
        "reset_playlist_button",
        "shuffle_playlist_button",
        "save_playlist_button",
        "pause_music_button",
        "refresh_playlists_button",
        "music_defaults_button"}},
      {"controls",
       {"mouse_mode", "mouse_speed_text", "mouse_speed_slider", "roll_speed_text", "roll_speed_slider",
        "dead_zone_text", "dead_zone_slider", "mouse_reverse_x", "mouse_reverse_y",
        "controller_accelerate_relative", "pause_on_alt_tab", "controls_binding_scroll_box",
        "input_defaults_button"}},
      {"editor",
       {"top_row",
        "perf_align",
        "perf",
        "controls_box_inner_align",
        "old_controls",
        "vexpand_spacer",
        "param_brightness",
        "param_abf",
        "param_dt",
        "param_gentype",
        "auto_transform_button",
        "prev_fractal_button",
        "param_seed",
        "next_fractal_button",
        "editor_game_mode",
        "save_level_as_button",
        "load_level_button",
        "save_image_as_button",
        "choose_script_button",
        "save_image_as_custom_res",
        "image_size_custom_outer",
        "image_size_custom_inner",
        "image_size_custom_align",
        "save_image_as_custom_res_x",
        "save_image_as_custom_res_y",
        "equation_box",
        "equation_box_right_spacer"}},
      {"devel",
       {"draw_debug_info", "connect_button", "connect_host", "connect_port", "listen_button", "listen_port",
        "disconnect_button", "cam_pos", "cam_fwd", "cam_ori", "lua_command", "run_lua_command",
        "crash_button"}},
      {"scores",
       {"scoring_time_interval_id", "leaderboards_view_mode", "scoring_on_HUD", "leaderboards_scroll_box",
        "refresh_leaderboards_button", "scores_box", "scores_pager", "negative_row", "positive_row",
        "row_label", "cell", "cur_text", "max_text", "spacer_1", "leaderboards_table",
        "leaderboard_header_button", "leaderboard_entry_button", "empty_cell"}},
      {"dialogs",
       {"confirm_restart", "confirm_restart_align", "restart_button", "keep_button", "confirm_mode",
        "confirm_mode_align", "confirm_mode_button", "revert_mode_button"}},
  };
  // The binding fields of the 17 actions.
  for (const char* action : {"turn_left", "turn_right", "turn_up", "turn_down", "roll_left", "roll_right",
                             "accelerate", "decelerate", "shoot", "zoom", "hide_HUD", "hide_radar",
                             "prev_song", "next_song", "restart_song", "pause_music", "pause"})
    for (const char* kind : {"_key", "_ctrl"}) pages[5].sections.push_back(std::string(action) + kind);
  // Each name is sought in the whole tree, not under its page, so a name listed for two pages is
  // satisfied by one section. Using EXPECT lets a single run list every section that is absent.
  for (const Page& page : pages)
    for (const std::string& section : page.sections)
      EXPECT_TRUE(HasSection(*style.CurrentSection(), section)) << page.name << ": " << section;
}

TEST_F(ShippedStyle, LoadsWithoutErrors) {
  EXPECT_EQ(errors, "");
}

// The slots that break the interface: a value at an event path throws when the event is wired, and a
// pressed value at the top or in "radio" carries the numbering of one radio group into the next.
std::vector<std::string> ForbiddenSlots(gu::StyleManager& style) {
  // Flattens the whole tree first, so the rules below are plain string tests on full paths. The
  // result keeps the order of the walk, which the tests compare too.
  std::vector<std::string> slots, forbidden;
  Walk(*style.CurrentSection(), "", slots);
  for (const std::string& s : slots) {
    const size_t slash = s.rfind('/');
    // Takes the part after the last slash. A path without one is used whole, so an event slot at
    // the top level is caught as well: "b/on_click" and "on_click" both give "on_click".
    const std::string last = s.substr(slash == std::string::npos ? 0 : slash + 1);
    // The suffix "/radio/state_pressed_value" is 26 characters long. Its leading slash keeps
    // "my_radio/state_pressed_value" from matching, but also misses a top-level "radio", hence the
    // separate comparison. The size test comes first because a shorter path would make the
    // unsigned subtraction wrap and compare throw.
    const bool leaking = s == "state_pressed_value" || s == "radio/state_pressed_value" ||
                         (s.size() > 26 && s.compare(s.size() - 26, 26, "/radio/state_pressed_value") == 0);
    if (last == "on_click" || last == "on_enter" || leaking) forbidden.push_back(s);
  }
  return forbidden;
}

// Comparing with an empty list, not testing for emptiness, makes a failure print the paths of the
// offending slots.
TEST_F(ShippedStyle, HoldsNoForbiddenValues) {
  EXPECT_EQ(ForbiddenSlots(style), std::vector<std::string>{});
}

// Tries the finder on small styles held in memory. The shipped file is expected to give an empty
// list, which a finder that never matched would give too, so the positive cases here are what show
// that it works.
TEST(StyleRules, FindTheForbiddenValues) {
  struct Case {
    const char* text;
    std::vector<std::string> forbidden;
  };
  // The rows cover a pressed value at the top, in a top-level radio and in a nested one, then both
  // event names, then two values that must be let through. Lists are compared in order, so the
  // event row also expects b to be walked before t.
  const Case cases[] = {
      {"state_pressed_value=3;", {"state_pressed_value"}},
      {"radio{ state_pressed_value=3; }", {"radio/state_pressed_value"}},
      {"page{ radio{ state_pressed_value=3; } }", {"page/radio/state_pressed_value"}},
      {"b{ on_click=1; } t{ on_enter=1; }", {"b/on_click", "t/on_enter"}},
      // Inside one group, or in a section of a button of its own, the value stays where it belongs.
      {"radio{ stereo_type{ state_pressed_value=3; } } my_radio{ state_pressed_value=1; }", {}},
  };
  for (const Case& c : cases) {
    // A new manager for each row, so slots loaded for one text cannot turn up in the result of the
    // next.
    gu::StyleManager style;
    std::istringstream in(c.text);
    style.Load(in);
    EXPECT_EQ(ForbiddenSlots(style), c.forbidden) << c.text;
  }
}

// Values are compared as text, so a file that wrote "1.0" where "1" is expected would fail
// although the number is the same.
TEST_F(ShippedStyle, CompositesFindTheirValues) {
  struct Case {
    std::vector<std::string> sections;
    std::string key, expected;
  };
  // The first two rows belong together: the same key is read from a label nested in a text field
  // and from a label alone, which shows that the enclosing sections decide the answer.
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
  // Just the presence of a text colour is required, so the colour itself can be changed in the
  // style file without touching this test.
  EXPECT_NE(Lookup({"box"}, "textcolor0"), "");
}

TEST_F(ShippedStyle, SwitchesToggleAndTheCustomSizeFieldsStayOutOfTheirRadioGroup) {
  // The path runs through the button's inner boxes because the value is read at the innermost
  // section; finding it on "togglebutton" alone would not show that it holds down there.
  EXPECT_EQ(Lookup({"togglebutton", "fancy_explosions", "text_label_button", "box", "_box"}, "button_mode"),
            "1");
  // The sections a size field's box enters on the Custom button of the "video_mode" group.
  const std::vector<std::string> field = {"radio",
                                          "video_mode",
                                          "video_mode_custom_outer",
                                          "box",
                                          "video_mode_custom_inner",
                                          "video_mode_align",
                                          "align",
                                          "grid",
                                          "custom_res_x",
                                          "text_ctrl",
                                          "text_ctrl_text",
                                          "text_label_button",
                                          "box",
                                          "_box"};
  // The path begins in "radio", whose values must not reach the size field. An empty result fails
  // as well, so the lookup has to arrive at a zero for each of the three keys, not merely at
  // nothing.
  EXPECT_EQ(Lookup(field, "button_mode"), "0");
  EXPECT_EQ(Lookup(field, "auto_increment"), "0");
  EXPECT_EQ(Lookup(field, "state"), "0");
}

// Each slider of the Display and Visuals pages spans the default of its setting.
TEST_F(ShippedStyle, SliderRangesHoldTheDefaults) {
  // The range is read from the style file and the default from the settings, so a change on either
  // side that parts them shows up here.
  struct Case {
    const char* slider;
    double default_value;
  };
  // Reads the default, not the current value, so the outcome does not depend on settings changed
  // earlier in the process. The cast to a reference throws std::bad_cast if the option holds no
  // default of this type, which fails the test.
  const auto def = [](gu::DataRef<float>& option) {
    return static_cast<double>(dynamic_cast<gu::DataWithDefault<float>&>(*option.data).default_value);
  };
  // Integer options need their own cast, since DataWithDefault<int> and DataWithDefault<float> are
  // unrelated types. Converting both to double lets one table hold them.
  const auto def_int = [](gu::DataRef<int>& option) {
    return static_cast<double>(dynamic_cast<gu::DataWithDefault<int>&>(*option.data).default_value);
  };
  const Case cases[] = {
      {"stereo_distance_slider", def(display_stereo_distance)},
      {"stereo_shift_slider", def(display_stereo_shift)},
      {"desaturate_slider", def(visual_desaturate)},
      {"max_game_objects_slider", def_int(visual_max_game_objects)},
      {"max_HUD_objects_slider", def_int(visual_max_HUD_objects)},
      {"horizontal_FOV_slider", def(visual_horizontal_FOV)},
      {"gamma_slider", def(visual_gamma_correction)},
      {"global_brightness_slider", def(visual_global_brightness)},
      {"background_brightness_slider", def(visual_background_brightness)},
      {"acid_frameskip_slider", def_int(visual_cyc_chem_frameskip)},
  };
  for (const Case& c : cases) {
    // The slider's own section is entered before the general "slider" section inside it. std::stod
    // throws on an empty string, so a range that is not found fails the test instead of counting
    // as 0.
    const double low = std::stod(Lookup({c.slider, "slider"}, "low"));
    const double high = std::stod(Lookup({c.slider, "slider"}, "high"));
    // Both ends are inclusive: a default may sit exactly on the lowest or highest position.
    EXPECT_LE(low, c.default_value) << c.slider;
    EXPECT_GE(high, c.default_value) << c.slider;
    // Rules out a slider that cannot move. A range from 1 to 1 with a default of 1 passes the two
    // checks above but fails this one.
    EXPECT_LT(low, high) << c.slider;
  }
  // A frame skip of 0 hangs the dynamic background.
  EXPECT_GE(std::stod(Lookup({"acid_frameskip_slider", "slider"}, "low")), 1.0);
}

}  // namespace

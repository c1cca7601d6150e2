// Every widget's shared value sits at its style path: the very object of its setting, state value or
// member, also where the style file had put a value of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/interface/interface_fixture.h"

namespace interface_bindings_test {

using uitest::InterfaceTest;

// One expectation of the table: the object found at the style path must be this very object. Rows
// of all value types fit one list because the pointer is to the common base gu::DataAbstract.
struct Row {
  // Slashes step into nested style blocks: "level_spin/level_name/text" is the text that the style
  // file writes as level_spin{ level_name{ text=Nowhere; } }.
  std::string path;
  // Borrowed, not owned: the setting or the interface member keeps the object alive, so a row must
  // not be used after its owner is gone.
  gu::DataAbstract* value;
};

// A control with two bindings, one for the keyboard and one for the controller. Each action
// becomes two rows, so the path suffixes are written once, in the loop, and not in every entry.
struct Action {
  // The stem of both paths: "shoot" gives "shoot_key/value" and "shoot_ctrl/value".
  const char* name;
  // A reference, so that the row takes its address from the setting itself; the test is about
  // identity, and an entry has to name the real option.
  Option<gu::KeyBinding>& key;
  Option<gu::CtrlBinding>& ctrl;
};

// The shared fixture under this file's name.
using InterfaceBindingsTest = InterfaceTest;

// Writes a style file with conflicting values, builds, then compares addresses for a table of
// paths. Comparing values would not be enough: a copy holds the right number at first but does not
// follow later changes.
TEST_F(InterfaceBindingsTest, EveryWidgetSharesTheValueOfItsSource) {
  // Values the style file puts at binding paths give way to the bindings.
  WriteStyle(
      "param_a=3;\n"
      "gamma_slider{ value=9; }\n"
      "notebook_pager{ selected=4; }\n"
      "turn_up_key{ value=X; }\n"
      "cam_pos{ value=somewhere; }\n"
      "level_spin{ level_name{ text=Nowhere; } }\n");
  // Comes after WriteStyle, since the conflicting values have to be in the file when the build
  // reads it, and before the table, which takes pointers out of the built interface.
  Build();
  GUTest& g = *gui;
  // Several paths may name one object: gamma_text and gamma_slider both share
  // visual_gamma_correction, and the notebook's radios and pager both share mSelectedPage. That
  // sharing is what keeps such widgets in step, so both paths have their own row.
  std::vector<Row> rows = {
      {"param_a", g.mParamA.data.get()},
      {"param_b", g.mParamB.data.get()},
      {"param_c", g.mParamC.data.get()},
      {"param_seed", g.mParamSeed.data.get()},
      {"param_brightness", param_brightness.data.get()},
      {"param_dt/value", g.mParamDt.data.get()},
      {"param_seed/value", g.mParamSeed.data.get()},
      {"param_brightness/value", param_brightness.data.get()},
      {"param_abf/value", param_abf.data.get()},
      {"param_gentype/value", g.mParamGentype.data.get()},
      {"editor_game_mode/state", editor_game_mode.data.get()},
      {"perf/text", g.mPerfText.data.get()},
      {"notebook_radios/text_label_button/state", g.mSelectedPage.data.get()},
      {"notebook_pager/selected", g.mSelectedPage.data.get()},
      {"difficulty/state", game_difficulty.data.get()},
      {"game_death_type/state", game_death_type.data.get()},
      {"fullscreen/state", display_current_fullscreen.data.get()},
      {"video_mode/state", display_current_use_custom_res.data.get()},
      {"custom_res_x/value", display_current_custom_res_x.data.get()},
      {"custom_res_y/value", display_current_custom_res_y.data.get()},
      {"no_vsync/state", display_no_vsync.data.get()},
      {"stereo_type/state", display_stereo_type.data.get()},
      {"stereo_swap_eyes/state", display_stereo_swap_eyes.data.get()},
      {"stereo_distance/value", display_stereo_distance.data.get()},
      {"stereo_distance_slider/value", display_stereo_distance.data.get()},
      {"stereo_shift/value", display_stereo_shift.data.get()},
      {"stereo_shift_slider/value", display_stereo_shift.data.get()},
      {"ui_pager/selected", ui_pager.data.get()},
      {"revert_mode_button/text", g.mRevertModeText.data.get()},
      {"horizontal_FOV_text/value", visual_horizontal_FOV.data.get()},
      {"horizontal_FOV_slider/value", visual_horizontal_FOV.data.get()},
      {"gamma_text/value", visual_gamma_correction.data.get()},
      {"gamma_slider/value", visual_gamma_correction.data.get()},
      {"global_brightness_text/value", visual_global_brightness.data.get()},
      {"global_brightness_slider/value", visual_global_brightness.data.get()},
      {"background_brightness_text/value", visual_background_brightness.data.get()},
      {"background_brightness_slider/value", visual_background_brightness.data.get()},
      {"desaturate_text/value", visual_desaturate.data.get()},
      {"desaturate_slider/value", visual_desaturate.data.get()},
      {"tonemap_method/state", visual_tonemap_method.data.get()},
      {"draw_nebulabrot_background/state", visual_nebula.data.get()},
      {"draw_acid1_background/state", visual_cyc_chem.data.get()},
      {"acid_frameskip_text/value", visual_cyc_chem_frameskip.data.get()},
      {"acid_frameskip_slider/value", visual_cyc_chem_frameskip.data.get()},
      {"fancy_explosions/state", visual_fancy_explosions.data.get()},
      {"fancy_death_effects/state", visual_fancy_death_effects.data.get()},
      {"draw_grid/state", visual_draw_grid.data.get()},
      {"geometry_shader_enabled/state", visual_geometry_shader_enabled.data.get()},
      {"max_game_objects/value", visual_max_game_objects.data.get()},
      {"max_game_objects_slider/value", visual_max_game_objects.data.get()},
      {"max_HUD_objects/value", visual_max_HUD_objects.data.get()},
      {"max_HUD_objects_slider/value", visual_max_HUD_objects.data.get()},
      {"force_radeon_1950_workaround/state", visual_force_radeon_1950_workaround.data.get()},
      {"level_spin/value", game_arena.data.get()},
      {"music_visualizer_spin/value", game_music_visualizer.data.get()},
      {"level_spin/level_name/text", g.mLevelName.data.get()},
      {"music_visualizer_spin/level_name/text", g.mMusicVisualizerName.data.get()},
      {"sound_volume_slider/value", sound_sound_volume.data.get()},
      {"music_volume_slider/value", sound_music_volume.data.get()},
      {"sound_capture_device_num/state", g.mCaptureDeviceIndex.data.get()},
      {"sound_capture_device/text", sound_capture_device.data.get()},
      {"mvis_filter_melody_slider/value", music_visualizer_filter_melody.data.get()},
      {"mvis_brightness_slider/value", music_visualizer_brightness.data.get()},
      {"mvis_distortion_slider/value", music_visualizer_distortion.data.get()},
      {"mvis_speed_slider/value", music_visualizer_speed.data.get()},
      {"mvis_blinkiness_slider/value", music_visualizer_blinkiness.data.get()},
      {"music_playlist/current_file", current_music_file.data.get()},
      {"pause_music_button/state", pause_music_button.data.get()},
      {"mouse_speed_slider/value", input_mouse_speed.data.get()},
      {"mouse_speed_text/value", input_mouse_speed.data.get()},
      {"roll_speed_slider/value", input_roll_speed.data.get()},
      {"roll_speed_text/value", input_roll_speed.data.get()},
      {"dead_zone_slider/value", input_dead_zone.data.get()},
      {"dead_zone_text/value", input_dead_zone.data.get()},
      {"mouse_mode/state", input_mouse_mode.data.get()},
      {"mouse_reverse_x/state", input_mouse_reverse_x.data.get()},
      {"mouse_reverse_y/state", input_mouse_reverse_y.data.get()},
      {"pause_on_alt_tab/state", input_pause_on_alt_tab.data.get()},
      {"controller_accelerate_relative/state", input_accelerate_relative.data.get()},
      {"save_image_as_custom_res/state", editor_use_custom_res.data.get()},
      {"save_image_as_custom_res_x/value", editor_custom_res_x.data.get()},
      {"save_image_as_custom_res_y/value", editor_custom_res_y.data.get()},
      {"connect_host/value", connect_host.data.get()},
      {"connect_port/value", connect_port.data.get()},
      {"listen_port/value", listen_port.data.get()},
      {"draw_debug_info/state", devel_draw_debug_info.data.get()},
      {"lua_command/value", devel_lua_command.data.get()},
      {"leaderboards_view_mode/state", g.mLeaderboardsViewMode.data.get()},
      {"scoring_time_interval_id/state", scoring_time_interval_id.data.get()},
      {"scores_pager/selected", scoring_time_interval_id.data.get()},
      {"scoring_on_HUD/state", scoring_show_on_HUD.data.get()},
      {"cam_pos/value", g.mCamPos.data.get()},
      {"cam_fwd/value", g.mCamFwd.data.get()},
      {"cam_ori/value", g.mCamOri.data.get()},
  };
  // The names must match the style paths letter for letter, capitals included, as in "hide_HUD".
  const Action actions[] = {
      {"turn_left", input_keys_turn_left, input_controller_turn_left},
      {"turn_right", input_keys_turn_right, input_controller_turn_right},
      {"turn_up", input_keys_turn_up, input_controller_turn_up},
      {"turn_down", input_keys_turn_down, input_controller_turn_down},
      {"roll_left", input_keys_roll_left, input_controller_roll_left},
      {"roll_right", input_keys_roll_right, input_controller_roll_right},
      {"accelerate", input_keys_accelerate, input_controller_accelerate},
      {"decelerate", input_keys_decelerate, input_controller_decelerate},
      {"shoot", input_keys_shoot, input_controller_shoot},
      {"zoom", input_keys_zoom, input_controller_zoom},
      {"hide_HUD", input_keys_hide_HUD, input_controller_hide_HUD},
      {"hide_radar", input_keys_hide_radar, input_controller_hide_radar},
      {"prev_song", input_keys_prev_song, input_controller_prev_song},
      {"next_song", input_keys_next_song, input_controller_next_song},
      {"restart_song", input_keys_restart_song, input_controller_restart_song},
      {"pause_music", input_keys_pause_music, input_controller_pause_music},
      {"pause", input_keys_pause, input_controller_pause},
  };
  // Appends to the same table, so that bindings go through the same check as the other values.
  for (const Action& a : actions) {
    rows.push_back({std::string(a.name) + "_key/value", a.key.data.get()});
    rows.push_back({std::string(a.name) + "_ctrl/value", a.ctrl.data.get()});
  }
  // 94 rows written out plus 17 actions with two rows each make 128. Adding or removing a row or
  // an action means changing this number too; an action counts double.
  ASSERT_EQ(rows.size(), 128u);

  // Belongs to the interface's manager, so it is good only while gui lives.
  gu::StyleManager& style = gui->mUIManager.style;
  for (const Row& row : rows) {
    // Checked first because two null pointers would compare equal below and the row would pass
    // without proving anything. It ends the test, since a null here means the table itself is
    // unusable.
    ASSERT_NE(row.value, nullptr) << row.path;
    // An EXPECT, so one run reports every path that is bound wrongly, each by name.
    EXPECT_EQ(style.GetValueAtPath(row.path).get(), row.value) << row.path;
  }

  // The game view and the widgets see the sources' values, not the file's.
  EXPECT_EQ(gu::DataRef<double>(style.GetValueAtPath("param_a")).Get(), 7.0);
  // The file asked for X here. The action turn_up is bound to the Down key and turn_down to Up, so
  // the crossed names in these two lines are what the test expects.
  EXPECT_EQ(style.GetValueAtPath("turn_up_key/value")->ToString(), "Down");
  // The file gives no value for this path, so this one shows the source alone, without a conflict.
  EXPECT_EQ(style.GetValueAtPath("turn_down_key/value")->ToString(), "Up");
  // The file's notebook_pager{ selected=4; } would show here if it had won, because that path
  // shares mSelectedPage.
  EXPECT_EQ(gui->mSelectedPage.Get(), 0);
}

// Builds without writing a style file and looks at members that nothing has filled yet: texts must
// be empty and indices 0, and the build's output must show no sign of a change handler.
TEST_F(InterfaceBindingsTest, ASourceWithoutAValueGetsZeroSilently) {
  // An unusual number set before the build, so that any write to the option during the build shows
  // up in the check at the end.
  game_mode_button.Set(7);
  Build();
  EXPECT_EQ(gui->mPerfText.Get(), "");
  EXPECT_EQ(gui->mRevertModeText.Get(), "");
  EXPECT_EQ(gui->mLevelName.Get(), "");
  EXPECT_EQ(gui->mCamPos.Get(), "");
  EXPECT_EQ(gui->mCamFwd.Get(), "");
  EXPECT_EQ(gui->mCamOri.Get(), "");
  // Index 0 is the entry "None" in the audio manager's list of capture devices.
  EXPECT_EQ(gui->mCaptureDeviceIndex.Get(), 0);
  EXPECT_EQ(gui->mLeaderboardsViewMode.Get(), 0);
  // Their handlers did not hear it.
  EXPECT_EQ(out.find("OnLeaderboardsViewModeChanged"), std::string::npos);
  // Searches what the build printed; npos means the text never appeared, so setting the index to 0
  // was not taken for the player choosing a device.
  EXPECT_EQ(out.find("used_audio_capture"), std::string::npos);
  // Still 7: the zeros given to the members above do not spread to an option that already has a
  // value.
  EXPECT_EQ(game_mode_button.Get(), 7);
  // The option is not part of the interface object, so it is put back by hand. The checks above
  // are all EXPECTs, which do not leave the test, so this line runs even when one of them fails.
  game_mode_button.Set(1);
}

}  // namespace interface_bindings_test

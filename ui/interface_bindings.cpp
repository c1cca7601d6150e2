// The shared values of the widgets: each published at the style path where its widget looks for it,
// so that the widget, the setting or state value and the game code hold one object.
#include <string>
#include <vector>

#include "settings/settings.h"
#include "ui/bindingcells.h"
#include "ui/interface.h"
#include "ui/interfacehooks.h"

namespace {

// One line of a binding table. The handle is of the base type, so numbers, switches and texts can
// stand in the same table. The path is a bare pointer and must outlive the row, which the string
// literals used here do.
struct ValueRow {
  const char* path;
  StrongPtr<gu::DataAbstract, true> value;
};

// The source's shared value; a source without one gets one holding zero, without a change notification.
template <class T>
StrongPtr<gu::DataAbstract, true> Shared(gu::DataRef<T>& source) {
  // Whatever T is, the result is a handle to the base type, as ValueRow needs. It refers to the
  // source's own object, so calling this twice for one source, as the tables do for a slider and
  // its text box, gives two handles to one value.
  return source.GetData();
}

// A flight or music action's key and controller binding settings.
struct ActionRow {
  // The common stem of the action's two style paths: "turn_left" leads to "turn_left_key/value"
  // and "turn_left_ctrl/value".
  const char* action;
  // References, because binding may have to give the setting its first value. With a copied
  // Option, that value would go to the copy and the setting itself would stay without one.
  Option<gu::KeyBinding>& key;
  Option<gu::CtrlBinding>& ctrl;
};

// Inserts in table order. What goes in is the row's handle, so the rows themselves may be
// temporary, as they are in both calls below.
void InsertRows(gu::StyleManager& style, const std::vector<ValueRow>& rows) {
  for (const ValueRow& row : rows) style.InsertValue(row.path, row.value);
}

}  // namespace

// Works in three steps: a table of plain values, the key and controller bindings, then a second
// table of plain values. The constructor calls it after loading the style file and before building
// the widget tree, because widgets built later look their values up by path. The paths are plain
// strings that the compiler can't check, so renaming one here means renaming it on the widget's
// side too. Values of gui belong to the application object; the others are program-wide settings
// and state.
void BindWidgetValues(InterfaceHooks& gui) {
  // A reference, so the rows land in the manager's own style and not in a local copy.
  gu::StyleManager& style = gui.mUIManager.style;
  // The menu opens on its first page.
  gui.mSelectedPage.Set(0);
  // A source that appears in several rows ties its widgets together. A slider and its text box
  // edit one number, and the notebook's radio buttons write the page index that the pager reads,
  // so state 2 selects page 2. Giving one of them a source of its own would break that link. The
  // level and visualizer names are separate values from the numbers beside them: changing the
  // number alters the name only through a change handler. The capture device likewise has an index
  // and a name; the constructor sets the index to the configured name's place in the device list,
  // so the third device gives 2.
  InsertRows(style, {
                        {"param_a", Shared(gui.mParamA)},
                        {"param_b", Shared(gui.mParamB)},
                        {"param_c", Shared(gui.mParamC)},
                        {"param_seed", Shared(gui.mParamSeed)},
                        {"param_brightness", Shared(param_brightness)},
                        {"param_dt/value", Shared(gui.mParamDt)},
                        {"param_seed/value", Shared(gui.mParamSeed)},
                        {"param_brightness/value", Shared(param_brightness)},
                        {"param_abf/value", Shared(param_abf)},
                        {"param_gentype/value", Shared(gui.mParamGentype)},
                        {"editor_game_mode/state", Shared(editor_game_mode)},
                        {"perf/text", Shared(gui.mPerfText)},
                        {"notebook_radios/text_label_button/state", Shared(gui.mSelectedPage)},
                        {"notebook_pager/selected", Shared(gui.mSelectedPage)},
                        {"difficulty/state", Shared(game_difficulty)},
                        {"game_death_type/state", Shared(game_death_type)},
                        {"fullscreen/state", Shared(display_current_fullscreen)},
                        {"video_mode/state", Shared(display_current_use_custom_res)},
                        {"custom_res_x/value", Shared(display_current_custom_res_x)},
                        {"custom_res_y/value", Shared(display_current_custom_res_y)},
                        {"no_vsync/state", Shared(display_no_vsync)},
                        {"stereo_type/state", Shared(display_stereo_type)},
                        {"stereo_swap_eyes/state", Shared(display_stereo_swap_eyes)},
                        {"stereo_distance/value", Shared(display_stereo_distance)},
                        {"stereo_distance_slider/value", Shared(display_stereo_distance)},
                        {"stereo_shift/value", Shared(display_stereo_shift)},
                        {"stereo_shift_slider/value", Shared(display_stereo_shift)},
                        {"ui_pager/selected", Shared(ui_pager)},
                        {"revert_mode_button/text", Shared(gui.mRevertModeText)},
                        {"horizontal_FOV_text/value", Shared(visual_horizontal_FOV)},
                        {"horizontal_FOV_slider/value", Shared(visual_horizontal_FOV)},
                        {"gamma_text/value", Shared(visual_gamma_correction)},
                        {"gamma_slider/value", Shared(visual_gamma_correction)},
                        {"global_brightness_text/value", Shared(visual_global_brightness)},
                        {"global_brightness_slider/value", Shared(visual_global_brightness)},
                        {"background_brightness_text/value", Shared(visual_background_brightness)},
                        {"background_brightness_slider/value", Shared(visual_background_brightness)},
                        {"desaturate_text/value", Shared(visual_desaturate)},
                        {"desaturate_slider/value", Shared(visual_desaturate)},
                        {"tonemap_method/state", Shared(visual_tonemap_method)},
                        {"draw_nebulabrot_background/state", Shared(visual_nebula)},
                        {"draw_acid1_background/state", Shared(visual_cyc_chem)},
                        {"acid_frameskip_text/value", Shared(visual_cyc_chem_frameskip)},
                        {"acid_frameskip_slider/value", Shared(visual_cyc_chem_frameskip)},
                        {"fancy_explosions/state", Shared(visual_fancy_explosions)},
                        {"fancy_death_effects/state", Shared(visual_fancy_death_effects)},
                        {"draw_grid/state", Shared(visual_draw_grid)},
                        {"geometry_shader_enabled/state", Shared(visual_geometry_shader_enabled)},
                        {"max_game_objects/value", Shared(visual_max_game_objects)},
                        {"max_game_objects_slider/value", Shared(visual_max_game_objects)},
                        {"max_HUD_objects/value", Shared(visual_max_HUD_objects)},
                        {"max_HUD_objects_slider/value", Shared(visual_max_HUD_objects)},
                        {"force_radeon_1950_workaround/state", Shared(visual_force_radeon_1950_workaround)},
                        {"level_spin/value", Shared(game_arena)},
                        {"music_visualizer_spin/value", Shared(game_music_visualizer)},
                        {"level_spin/level_name/text", Shared(gui.mLevelName)},
                        {"music_visualizer_spin/level_name/text", Shared(gui.mMusicVisualizerName)},
                        {"sound_volume_slider/value", Shared(sound_sound_volume)},
                        {"music_volume_slider/value", Shared(sound_music_volume)},
                        {"sound_capture_device_num/state", Shared(gui.mCaptureDeviceIndex)},
                        {"sound_capture_device/text", Shared(sound_capture_device)},
                        {"mvis_filter_melody_slider/value", Shared(music_visualizer_filter_melody)},
                        {"mvis_brightness_slider/value", Shared(music_visualizer_brightness)},
                        {"mvis_distortion_slider/value", Shared(music_visualizer_distortion)},
                        {"mvis_speed_slider/value", Shared(music_visualizer_speed)},
                        {"mvis_blinkiness_slider/value", Shared(music_visualizer_blinkiness)},
                        {"music_playlist/current_file", Shared(current_music_file)},
                        {"pause_music_button/state", Shared(pause_music_button)},
                        {"mouse_speed_slider/value", Shared(input_mouse_speed)},
                        {"mouse_speed_text/value", Shared(input_mouse_speed)},
                        {"roll_speed_slider/value", Shared(input_roll_speed)},
                        {"roll_speed_text/value", Shared(input_roll_speed)},
                        {"dead_zone_slider/value", Shared(input_dead_zone)},
                        {"dead_zone_text/value", Shared(input_dead_zone)},
                        {"mouse_mode/state", Shared(input_mouse_mode)},
                        {"mouse_reverse_x/state", Shared(input_mouse_reverse_x)},
                        {"mouse_reverse_y/state", Shared(input_mouse_reverse_y)},
                        {"pause_on_alt_tab/state", Shared(input_pause_on_alt_tab)},
                        {"controller_accelerate_relative/state", Shared(input_accelerate_relative)},
                    });

  // Bindings have their own table because each action has two settings of different types, and
  // either may still lack a value object, which the Bind functions create. A new action needs only
  // one row here for both of its paths.
  const ActionRow actions[] = {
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
  // The const covers the row, not the settings its references name, so the calls below can still
  // bind them.
  for (const ActionRow& row : actions) {
    // The stem is made a std::string first, since two C strings can't be joined with "+". For
    // "zoom" the path becomes "zoom_key/value".
    BindKeyBindingCtrl(style, std::string(row.action) + "_key/value", row.key);
    // The controller setting is checked separately from the key setting, so an action with only
    // one of them bound keeps that one and gets an empty value for the other.
    BindCtrlBindingCtrl(style, std::string(row.action) + "_ctrl/value", row.ctrl);
  }

  // No path from the first table comes back here. The scoring interval is again one value at two
  // paths: the chooser's state is also the index of the page that the scores pager shows. The
  // three camera rows show values held by the application object, not settings.
  InsertRows(style, {
                        {"save_image_as_custom_res/state", Shared(editor_use_custom_res)},
                        {"save_image_as_custom_res_x/value", Shared(editor_custom_res_x)},
                        {"save_image_as_custom_res_y/value", Shared(editor_custom_res_y)},
                        {"connect_host/value", Shared(connect_host)},
                        {"connect_port/value", Shared(connect_port)},
                        {"listen_port/value", Shared(listen_port)},
                        {"draw_debug_info/state", Shared(devel_draw_debug_info)},
                        {"lua_command/value", Shared(devel_lua_command)},
                        {"leaderboards_view_mode/state", Shared(gui.mLeaderboardsViewMode)},
                        {"scoring_time_interval_id/state", Shared(scoring_time_interval_id)},
                        {"scores_pager/selected", Shared(scoring_time_interval_id)},
                        {"scoring_on_HUD/state", Shared(scoring_show_on_HUD)},
                        {"cam_pos/value", Shared(gui.mCamPos)},
                        {"cam_fwd/value", Shared(gui.mCamFwd)},
                        {"cam_ori/value", Shared(gui.mCamOri)},
                    });
}

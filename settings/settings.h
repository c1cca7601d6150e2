// Every setting with its key, type and default, the command-line settings and the program-wide
// state values bound to widgets by name. Declared once, here, in the order they are built.
#pragma once

#include <string>

#include "glhelper/config/controlpair.h"
#include "glhelper/config/keybinding.h"
#include "glhelper/config/option.h"
#include "utils/color.h"

// These are declarations only. C++ fixes no order of construction between globals of different
// source files, so the constructor of a global elsewhere must not count on these being ready. The
// type here has to match the definition exactly, template argument included.
extern Option<int> display_current_fullscreen;
extern Option<int> display_current_use_custom_res;
extern Option<int> display_current_custom_res_x;
extern Option<int> display_current_custom_res_y;
// The same four fields, types and order as the current group above; a field added to one group
// needs its partner in the other.
extern Option<int> display_rollback_fullscreen;
extern Option<int> display_rollback_use_custom_res;
extern Option<int> display_rollback_custom_res_x;
extern Option<int> display_rollback_custom_res_y;
// An index into GlobLevels(), not a name, so the same number means another level when the list
// changes. The chooser may step it past either end, and OnLevelChanged wraps it: with 5 levels, 5
// becomes 0, and -1 leaves remainder -1, to which 5 is added to give 4. With an empty list the
// value stays as it is, so check the list before indexing with it.
extern Option<int> game_arena;
// Wrapped in the same way, against GlobMusicVisualizers().
extern Option<int> game_music_visualizer;
extern Option<int> game_difficulty;
extern Option<int> game_death_type;
// The choices of these two: difficulty 0 (none) .. 4 (insane), respawn at the same spot (0) or at the
// start (1).
constexpr int kDifficultyLevels = 5;
// Like kDifficultyLevels this is a count, not the highest value: valid choices run from 0 to count
// - 1, here 0 and 1.
constexpr int kRespawnPlaces = 2;
extern Option<float> game_level_change_seconds;
// The DataRef entries mixed in from here on hold program state; the Option entries around them are
// the settings proper, with a key and a default.
extern gu::DataRef<int> blur_method;
extern gu::DataRef<int> game_mode_button;
extern gu::DataRef<int> recording_button;
extern gu::DataRef<int> reorder_button;
extern gu::DataRef<int> show_all_waypoints_button;
extern gu::DataRef<double> param_abf;
extern gu::DataRef<double> param_brightness;
extern gu::DataRef<int> editor_game_mode;
// The sense is inverted: 0 makes OnVSyncChanged set a swap interval of 1, which waits for the
// vertical refresh, and any other value sets 0, which does not wait.
extern Option<int> display_no_vsync;
extern gu::DataRef<int> ui_pager;
extern Option<float> visual_horizontal_FOV;
extern Option<float> visual_gamma_correction;
extern Option<float> visual_global_brightness;
extern Option<float> visual_background_brightness;
extern Option<float> visual_desaturate;
extern Option<int> visual_tonemap_method;
extern Option<int> visual_nebula;
extern Option<int> visual_cyc_chem;
extern Option<int> visual_cyc_chem_frameskip;
extern gu::DataRef<int> hud_hide_level;
extern gu::DataRef<int> show_radar;
extern Option<int> visual_fancy_explosions;
extern Option<int> visual_fancy_death_effects;
extern Option<int> visual_draw_grid;
extern Option<int> visual_max_game_objects;
extern Option<int> visual_max_HUD_objects;
extern Option<int> visual_max_scene_stars;
extern Option<int> visual_force_radeon_1950_workaround;
extern Option<int> visual_geometry_shader_enabled;
extern Option<int> visual_SRT_shader_enabled;
// The script files a call of which could not be stopped, which no start runs again until they change
// (scripting/limits/frozenscriptrecord.h): a list (JoinEscapedList) of "path|size|modification time".
extern Option<std::string> misc_frozen_scripts;
// The part before the slash is the group. Defaults setters gather values by prefix, so changing
// the start of a key can change which Defaults button resets its setting.
constexpr char kFrozenScriptsKey[] = "misc/frozen_scripts";
extern Option<int> misc_screenshot_index;
extern Option<int> devel_save_level_index;
extern Option<float> sound_sound_volume;
extern Option<float> sound_music_volume;
extern Option<std::string> sound_capture_device;
extern Option<float> music_visualizer_filter_melody;
extern Option<float> music_visualizer_brightness;
extern Option<float> music_visualizer_distortion;
extern Option<float> music_visualizer_speed;
extern Option<float> music_visualizer_blinkiness;
extern Option<std::string> music_playlist;
extern Option<std::string> music_browser_folder;
// The play queue's playing file, which the music stream plays (the interface's "current_file").
extern gu::DataRef<std::string> current_music_file;
extern Option<float> input_mouse_speed;
extern Option<float> input_roll_speed;
extern Option<float> input_dead_zone;
extern Option<int> input_mouse_mode;
extern Option<int> input_mouse_reverse_x;
extern Option<int> input_mouse_reverse_y;
extern Option<int> input_pause_on_alt_tab;
extern Option<int> input_accelerate_relative;
// Seventeen actions are bound twice, as a KeyBinding here and as a CtrlBinding in the controller
// list below, with the same name endings in the same order. Keep the two lists in step when adding
// or removing an action.
extern Option<gu::KeyBinding> input_keys_turn_left;
extern Option<gu::KeyBinding> input_keys_turn_right;
extern Option<gu::KeyBinding> input_keys_turn_up;
extern Option<gu::KeyBinding> input_keys_turn_down;
extern Option<gu::KeyBinding> input_keys_roll_left;
extern Option<gu::KeyBinding> input_keys_roll_right;
extern Option<gu::KeyBinding> input_keys_accelerate;
extern Option<gu::KeyBinding> input_keys_decelerate;
extern Option<gu::KeyBinding> input_keys_shoot;
extern Option<gu::KeyBinding> input_keys_zoom;
extern Option<gu::KeyBinding> input_keys_hide_HUD;
extern Option<gu::KeyBinding> input_keys_hide_radar;
extern Option<gu::KeyBinding> input_keys_pause;
extern Option<gu::KeyBinding> input_keys_next_song;
extern Option<gu::KeyBinding> input_keys_prev_song;
extern Option<gu::KeyBinding> input_keys_restart_song;
extern Option<gu::KeyBinding> input_keys_pause_music;
extern Option<gu::CtrlBinding> input_controller_turn_left;
extern Option<gu::CtrlBinding> input_controller_turn_right;
extern Option<gu::CtrlBinding> input_controller_turn_up;
extern Option<gu::CtrlBinding> input_controller_turn_down;
extern Option<gu::CtrlBinding> input_controller_roll_left;
extern Option<gu::CtrlBinding> input_controller_roll_right;
extern Option<gu::CtrlBinding> input_controller_accelerate;
extern Option<gu::CtrlBinding> input_controller_decelerate;
extern Option<gu::CtrlBinding> input_controller_shoot;
extern Option<gu::CtrlBinding> input_controller_zoom;
extern Option<gu::CtrlBinding> input_controller_hide_HUD;
extern Option<gu::CtrlBinding> input_controller_hide_radar;
extern Option<gu::CtrlBinding> input_controller_pause;
extern Option<gu::CtrlBinding> input_controller_next_song;
extern Option<gu::CtrlBinding> input_controller_prev_song;
extern Option<gu::CtrlBinding> input_controller_restart_song;
extern Option<gu::CtrlBinding> input_controller_pause_music;
extern Option<int> devel_ogl_fail;
// The toolkit's textures read this one by its key.
extern Option<int> devel_test_no_fbo;
extern Option<int> devel_draw_debug_info;
// Holds the text only; editing it runs nothing. OnRunLuaCommand reads it when the button event
// arrives and passes it to the core Lua state.
extern Option<std::string> devel_lua_command;
// Holds the code as typed. OnConnect passes on only its HashJoinCode result, and the text must
// stay out of the log.
extern Option<std::string> devel_join_code;
extern Option<int> editor_use_custom_res;
extern Option<int> editor_custom_res_x;
extern Option<int> editor_custom_res_y;
extern CmdOption<int> listen_port;
// Read together with connect_port when OnConnect runs, so a later change does not touch a
// connection attempt already made.
extern CmdOption<std::string> connect_host;
extern CmdOption<int> connect_port;
extern CmdOption<std::string> record;
extern CmdOption<std::string> play;
extern CmdOption<std::string> load_settings_from;
extern CmdOption<float> override_dt;
extern CmdOption<int> debug;
extern CmdOption<int> dont_hide_mouse;
extern Option<int> display_stereo_type;
extern Option<int> display_stereo_swap_eyes;
extern Option<float> display_stereo_distance;
extern Option<float> display_stereo_shift;
extern Option<math3::Color<float>> display_stereo_left_eye_color;
extern Option<math3::Color<float>> display_stereo_right_eye_color;
extern Option<int> scoring_time_interval_id;
extern Option<int> scoring_show_on_HUD;
extern Option<int> devel_devel_mode_enabled;
extern Option<std::string> devel_language;
extern Option<int> config_file_version;
// This key has no group part, so a prefix naming a group, such as the "misc" of kFrozenScriptsKey,
// does not cover it.
constexpr char kConfigFileVersionKey[] = "config_file_version";
// The settings file in use: empty until the settings are loaded.
extern std::string settings_file_path;
// Non-zero holds the music (the interface's "music_paused").
extern gu::DataRef<int> pause_music_button;

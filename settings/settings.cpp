/*
 * Defines the program's settings as global objects that other code reads and writes directly. An
 * Option registers under its key with GetOptions() and a CmdOption with GetCmdOptions(), while a
 * plain gu::DataRef has neither key nor registry. The objects are built in the order written here,
 * before their first use in main, and destroyed in reverse, so an entry that refers to another
 * must stand below it. Static objects in other source files cannot count on these being built
 * already.
 */
#include "settings/settings.h"

#include <climits>

namespace {

// Ranges of the number settings that the program cannot use whole; every other number setting takes
// any finite value. The pages' sliders cover less: a number typed past a slider's end stays as typed.
// Window and image sides: what GLFW's choice of a video mode and one render target can take.
constexpr gu::Range<int> kWindowSides{1, 16384};
// For images rendered into a target, not for windows: 8192 is also the largest side a script's
// image may have (kMaxScriptImageSide), half of what kWindowSides allows.
constexpr gu::Range<int> kImageSides{1, 8192};
// Volumes far past these overflow the gain curves, negative ones make gains OpenAL refuses.
constexpr gu::Range<float> kVolumes{0, 10};
// Far larger turn factors steer no flight a player could follow, and near the float limit they turn
// the craft by infinite angles.
constexpr gu::Range<float> kTurnSpeeds{-100, 100};
// A port number has 16 bits, so 65535 is the largest. Both the listening and the connecting port
// use this range.
constexpr gu::Range<int> kPorts{0, 65535};

}  // namespace

// The arguments are the default, the key and the registry, then for some settings a range.
// Variable names repeat the key with underscores for slashes, so "display/current/fullscreen" is
// display_current_fullscreen; keep the two in step.
Option<int> display_current_fullscreen(1, "display/current/fullscreen", GetOptions());
Option<int> display_current_use_custom_res(0, "display/current/use_custom_res", GetOptions());
Option<int> display_current_custom_res_x(1024, "display/current/custom_res_x", GetOptions(), kWindowSides);
Option<int> display_current_custom_res_y(768, "display/current/custom_res_y", GetOptions(), kWindowSides);
// The four rollback settings repeat the defaults and ranges of the four current ones. Change both
// sets together, or the two start out describing different display modes.
Option<int> display_rollback_fullscreen(1, "display/rollback/fullscreen", GetOptions());
Option<int> display_rollback_use_custom_res(0, "display/rollback/use_custom_res", GetOptions());
Option<int> display_rollback_custom_res_x(1024, "display/rollback/custom_res_x", GetOptions(), kWindowSides);
Option<int> display_rollback_custom_res_y(768, "display/rollback/custom_res_y", GetOptions(), kWindowSides);
Option<int> game_arena(0, "game/arena", GetOptions());
Option<int> game_music_visualizer(3, "game/music_visualizer", GetOptions());
// Read by the world's steps only: a choice in the paused menu leaves the scene under it as it was.
Option<int> game_difficulty(1, "game/difficulty", GetOptions(), {0, kDifficultyLevels - 1}, false);
// Choices count from 0, so the last one is the count less one: three places would give the range 0
// to 2. The false has the same meaning as for game_difficulty above.
Option<int> game_death_type(1, "game/death_type", GetOptions(), {0, kRespawnPlaces - 1}, false);
// In seconds, so the default is four minutes. No range is given, so code that reads it must expect
// zero and negative values too.
Option<float> game_level_change_seconds(240, "game/level_change_seconds", GetOptions());
// Without a key or a registry this value starts at 2 in each run, until other code sets it. The
// same goes for the other gu::DataRef entries, each with its own start value.
gu::DataRef<int> blur_method(2);
gu::DataRef<int> game_mode_button(1);
gu::DataRef<int> recording_button(0);
gu::DataRef<int> reorder_button(0);
gu::DataRef<int> show_all_waypoints_button(0);
gu::DataRef<double> param_abf(30);
gu::DataRef<double> param_brightness(6);
gu::DataRef<int> editor_game_mode(0);
Option<int> display_no_vsync(0, "display/no_vsync", GetOptions());
gu::DataRef<int> ui_pager(1);
// In degrees. A perspective projection uses the tangent of half the angle: 70 gives tan 35, about
// 0.7, while 180 would give tan 90, which has no finite value, and 0 would leave no width at all.
Option<float> visual_horizontal_FOV(70, "visual/horizontal_FOV", GetOptions(), {1, 179});
Option<float> visual_gamma_correction(1.5, "visual/gamma_correction", GetOptions(), {0, 10});
Option<float> visual_global_brightness(1, "visual/global_brightness", GetOptions(), {0, 100});
// Has the same range as the global brightness but starts at a fifth of its default, 0.2 against 1.
Option<float> visual_background_brightness(0.2, "visual/background_brightness", GetOptions(), {0, 100});
// The range lies evenly around the default of 0, so readers must cope with negative values and
// with values above 1, not just a fraction.
Option<float> visual_desaturate(0, "visual/desaturate", GetOptions(), {-10, 10});
Option<int> visual_tonemap_method(0, "visual/tonemap_method", GetOptions());
Option<int> visual_nebula(1, "visual/nebula", GetOptions());
Option<int> visual_cyc_chem(0, "visual/cyc_chem", GetOptions());
Option<int> visual_cyc_chem_frameskip(18, "visual/cyc_chem_frameskip", GetOptions());
gu::DataRef<int> hud_hide_level(0);
gu::DataRef<int> show_radar(1);
Option<int> visual_fancy_explosions(1, "visual/fancy_explosions", GetOptions());
Option<int> visual_fancy_death_effects(1, "visual/fancy_death_effects", GetOptions());
Option<int> visual_draw_grid(0, "visual/draw_grid", GetOptions());
// The two object limits carry no range, unlike the star limit below, so their readers cannot count
// on a positive number.
Option<int> visual_max_game_objects(1500, "visual/max_game_objects", GetOptions());
Option<int> visual_max_HUD_objects(100, "visual/max_HUD_objects", GetOptions());
// The lower end is 1, so an accepted limit is never zero or negative. The default is a quarter of
// the largest value.
Option<int> visual_max_scene_stars(1000000, "visual/max_scene_stars", GetOptions(), {1, 4000000});
Option<int> visual_force_radeon_1950_workaround(0, "visual/force_radeon_1950_workaround", GetOptions());
Option<int> visual_geometry_shader_enabled(1, "visual/geometry_shader_enabled", GetOptions());
Option<int> visual_SRT_shader_enabled(0, "visual/SRT_shader_enabled", GetOptions());
// The key comes from a shared constant, so code that looks the setting up by key cannot drift from
// this definition. Text has no range, so the false follows the registry directly; for numbers it
// comes after the range.
Option<std::string> misc_frozen_scripts("", kFrozenScriptsKey, GetOptions(), false);
// The upper end leaves room for one more step: 2147483646 plus 1 is 2147483647, which still fits
// an int, while stepping on from INT_MAX itself would overflow.
Option<int> misc_screenshot_index(0, "misc/screenshot_index", GetOptions(), {0, INT_MAX - 1});
Option<int> devel_save_level_index(0, "devel/save_level_index", GetOptions());
// Both volumes may go above 1, up to 10. The music default of 1.5 is already above it, so readers
// must not treat a volume as a fraction.
Option<float> sound_sound_volume(0.8, "sound/sound_volume", GetOptions(), kVolumes);
Option<float> sound_music_volume(1.5, "sound/music_volume", GetOptions(), kVolumes);
Option<std::string> sound_capture_device("", "sound/capture_device", GetOptions());
Option<float> music_visualizer_filter_melody(0.5, "music_visualizer/filter_melody", GetOptions());
Option<float> music_visualizer_brightness(1, "music_visualizer/brightness", GetOptions());
Option<float> music_visualizer_distortion(1, "music_visualizer/distortion", GetOptions());
Option<float> music_visualizer_speed(1, "music_visualizer/speed", GetOptions());
Option<float> music_visualizer_blinkiness(1, "music_visualizer/blinkiness", GetOptions());
Option<std::string> music_playlist("", "music/playlist", GetOptions());
// A virtual path in the "$$" form that script image paths use as well; it is no folder name the
// operating system knows and has to be resolved first.
Option<std::string> music_browser_folder("$$data/playlists", "music/browser_folder", GetOptions());
// Kept outside the registry, unlike the playlist and the browser folder, so it has no key to be
// looked up by.
gu::DataRef<std::string> current_music_file("");
// The range includes negative factors, so the sign of this value can turn the craft the other way,
// besides the two mouse_reverse settings below.
Option<float> input_mouse_speed(1, "input/mouse_speed", GetOptions(), kTurnSpeeds);
Option<float> input_roll_speed(1, "input/roll_speed", GetOptions(), kTurnSpeeds);
// Small against an axis that runs from -1 to 1: at 0.01 it would cover one hundredth of the way to
// either side. No range limits it.
Option<float> input_dead_zone(0.01, "input/dead_zone", GetOptions());
Option<int> input_mouse_mode(1, "input/mouse_mode", GetOptions());
Option<int> input_mouse_reverse_x(0, "input/mouse_reverse_x", GetOptions());
Option<int> input_mouse_reverse_y(0, "input/mouse_reverse_y", GetOptions());
Option<int> input_pause_on_alt_tab(1, "input/pause_on_alt_tab", GetOptions());
Option<int> input_accelerate_relative(1, "input/accelerate_relative", GetOptions());
// Key defaults are given as the key's name in text, and the binding is built from that. Each
// action has a second, separate setting under "input/controller/".
Option<gu::KeyBinding> input_keys_turn_left(gu::KeyBinding(std::string("Left")), "input/keys/turn_left",
                                            GetOptions());
Option<gu::KeyBinding> input_keys_turn_right(gu::KeyBinding(std::string("Right")), "input/keys/turn_right",
                                             GetOptions());
// Up and down are crossed on purpose, as on a flight stick: the Down arrow turns the craft up and
// the Up arrow turns it down. Keep the cross when changing either default.
Option<gu::KeyBinding> input_keys_turn_up(gu::KeyBinding(std::string("Down")), "input/keys/turn_up",
                                          GetOptions());
Option<gu::KeyBinding> input_keys_turn_down(gu::KeyBinding(std::string("Up")), "input/keys/turn_down",
                                            GetOptions());
Option<gu::KeyBinding> input_keys_roll_left(gu::KeyBinding(std::string("A")), "input/keys/roll_left",
                                            GetOptions());
Option<gu::KeyBinding> input_keys_roll_right(gu::KeyBinding(std::string("D")), "input/keys/roll_right",
                                             GetOptions());
Option<gu::KeyBinding> input_keys_accelerate(gu::KeyBinding(std::string("W")), "input/keys/accelerate",
                                             GetOptions());
Option<gu::KeyBinding> input_keys_decelerate(gu::KeyBinding(std::string("S")), "input/keys/decelerate",
                                             GetOptions());
Option<gu::KeyBinding> input_keys_shoot(gu::KeyBinding(std::string("Space")), "input/keys/shoot",
                                        GetOptions());
// Names of more than one word are joined by an underscore, as in "Left_Shift".
Option<gu::KeyBinding> input_keys_zoom(gu::KeyBinding(std::string("Left_Shift")), "input/keys/zoom",
                                       GetOptions());
Option<gu::KeyBinding> input_keys_hide_HUD(gu::KeyBinding(std::string("H")), "input/keys/hide_HUD",
                                           GetOptions());
Option<gu::KeyBinding> input_keys_hide_radar(gu::KeyBinding(std::string("R")), "input/keys/hide_radar",
                                             GetOptions());
Option<gu::KeyBinding> input_keys_pause(gu::KeyBinding(std::string("P")), "input/keys/pause", GetOptions());
// Punctuation keys are named by the character itself, here and in the two song bindings that
// follow.
Option<gu::KeyBinding> input_keys_next_song(gu::KeyBinding(std::string(".")), "input/keys/next_song",
                                            GetOptions());
Option<gu::KeyBinding> input_keys_prev_song(gu::KeyBinding(std::string(",")), "input/keys/prev_song",
                                            GetOptions());
Option<gu::KeyBinding> input_keys_restart_song(gu::KeyBinding(std::string("/")), "input/keys/restart_song",
                                               GetOptions());
Option<gu::KeyBinding> input_keys_pause_music(gu::KeyBinding(std::string("M")), "input/keys/pause_music",
                                              GetOptions());
// The minus sign picks the negative direction of an axis. Left and right share axis 1 with
// opposite signs, and control_pairs below ties the two together.
Option<gu::CtrlBinding> input_controller_turn_left(gu::CtrlBinding(std::string("-Axis 1")),
                                                   "input/controller/turn_left", GetOptions());
Option<gu::CtrlBinding> input_controller_turn_right(gu::CtrlBinding(std::string("Axis 1")),
                                                    "input/controller/turn_right", GetOptions());
// Up takes the positive direction and down the negative one, the reverse of the order used for
// left and right.
Option<gu::CtrlBinding> input_controller_turn_up(gu::CtrlBinding(std::string("Axis 2")),
                                                 "input/controller/turn_up", GetOptions());
Option<gu::CtrlBinding> input_controller_turn_down(gu::CtrlBinding(std::string("-Axis 2")),
                                                   "input/controller/turn_down", GetOptions());
// Roll has its signs the other way round from turning: left is positive on axis 4, right is
// negative.
Option<gu::CtrlBinding> input_controller_roll_left(gu::CtrlBinding(std::string("Axis 4")),
                                                   "input/controller/roll_left", GetOptions());
Option<gu::CtrlBinding> input_controller_roll_right(gu::CtrlBinding(std::string("-Axis 4")),
                                                    "input/controller/roll_right", GetOptions());
// Speeding up is the negative direction of axis 3 and slowing down the positive one, so one stick
// axis serves both.
Option<gu::CtrlBinding> input_controller_accelerate(gu::CtrlBinding(std::string("-Axis 3")),
                                                    "input/controller/accelerate", GetOptions());
Option<gu::CtrlBinding> input_controller_decelerate(gu::CtrlBinding(std::string("Axis 3")),
                                                    "input/controller/decelerate", GetOptions());
// Buttons have no direction, so shoot, zoom and the two hide actions take one each, 1 to 4, and
// none of them appears in control_pairs.
Option<gu::CtrlBinding> input_controller_shoot(gu::CtrlBinding(std::string("Button 1")),
                                               "input/controller/shoot", GetOptions());
Option<gu::CtrlBinding> input_controller_zoom(gu::CtrlBinding(std::string("Button 2")),
                                              "input/controller/zoom", GetOptions());
Option<gu::CtrlBinding> input_controller_hide_HUD(gu::CtrlBinding(std::string("Button 3")),
                                                  "input/controller/hide_HUD", GetOptions());
Option<gu::CtrlBinding> input_controller_hide_radar(gu::CtrlBinding(std::string("Button 4")),
                                                    "input/controller/hide_radar", GetOptions());
Option<gu::CtrlBinding> input_controller_pause(gu::CtrlBinding(std::string("")), "input/controller/pause",
                                               GetOptions());
Option<gu::CtrlBinding> input_controller_next_song(gu::CtrlBinding(std::string("")),
                                                   "input/controller/next_song", GetOptions());
Option<gu::CtrlBinding> input_controller_prev_song(gu::CtrlBinding(std::string("")),
                                                   "input/controller/prev_song", GetOptions());
Option<gu::CtrlBinding> input_controller_restart_song(gu::CtrlBinding(std::string("")),
                                                      "input/controller/restart_song", GetOptions());
Option<gu::CtrlBinding> input_controller_pause_music(gu::CtrlBinding(std::string("")),
                                                     "input/controller/pause_music", GetOptions());

// Opposite directions of one axis stay opposite. Built after the options they pair, so they go first
// at exit.
gu::ControlPair control_pairs[] = {
    {input_controller_turn_left, input_controller_turn_right},
    {input_controller_turn_up, input_controller_turn_down},
    {input_controller_roll_left, input_controller_roll_right},
    {input_controller_accelerate, input_controller_decelerate},
};

Option<int> devel_ogl_fail(0, "devel/ogl_fail", GetOptions());
Option<int> devel_test_no_fbo(0, "devel/test_no_fbo", GetOptions());
Option<int> devel_draw_debug_info(0, "devel/draw_debug_info", GetOptions());
// The default is a complete Lua statement; the backslashes only carry its inner quotes through the
// C++ literal.
Option<std::string> devel_lua_command("LogMessage(\"Lua runs just fine\")", "devel/lua_command",
                                      GetOptions());
// The code a client must send to join a server; kept here rather than in the program.
Option<std::string> devel_join_code("plumvast", "devel/join_code", GetOptions());
Option<int> editor_use_custom_res(0, "editor/use_custom_res", GetOptions());
// Uses kImageSides, not kWindowSides: a side of 10000 fits the display settings but lies outside
// the range here.
Option<int> editor_custom_res_x(1920, "editor/custom_res_x", GetOptions(), kImageSides);
Option<int> editor_custom_res_y(1080, "editor/custom_res_y", GetOptions(), kImageSides);
// The command line settings start here; their keys are single names without a section. This port
// and connect_port share the default 7779, so they should change together.
CmdOption<int> listen_port(7779, "listen_port", GetCmdOptions(), kPorts);
// With the default host and port, a client looks for a server on its own machine.
CmdOption<std::string> connect_host("localhost", "connect_host", GetCmdOptions());
CmdOption<int> connect_port(7779, "connect_port", GetCmdOptions(), kPorts);
CmdOption<std::string> record("", "record", GetCmdOptions());
CmdOption<std::string> play("", "play", GetCmdOptions());
CmdOption<std::string> load_settings_from("", "load_settings_from", GetCmdOptions());
// The lower end is -1 so that the default itself lies within the range; raising it to 0 would shut
// the default out.
CmdOption<float> override_dt(-1, "override_dt", GetCmdOptions(), {-1, 1});
CmdOption<int> debug(0, "debug", GetCmdOptions());
CmdOption<int> dont_hide_mouse(0, "dont_hide_mouse", GetCmdOptions());
Option<int> display_stereo_type(0, "display/stereo/type", GetOptions());
Option<int> display_stereo_swap_eyes(0, "display/stereo/swap_eyes", GetOptions());
// Both stereo lengths accept negative values, and their ranges lie evenly around zero.
Option<float> display_stereo_distance(0.25, "display/stereo/distance", GetOptions(), {-10, 10});
Option<float> display_stereo_shift(30, "display/stereo/shift", GetOptions(), {-1000, 1000});
// The default eye colours are complements, red (1, 0, 0) and cyan (0, 1, 1): they add up to white,
// and no colour channel reaches both eyes. Changing one calls for a matching change to the other.
Option<math3::Color<float>> display_stereo_left_eye_color(math3::Color<float>(1, 0, 0),
                                                          "display/stereo/left_eye_color", GetOptions());
Option<math3::Color<float>> display_stereo_right_eye_color(math3::Color<float>(0, 1, 1),
                                                           "display/stereo/right_eye_color", GetOptions());
Option<int> scoring_time_interval_id(1, "scoring/time_interval_id", GetOptions());
Option<int> scoring_show_on_HUD(1, "scoring/show_on_HUD", GetOptions());
Option<int> devel_devel_mode_enabled(0, "devel/devel_mode_enabled", GetOptions());
// Also a virtual "$$" path, naming a file here where music_browser_folder names a folder.
Option<std::string> devel_language("$$data/lang.test", "devel/language", GetOptions());
// Starts at -1, which no version counted from 0 upwards can equal. The key is a shared constant,
// as for the frozen scripts.
Option<int> config_file_version(-1, kConfigFileVersionKey, GetOptions());
// A plain string, not an Option, so it belongs to neither registry and has no key.
std::string settings_file_path;
gu::DataRef<int> pause_music_button(0);

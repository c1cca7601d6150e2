// Every widget event and value change reaches its handler; the Defaults buttons reset exactly their
// groups; a style file with a value at an event path does not stop the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/lua/corelua.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/widget_tree.h"

namespace interface_wiring_test {

using uitest::InterfaceTest;
using GUIEventReceiver = EventReceiverFuncBase<gu::GUIEvent&>;

// One connection to check: the event slot at the path has to hold the receiver in its ring. A row
// with a log line also has its event fired, and a row with a section has its slot looked up
// through the button instead of the path.
struct EventRow {
  const char* path;
  GUIEventReceiver* receiver;
  // A log line of the handler, "" for one that is not sent here (it crashes, opens a dialog or a
  // socket, or leaves the program).
  const char* heard;
  // The button's slot lives in this section, out of reach once it is left: the event is taken from the
  // button. Null for a slot at the path from the top.
  const char* section = nullptr;
};

// The shared fixture under this file's name.
using InterfaceWiringTest = InterfaceTest;

TEST_F(InterfaceWiringTest, EveryWidgetEventReachesItsHandler) {
  Build();
  GUTest& g = *gui;
  // Filled after Build, because the rows take addresses inside the object that Build creates.
  const EventRow rows[] = {
      {"run_lua_command/on_click", &g.mOnRunLuaCommand, ":OnRunLuaCommand) OnRunLuaCommand"},
      {"lua_command/on_enter", &g.mOnEnterLuaCommand, ":OnRunLuaCommand) OnRunLuaCommand"},
      {"connect_button/on_click", &g.mOnConnect, ""},
      {"listen_button/on_click", &g.mOnListen, ""},
      {"disconnect_button/on_click", &g.mOnDisconnect, ":OnDisconnect) OnDisconnect"},
      {"crash_button/on_click", &g.mOnCrash, ""},
      {"add_music_button/on_click", &g.mOnAddMusic, ""},
      {"save_playlist_button/on_click", &g.mOnSavePlaylist, ""},
      {"clear_playlist_button/on_click", &g.mOnClearPlaylist, ""},
      {"reset_playlist_button/on_click", &g.mOnResetPlaylist, ""},
      {"shuffle_playlist_button/on_click", &g.mOnShufflePlaylist, ""},
      {"refresh_playlists_button/on_click", &g.mOnRefreshPlaylists, ":RefreshPlaylists) start"},
      {"refresh_leaderboards_button/on_click", &g.mOnRefreshLeaderboards, ""},
      {"resume_game_button/on_click", &g.mOnResume, ":OnResume) OnResume"},
      {"exit_game_button/on_click", &g.mOnExit, ""},
      {"restart_button/on_click", &g.mOnRestart, "", "confirm_restart"},
      {"keep_button/on_click", &g.mOnKeep, ":OnKeep) OnKeep", "confirm_restart"},
      {"confirm_mode_button/on_click", &g.mOnConfirmMode, "", "confirm_mode"},
      {"revert_mode_button/on_click", &g.mOnRevertMode, "", "confirm_mode"},
  };
  gu::StyleManager& style = g.mUIManager.style;
  for (const EventRow& row : rows) {
    StrongPtr<gu::GUIEventSender, true> sender;
    if (row.section) {
      gu::BoxNode* box = uitest::BoxReaching(g.mUIManager.root.get(), *row.receiver);
      ASSERT_NE(box, nullptr) << row.path;
      sender = StrongPtr<gu::GUIEventSender, true>(box->on_click.get());
      // The same path asked for from the top is another slot, without the receiver; a row whose
      // slot moved out of its section would fail here.
      EXPECT_FALSE(InRing(*style.InsertEvent(row.path), *row.receiver)) << row.path;
    } else {
      sender = style.InsertEvent(row.path);
    }
    // Checked for each row, so the handlers that are not fired below are still proven to be
    // connected.
    EXPECT_TRUE(InRing(*sender, *row.receiver)) << row.path;
    if (*row.heard == '\0') continue;
    std::string heard;
    {
      testsupport::CaptureStreams capture;
      sender->Fire();
      heard = capture.Out();
    }
    // The search text starts at the colon after the source line number, so it matches wherever the
    // handler stands in its file. Both Lua rows expect the same text, as their two receivers end
    // in one handler.
    EXPECT_NE(heard.find(row.heard), std::string::npos) << row.path;
  }
}

TEST_F(InterfaceWiringTest, RunLuaAndEnterInTheCommandFieldEachRunTheCommandOnce) {
  Build();
  // The "or 0" turns the missing variable into a start value: nil gives 1 on the first run, then
  // 2.
  devel_lua_command.Set("runs = (runs or 0) + 1");
  int runs = 0;
  {
    testsupport::CaptureStreams quiet;
    // The core state outlives the test: no count from an earlier run.
    GetCoreLua()->DoString("runs = nil", "test");
    gui->mUIManager.style.InsertEvent("run_lua_command/on_click")->Fire();
    gui->mUIManager.style.InsertEvent("lua_command/on_enter")->Fire();
    GetCoreLua()->DoString("function get_runs() return runs end", "test");
    GetCoreLua()->CallGlobal("get_runs") >> runs;
  }
  // One run for each of the two events; a lost connection would give less, a doubled one more.
  EXPECT_EQ(runs, 2);
  devel_lua_command.ResetToDefault();
}

TEST_F(InterfaceWiringTest, EveryValueChangeReachesItsHandler) {
  Build();
  GUTest& g = *gui;
  EXPECT_TRUE(InRing(display_no_vsync.change_event, g.mOnVSyncChanged));
  EXPECT_TRUE(InRing(ui_pager.change_event, g.mOnUIModeChanged));
  EXPECT_TRUE(InRing(game_arena.change_event, g.mOnLevelChanged));
  EXPECT_TRUE(InRing(game_music_visualizer.change_event, g.mOnMusicVisualizerChanged));
  EXPECT_TRUE(InRing(g.mSelectedPage.change_event, g.mOnSelectedPageChanged));
  EXPECT_TRUE(InRing(g.mCaptureDeviceIndex.change_event, g.mOnCaptureDeviceChanged));
  EXPECT_TRUE(InRing(g.mLeaderboardsViewMode.change_event, g.mOnLeaderboardsViewModeChanged));
  // Coefficient and receiver are paired by index; a shifted pairing would fail here even with each
  // receiver connected somewhere.
  for (size_t i = 0; i < g.mCoefficients.size(); ++i)
    EXPECT_TRUE(InRing(g.mCoefficients[i].change_event, g.mParamReceivers[i])) << i;
  // The same receiver array also serves this value, at the fixed index 30, so a change to the
  // array's layout has to be followed here.
  EXPECT_TRUE(InRing(g.mParamDt.change_event, g.mParamReceivers[30]));
  EXPECT_TRUE(InRing(g.mParamGentype.change_event, g.mIntParamReceivers[0]));
  EXPECT_TRUE(InRing(g.mParamSymmetric.change_event, g.mIntParamReceivers[1]));

  // Through the very values the widgets hold.
  gu::StyleManager& style = g.mUIManager.style;
  // Two paths lead to the page selection, the pager's and the radio buttons'. Page 5 written
  // through the first gives 0, and page 2 written through the second then turns it into 1.
  gu::DataRef<int>(style.GetValueAtPath("notebook_pager/selected")).Set(5);
  EXPECT_EQ(game_mode_button.Get(), 0);
  gu::DataRef<int>(style.GetValueAtPath("notebook_radios/text_label_button/state")).Set(2);
  EXPECT_EQ(game_mode_button.Get(), 1);
  std::string out_text;
  {
    testsupport::CaptureStreams capture;
    gu::DataRef<int>(style.GetValueAtPath("no_vsync/state")).Set(1);
    gu::DataRef<int>(style.GetValueAtPath("leaderboards_view_mode/state")).Set(1);
    gu::DataRef<int>(style.GetValueAtPath("level_spin/value")).Set(3);
    out_text = capture.Out();
  }
  EXPECT_NE(out_text.find(":OnVSyncChanged) OnVSyncChanged\n"), std::string::npos);
  EXPECT_NE(out_text.find(":OnLeaderboardsViewModeChanged) \n"), std::string::npos);
  EXPECT_NE(out_text.find(":OnLevelChanged) OnLevelChanged(3)\n"), std::string::npos);
  // Two levels: 3 wraps to 1.
  EXPECT_EQ(game_arena.Get(), 1);
  // The shared TearDown does not reset these two options, so they are put back here.
  display_no_vsync.ResetToDefault();
  game_arena.ResetToDefault();
}

static std::vector<std::string> Keys(const std::string& section, const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  // Plain joining, so the section has to bring its own final slash: "game/" and "arena" give
  // "game/arena". The names keep their order, which the comparison below depends on.
  for (const std::string& name : names) keys.push_back(section + name);
  return keys;
}

TEST_F(InterfaceWiringTest, TheDefaultsButtonsResetTheirGroupsInOrder) {
  Build();
  // These 17 names serve both the controller and the keys group. They stand in byte order,
  // capitals before small letters, hence hide_HUD before hide_radar.
  const std::vector<std::string> actions = {
      "accelerate",  "decelerate", "hide_HUD",     "hide_radar", "next_song",  "pause",
      "pause_music", "prev_song",  "restart_song", "roll_left",  "roll_right", "shoot",
      "turn_down",   "turn_left",  "turn_right",   "turn_up",    "zoom"};
  std::vector<std::string> display = {"display/no_vsync"};
  for (const char* group : {"display/current/", "display/rollback/"})
    for (const std::string& key :
         Keys(group, {"custom_res_x", "custom_res_y", "fullscreen", "use_custom_res"}))
      display.push_back(key);
  for (const std::string& key : Keys("display/stereo/", {"distance", "left_eye_color", "right_eye_color",
                                                         "shift", "swap_eyes", "type"}))
    display.push_back(key);
  // The one key in this list from outside the display section, placed last. It is in the visual
  // list as well, so two buttons reset it.
  display.push_back("visual/desaturate");
  std::vector<std::string> input =
      Keys("input/", {"accelerate_relative", "dead_zone", "mouse_mode", "mouse_reverse_x", "mouse_reverse_y",
                      "mouse_speed", "pause_on_alt_tab", "roll_speed"});
  // The 8 general keys come first, then 17 for the controller and 17 for the keys: 42 in all, in
  // this order.
  for (const std::string& key : Keys("input/controller/", actions)) input.push_back(key);
  for (const std::string& key : Keys("input/keys/", actions)) input.push_back(key);
  std::vector<std::string> music =
      Keys("music_visualizer/", {"blinkiness", "brightness", "distortion", "filter_melody", "speed"});
  for (const std::string& key : Keys("sound/", {"capture_device", "music_volume", "sound_volume"}))
    music.push_back(key);

  struct Setter {
    const char* path;
    std::vector<std::string> keys;
  };
  // The order is that of mDefaultsSetters, as entry i is compared with setter i.
  const Setter setters[] = {
      {"game_defaults_button/on_click",
       Keys("game/", {"arena", "death_type", "difficulty", "level_change_seconds", "music_visualizer"})},
      {"display_defaults_button/on_click", display},
      {"visual_defaults_button/on_click",
       Keys("visual/",
            {"SRT_shader_enabled", "background_brightness", "cyc_chem", "cyc_chem_frameskip", "desaturate",
             "draw_grid", "fancy_death_effects", "fancy_explosions", "force_radeon_1950_workaround",
             "gamma_correction", "geometry_shader_enabled", "global_brightness", "horizontal_FOV",
             "max_HUD_objects", "max_game_objects", "max_scene_stars", "nebula", "tonemap_method"})},
      {"input_defaults_button/on_click", input},
      {"music_defaults_button/on_click", music},
  };
  ASSERT_EQ(gui->mDefaultsSetters.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    DefaultsSetter& setter = *gui->mDefaultsSetters[i];
    EXPECT_TRUE(InRing(*gui->mUIManager.style.InsertEvent(setters[i].path), setter.mOnSetDefaults))
        << setters[i].path;
    std::vector<std::string> got;
    // The setter holds values, not names, so each one is traced back to its key by identity: the
    // option has to be the same object, not just an equal one. A value outside the expected list
    // stays "?" and fails the comparison.
    for (const auto& value : setter.values) {
      std::string key = "?";
      for (const std::string& k : setters[i].keys)
        if (GetOptions().GetValueAtPath(k).get() == value.get()) key = k;
      got.push_back(key);
    }
    EXPECT_EQ(got, setters[i].keys) << setters[i].path;
  }
}

// Counts the change notifications of one value.
struct Heard {
  void On(gu::DataRef<float>&) { ++count; }
  int count = 0;
  // Keeps the address of its own object, so a Heard has to stay where it was made while it is
  // connected.
  EventReceiverFunc<Heard, gu::DataRef<float>&, &Heard::On> receiver{this};
};

TEST_F(InterfaceWiringTest, ADefaultsClickResetsItsGroupAndNothingElse) {
  Build();
  gu::StyleManager& style = gui->mUIManager.style;
  Heard desaturate;
  visual_desaturate.change_event.Connect(desaturate.receiver);
  // Values away from the defaults 0.0, 1.5 and 0.25, so that a reset is visible, and so is its
  // absence.
  visual_desaturate.Set(0.5f);
  visual_gamma_correction.Set(2.5f);
  display_stereo_distance.Set(3.0f);
  // The Set above may already have been counted; from here on the clicks alone are to count.
  desaturate.count = 0;
  style.InsertEvent("display_defaults_button/on_click")->Fire();
  EXPECT_EQ(visual_desaturate.Get(), 0.0f);
  EXPECT_EQ(display_stereo_distance.Get(), 0.25f);
  // Gamma belongs to the visual group, so the display button has to leave it at 2.5 until the
  // visual button is clicked.
  EXPECT_EQ(visual_gamma_correction.Get(), 2.5f);
  // A second click changes nothing but tells the observers again.
  style.InsertEvent("display_defaults_button/on_click")->Fire();
  // One notification per click: the first moves 0.5 to 0.0, the second sets 0.0 again. Checked
  // before the visual button is clicked, because that group holds the same value.
  EXPECT_EQ(desaturate.count, 2);
  style.InsertEvent("visual_defaults_button/on_click")->Fire();
  EXPECT_EQ(visual_gamma_correction.Get(), 1.5f);

  // The device name goes back to its default; the chooser's index is no setting, and the music input
  // stays as it is.
  sound_capture_device.Set("elsewhere");
  std::string heard;
  {
    testsupport::CaptureStreams capture;
    style.InsertEvent("music_defaults_button/on_click")->Fire();
    heard = capture.Out();
  }
  EXPECT_EQ(sound_capture_device.Get(), "");
  EXPECT_EQ(heard.find("used_audio_capture"), std::string::npos);

  game_arena.Set(1);
  game_music_visualizer.Set(0);
  style.InsertEvent("game_defaults_button/on_click")->Fire();
  EXPECT_EQ(game_arena.Get(), 0);
  EXPECT_EQ(game_music_visualizer.Get(), 3);
}

TEST_F(InterfaceWiringTest, AStyleValueAtAnEventPathIsDroppedAndTheEventWired) {
  // Written before Build, whose constructor reads the file. Each of the three sections puts a
  // plain value where an event slot belongs; the third also has an ordinary text.
  WriteStyle(
      "run_lua_command{ on_click=1; }\n"
      "music_defaults_button{ on_click=x; }\n"
      "resume_game_button{ on_click=2; text=Back; }\n");
  ASSERT_NO_THROW(Build());
  std::vector<std::string> dropped;
  for (const std::string& line : Lines(err))
    if (line.find("style value at event path") == 0) dropped.push_back(line);
  EXPECT_EQ(dropped, (std::vector<std::string>{
                         "style value at event path run_lua_command/on_click dropped",
                         "style value at event path music_defaults_button/on_click dropped",
                         "style value at event path resume_game_button/on_click dropped",
                     }));
  gu::StyleManager& style = gui->mUIManager.style;
  EXPECT_TRUE(InRing(*style.InsertEvent("run_lua_command/on_click"), gui->mOnRunLuaCommand));
  // Index 4 is the music setter, the last of the five defaults buttons.
  EXPECT_TRUE(
      InRing(*style.InsertEvent("music_defaults_button/on_click"), gui->mDefaultsSetters[4]->mOnSetDefaults));
  EXPECT_TRUE(InRing(*style.InsertEvent("resume_game_button/on_click"), gui->mOnResume));
  // The rest of the section stays.
  EXPECT_EQ(style.GetValueAtPath("resume_game_button/text")->ToString(), "Back");
}

}  // namespace interface_wiring_test

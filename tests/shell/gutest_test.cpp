// The application object: its display-mode handlers reached through their buttons' events, its
// per-frame update and its window-event handlers.
#include "shell/gutest.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/audioplayerstream.h"
#include "audio/playlistnode.h"
#include "glhelper/config/vfs.h"
#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/keyboard.h"
#include "glhelper/window/glfw27.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "shell/screenshots.h"
#include "shell/videomode.h"
#include "tests/shell/hidden_window.h"
#include "tests/shell/interface/picture.h"
#include "tests/shell/interface/widget_tree.h"
#include "tests/shell/interface/widget_walk.h"
#include "tests/shell/options_fixture.h"
#include "tests/support/capture.h"
#include "utils/paths.h"
#include "utils/servo.h"
#include "world/levellists.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// The interface draws text, so the window context opens its (hidden) window.
class GUTestTest : public shelltest::OptionsFolders {
 protected:
  static void SetUpTestSuite() { shelltest::OpenHiddenWindow(); }

  void SetUp() override {
    ASSERT_TRUE(glfw27::WindowOpened()) << "no display";
    OptionsFolders::SetUp();
    GetVFS()->SetFolder("data", std::string(VELTRANE_SOURCE_DIR) + "/data");
    GlobLevels()->LoadList();
    settings_file_path = user.File("config.101.txt");
    context = GetContextWrapper();
    context->quit = false;
    context->fullscreen = false;
    // A frame that rests keeps the last frame rate.
    context->rest_seconds = 0;
    restart_requested = false;
    GetVideoModeConfig()->unconfirmed = false;
    revert_countdown = -1;
    ui_pager.Set(1);
    SetDisplay(0, 0, 1024, 768);
  }

  void TearDown() override {
    gui.reset();
    ui_pager.Set(1);
    context->frame_dt = 0;
    context->joystick.buttons = context->joystick_prev.buttons = 0;
    context->active = true;
    music_reopen_requested = false;
    pause_music_button.Set(0);
    for (Option<gu::CtrlBinding>* o : {&input_controller_prev_song, &input_controller_next_song,
                                       &input_controller_restart_song, &input_controller_pause_music})
      o->ResetToDefault();
    game_mode_button.Set(1);
  }

  // A key event as the window layer delivers it.
  void Key(int code, int action) {
    context->last_code = code;
    context->last_action = action;
    context->key_event.Send(context);
  }

  // A queue of the files with the first one playing.
  static void SelectFirst(gu::PlaylistNode* queue, const std::vector<std::string>& files) {
    queue->SetFiles(files);
    for (size_t i = 0; i <= files.size() && queue->current_file.Get() != files[0]; ++i) queue->NextTrack();
    ASSERT_EQ(queue->current_file.Get(), files[0]);
  }

  // The Lua hooks of the application append what they receive to the global "heard".
  static void RecordHooks() {
    GetCoreLua()->DoString(
        "heard = ''\n"
        "function on_key(k, a) heard = heard .. 'key ' .. k .. ' ' .. a .. ';' end\n"
        "function on_char(c) heard = heard .. 'char ' .. c .. ';' end\n"
        "function get_heard() return heard end",
        "test hooks");
  }
  static std::string Heard() {
    std::string heard;
    GetCoreLua()->CallGlobal("get_heard") >> heard;
    return heard;
  }

  void Build() {
    testsupport::CaptureStreams quiet;
    gui = std::make_unique<GUTest>();
  }

  void Click(const std::string& button) { gui->mUIManager.style.InsertEvent(button + "/on_click")->Fire(); }
  // A button of the confirmation dialogs, whose event slot lives in its dialog's own section.
  void ClickDialogButton(const ListNodeBare& receiver) {
    gu::BoxNode* box = uitest::BoxReaching(gui->mUIManager.root.get(), receiver);
    ASSERT_NE(box, nullptr);
    box->on_click->Fire();
  }

  static void SetDisplay(int fs, int custom, int x, int y) {
    display_current_fullscreen.Set(fs);
    display_current_use_custom_res.Set(custom);
    display_current_custom_res_x.Set(x);
    display_current_custom_res_y.Set(y);
  }

  ContextWrapper* context = nullptr;
  std::unique_ptr<GUTest> gui;
};

TEST_F(GUTestTest, KeepReturnsToTheGame) {
  Build();
  ui_pager.Set(2);
  testsupport::CaptureStreams capture;
  ClickDialogButton(gui->mOnKeep);
  EXPECT_EQ(ui_pager.Get(), 0);
  EXPECT_FALSE(restart_requested);
  EXPECT_NE(capture.Out().find(":OnKeep) OnKeep\n"), std::string::npos);
}

TEST_F(GUTestTest, ResumeLeavesTheMenuOrAsksForARestart) {
  Build();
  testsupport::CaptureStreams capture;
  Click("resume_game_button");
  EXPECT_EQ(ui_pager.Get(), 0);
  SetDisplay(1, 0, 1024, 768);
  ui_pager.Set(1);
  Click("resume_game_button");
  EXPECT_EQ(ui_pager.Get(), 2);
  EXPECT_NE(capture.Out().find(":OnResume) OnResume\n"), std::string::npos);
}

TEST_F(GUTestTest, RestartOnlyWhenTheModeDiffers) {
  Build();
  testsupport::CaptureStreams capture;
  ClickDialogButton(gui->mOnRestart);
  EXPECT_FALSE(restart_requested);
  EXPECT_FALSE(context->quit);
  SetDisplay(1, 0, 1024, 768);
  ClickDialogButton(gui->mOnRestart);
  EXPECT_TRUE(restart_requested);
  EXPECT_TRUE(context->quit);
  EXPECT_NE(capture.Out().find(":OnRestart) OnRestart\n"), std::string::npos);
}

TEST_F(GUTestTest, ConfirmMakesTheModeTheRollbackAndSavesAtOnce) {
  GetVideoModeConfig()->unconfirmed = true;
  Build();
  EXPECT_EQ(ui_pager.Get(), 3);
  SetDisplay(1, 1, 800, 600);
  display_rollback_fullscreen.Set(0);
  testsupport::CaptureStreams capture;
  ClickDialogButton(gui->mOnConfirmMode);
  EXPECT_EQ(display_rollback_fullscreen.Get(), 1);
  EXPECT_EQ(display_rollback_use_custom_res.Get(), 1);
  EXPECT_EQ(display_rollback_custom_res_x.Get(), 800);
  EXPECT_EQ(display_rollback_custom_res_y.Get(), 600);
  EXPECT_FALSE(GetVideoModeConfig()->unconfirmed);
  EXPECT_EQ(ui_pager.Get(), 1);
  const std::string saved = Read(settings_file_path);
  EXPECT_NE(saved.find("rollback{\n    custom_res_x=800;\n    custom_res_y=600;\n    fullscreen=1;"),
            std::string::npos)
      << saved;
  EXPECT_NE(capture.Out().find(":OnConfirmMode) OnConfirmMode\n"), std::string::npos);
}

TEST_F(GUTestTest, RevertBringsTheRollbackBackAndRestarts) {
  Build();
  SetDisplay(1, 1, 800, 600);
  display_rollback_fullscreen.Set(0);
  testsupport::CaptureStreams capture;
  ClickDialogButton(gui->mOnRevertMode);
  EXPECT_EQ(display_current_fullscreen.Get(), 0);
  EXPECT_TRUE(restart_requested);
  EXPECT_TRUE(context->quit);
  EXPECT_NE(capture.Out().find(":OnRevertMode) OnRevertMode\n"), std::string::npos);
}

TEST_F(GUTestTest, AnUnconfirmedModeCountsDownAndReverts) {
  GetVideoModeConfig()->unconfirmed = true;
  Build();
  EXPECT_EQ(ui_pager.Get(), 3);
  EXPECT_FLOAT_EQ(revert_countdown, 30.0f);
  testsupport::CaptureStreams capture;
  gui->Update(1.0);
  EXPECT_EQ(gui->mRevertModeText.Get(), "Revert to old mode ( 29 )");
  gui->Update(28.5);
  EXPECT_EQ(gui->mRevertModeText.Get(), "Revert to old mode ( 0 )");
  EXPECT_FALSE(restart_requested);
  gui->Update(0.6);
  EXPECT_EQ(gui->mRevertModeText.Get(), "Revert to old mode ( 0 )");
  EXPECT_FALSE(restart_requested);
  gui->Update(0.016);
  EXPECT_EQ(revert_countdown, 0.0f);
  EXPECT_TRUE(restart_requested);
  EXPECT_NE(capture.Out().find(":OnRevertMode) OnRevertMode\n"), std::string::npos);
}

TEST_F(GUTestTest, EscapeLeavesAnUnconfirmedModeToItsCountdown) {
  GetVideoModeConfig()->unconfirmed = true;
  Build();
  testsupport::CaptureStreams capture;
  Key(glfw27::kKeyEsc, glfw27::kPress);
  EXPECT_EQ(ui_pager.Get(), 3);
  EXPECT_TRUE(GetGameView()->paused);
  gui->Update(30.0);
  gui->Update(0.016);
  EXPECT_TRUE(restart_requested);
  EXPECT_NE(capture.Out().find(":OnRevertMode) OnRevertMode\n"), std::string::npos);
}

TEST_F(GUTestTest, WithoutAConfirmationTheCountdownDoesNothing) {
  Build();
  gui->mRevertModeText.Set("kept");
  gui->Update(1.0);
  EXPECT_EQ(gui->mRevertModeText.Get(), "kept");
  EXPECT_EQ(revert_countdown, -1.0f);
  EXPECT_FALSE(restart_requested);
}

TEST_F(GUTestTest, ShiftEscapeQuits) {
  Build();
  struct Case {
    int shift_key;  // GLFW 3 key held, -1 none
    int code, action;
    bool quits;
  };
  for (const Case& c : {Case{-1, glfw27::kKeyEsc, glfw27::kPress, false},
                        Case{GLFW_KEY_LEFT_SHIFT, glfw27::kKeyEsc, glfw27::kRelease, false},
                        Case{GLFW_KEY_LEFT_SHIFT, glfw27::kKeyF1, glfw27::kPress, false},
                        Case{GLFW_KEY_LEFT_SHIFT, glfw27::kKeyEsc, glfw27::kPress, true},
                        Case{GLFW_KEY_RIGHT_SHIFT, glfw27::kKeyEsc, glfw27::kPress, true}}) {
    context->quit = false;
    if (c.shift_key >= 0) glfw27::OnKey(nullptr, c.shift_key, 0, GLFW_PRESS, 0);
    context->last_code = c.code;
    context->last_action = c.action;
    context->key_event.Send(context);
    if (c.shift_key >= 0) glfw27::OnKey(nullptr, c.shift_key, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(context->quit, c.quits) << c.shift_key << " " << c.code << " " << c.action;
  }
  context->quit = false;
}

TEST_F(GUTestTest, ControllerMusicButtonsActOnTheirPressedEdgeInEveryMode) {
  Build();
  gu::PlaylistNode* queue = GetPlaylistNode();
  ASSERT_NE(queue, nullptr);
  SelectFirst(queue, {"$$data/a.ogg", "$$data/b.ogg", "$$data/c.ogg"});
  // Buttons count from 1 in the bindings' text: bits 0 to 3.
  input_controller_prev_song.Set(gu::CtrlBinding("Button 1"));
  input_controller_next_song.Set(gu::CtrlBinding("Button 2"));
  input_controller_restart_song.Set(gu::CtrlBinding("Button 3"));
  input_controller_pause_music.Set(gu::CtrlBinding("Button 4"));
  context->joystick.button_count = context->joystick_prev.button_count = 4;
  context->joystick.presence = context->joystick_prev.presence = 1;
  struct Case {
    uint64_t now, before;
    int mode;
    const char* track;
    bool reopen;
    int paused;
  };
  const Case cases[] = {
      {0b0001, 0, 1, "$$data/c.ogg", true, 0},        // previous, wrapping
      {0b0010, 0, 0, "$$data/a.ogg", true, 0},        // next
      {0b0100, 0, 3, "$$data/a.ogg", true, 0},        // restart only
      {0b1000, 0, 1, "$$data/a.ogg", false, 1},       // pause toggles on
      {0b1000, 0, 0, "$$data/a.ogg", false, 0},       // and off
      {0b1111, 0b1111, 1, "$$data/a.ogg", false, 0},  // held: no edge
  };
  for (const Case& c : cases) {
    ui_pager.Set(c.mode);
    revert_countdown = c.mode == 3 ? 10.0f : -1.0f;
    music_reopen_requested = false;
    context->joystick.buttons = c.now;
    context->joystick_prev.buttons = c.before;
    gui->Update(0.016);
    EXPECT_EQ(queue->current_file.Get(), c.track) << c.now;
    EXPECT_EQ(music_reopen_requested, c.reopen) << c.now;
    EXPECT_EQ(pause_music_button.Get(), c.paused) << c.now;
  }
  revert_countdown = -1;
}

TEST_F(GUTestTest, UpdateWritesCameraServoAndFrameRateTexts) {
  Build();
  FlightView& view = GetWorld()->player->flight_view;
  view.SetPose({0.5, 0.5, 0.5, 0.5}, {1.5, -2, 1e7});
  gui->mTestServoGoal.Set(3);
  gui->mTestServoValue.Set(1);
  gui->mTestServoV1.Set(0.5);
  gui->mTestServoV2.Set(-0.25);
  gui->mTestServoV3.Set(2);
  // The test servo's limits as the interface sets them.
  Servo expected;
  expected.velocity.min = -8;
  expected.velocity.max = 8;
  expected.acceleration.min = -2;
  expected.acceleration.max = 2;
  expected.jerk.min = -10;
  expected.jerk.max = 10;
  expected.lookahead = 0.35f;
  expected.position.goal = 3;
  expected.position.value = 1;
  expected.velocity.value = 0.5f;
  expected.acceleration.value = -0.25f;
  expected.jerk.value = 2;
  expected.Update(0.01f);

  struct Case {
    double frame_dt;
    const char* text;
  };
  // A frame time of 0 (the first frame) gives no rate instead of converting infinity.
  for (const Case& c :
       {Case{0.016, "FPS: 62 "}, Case{1.0, "FPS: 1 "}, Case{0, "FPS: 0 "}, Case{1e-300, "FPS: 0 "}}) {
    context->frame_dt = c.frame_dt;
    gui->Update(0.5);
    EXPECT_EQ(gui->mPerfText.Get(), c.text) << c.frame_dt;
  }
  EXPECT_EQ(gui->mCamPos.Get(), "1.5,-2,1e+07");
  EXPECT_EQ(gui->mCamOri.Get(), "0.5,0.5,0.5,0.5");
  const math3::Vec3<float> f = view.Forward();
  std::ostringstream fwd;
  fwd << f.x << "," << f.y << "," << f.z;
  EXPECT_EQ(gui->mCamFwd.Get(), fwd.str());

  // The servo steps 0.01 s per frame whatever the frame time.
  gui->mTestServoGoal.Set(3);
  gui->mTestServoValue.Set(1);
  gui->mTestServoV1.Set(0.5);
  gui->mTestServoV2.Set(-0.25);
  gui->mTestServoV3.Set(2);
  gui->Update(7.0);
  EXPECT_DOUBLE_EQ(gui->mTestServoValue.Get(), expected.position.value);
  EXPECT_DOUBLE_EQ(gui->mTestServoV1.Get(), expected.velocity.value);
  EXPECT_DOUBLE_EQ(gui->mTestServoV2.Get(), expected.acceleration.value);
  EXPECT_DOUBLE_EQ(gui->mTestServoV3.Get(), expected.jerk.value);
}

TEST_F(GUTestTest, KeysActByInterfaceMode) {
  Build();
  RecordHooks();
  gu::PlaylistNode* queue = GetPlaylistNode();
  SelectFirst(queue, {"$$data/a.ogg", "$$data/b.ogg"});
  // The default song keys: ',' previous, '.' next, '/' restart, 'M' pause music.
  struct Case {
    int mode, code, action;
    const char* track;
    bool reopen;
    int music_paused;
    int mode_after;
  };
  const Case cases[] = {
      {0, ',', glfw27::kRelease, "$$data/a.ogg", false, 0, 0},  // a release reaches only on_key
      {0, ',', glfw27::kPress, "$$data/b.ogg", true, 0, 0},
      {0, '.', glfw27::kPress, "$$data/a.ogg", true, 0, 0},
      {0, '/', glfw27::kPress, "$$data/a.ogg", true, 0, 0},
      {1, '.', glfw27::kPress, "$$data/a.ogg", false, 0, 1},  // song keys only in the game view
      {2, '/', glfw27::kPress, "$$data/a.ogg", false, 0, 2},
      {1, 'M', glfw27::kPress, "$$data/a.ogg", false, 1, 1},  // pause music in every mode
      {3, 'M', glfw27::kPress, "$$data/a.ogg", false, 0, 3},
      {0, glfw27::kKeyEsc, glfw27::kPress, "$$data/a.ogg", false, 0, 1},  // opens the menu
      {1, glfw27::kKeyEsc, glfw27::kPress, "$$data/a.ogg", false, 0, 0},  // leaves it
      {1, glfw27::kKeyEsc, glfw27::kRelease, "$$data/a.ogg", false, 0, 1},
      {2, glfw27::kKeyEsc, glfw27::kPress, "$$data/a.ogg", false, 0, 2},  // a dialog waits for its answer
      {3, glfw27::kKeyEsc, glfw27::kPress, "$$data/a.ogg", false, 0, 3},
  };
  for (const Case& c : cases) {
    ui_pager.Set(c.mode);
    GetGameView()->paused = c.mode != 0;
    music_reopen_requested = false;
    RecordHooks();
    Key(c.code, c.action);
    EXPECT_EQ(Heard(), "key " + std::to_string(c.code) + " " + std::to_string(c.action) + ";") << c.code;
    EXPECT_EQ(queue->current_file.Get(), c.track) << c.mode << " " << c.code;
    EXPECT_EQ(music_reopen_requested, c.reopen) << c.mode << " " << c.code;
    EXPECT_EQ(pause_music_button.Get(), c.music_paused) << c.mode << " " << c.code;
    EXPECT_EQ(ui_pager.Get(), c.mode_after) << c.mode << " " << c.code;
    EXPECT_EQ(GetGameView()->paused, c.mode_after != 0) << c.mode << " " << c.code;
    EXPECT_FALSE(context->quit);
  }
}

TEST_F(GUTestTest, ShiftEscapeQuitsAndStillRunsTheEscapeStep) {
  Build();
  // Mode before and after: the game view opens the menu, the menu is left, a dialog stays.
  for (const std::pair<int, int>& modes : {std::pair{0, 1}, {1, 0}, {2, 2}, {3, 3}}) {
    ui_pager.Set(modes.first);
    context->quit = false;
    glfw27::OnKey(nullptr, GLFW_KEY_LEFT_SHIFT, 0, GLFW_PRESS, 0);
    Key(glfw27::kKeyEsc, glfw27::kPress);
    glfw27::OnKey(nullptr, GLFW_KEY_LEFT_SHIFT, 0, GLFW_RELEASE, 0);
    EXPECT_TRUE(context->quit) << modes.first;
    EXPECT_EQ(ui_pager.Get(), modes.second);
  }
  context->quit = false;
}

TEST_F(GUTestTest, CharactersReachLuaOnlyInTheGameView) {
  Build();
  for (int mode : {0, 1, 2}) {
    ui_pager.Set(mode);
    RecordHooks();
    for (const char* text : {"a", ""}) {
      context->last_char = text;
      context->char_event.Send(context);
    }
    EXPECT_EQ(Heard(), mode == 0 ? "char a;" : "") << mode;
  }
}

TEST_F(GUTestTest, LosingTheWindowPausesWhenTheSettingAsks) {
  Build();
  struct Case {
    int setting;
    bool active, paused;
  };
  for (const Case& c : {Case{1, false, true}, Case{1, true, false}, Case{0, false, false}}) {
    input_pause_on_alt_tab.Set(c.setting);
    GetGameView()->paused = false;
    context->active = c.active;
    context->activate_event.Send(context);
    EXPECT_EQ(GetGameView()->paused, c.paused) << c.setting << c.active;
  }
  input_pause_on_alt_tab.ResetToDefault();
}

TEST_F(GUTestTest, RefreshShowsTheFrameAgainOnce) {
  Build();
  testsupport::CaptureStreams capture;
  context->refresh_event.Send(context);
  gui->mRefreshing = true;
  context->refresh_event.Send(context);
  gui->mRefreshing = false;
  EXPECT_EQ(capture.Out().find(":OnRefresh) OnRefresh\n"), capture.Out().rfind(":OnRefresh) OnRefresh\n"));
  EXPECT_NE(capture.Out().find(":OnRefresh) OnRefresh\n"), std::string::npos);
}

// Every setting's text and the state that single-key commands change.
std::vector<std::string> SettingsAndKeyState(const gu::DataAbstract* field_value) {
  std::vector<StrongPtr<gu::DataAbstract, true>> values;
  GetOptions().CollectValues("/", values);
  std::vector<std::string> state;
  for (const auto& value : values)
    if (value.get() != field_value) state.push_back(value->ToString());
  Drawer3D* view = GetGameView();
  for (int number : {ui_pager.Get(), pause_music_button.Get(), hud_hide_level.Get(), show_radar.Get(),
                     int{view->paused}, int{music_reopen_requested}})
    state.push_back(std::to_string(number));
  return state;
}

// Each printable key pressed and released, then each printable character typed, as the window layer
// delivers them.
void TypeEveryPrintableCharacter() {
  for (int key = ' '; key <= '`'; ++key) {
    glfw27::OnKey(glfw27::Window(), key, 0, GLFW_PRESS, 0);
    glfw27::OnKey(glfw27::Window(), key, 0, GLFW_RELEASE, 0);
  }
  for (unsigned int c = ' '; c <= '~'; ++c) glfw27::OnChar(glfw27::Window(), c);
}

TEST_F(GUTestTest, WhatIsTypedIntoAFieldIsTheFieldsOwn) {
  devel_devel_mode_enabled.Set(1);
  Build();
  devel_devel_mode_enabled.ResetToDefault();
  std::string printable;
  for (char c = ' '; c <= '~'; ++c) printable += c;
  struct Case {
    const char* name;
    const gu::DataAbstract* value;
  };
  const Case cases[] = {{"the Lua line", devel_lua_command.GetData().get()},
                        {"an equation cell", gui->mCoefficients[0].GetData().get()},
                        {"the last equation cell", gui->mCoefficients[29].GetData().get()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gu::TextNode* field = nullptr;
    for (gu::TextNode* t : widget_walk::NodesOf<gu::TextNode>(gui->mUIManager.root.get()))
      if (t->editable && t->text.GetData().get() == c.value) field = t;
    ASSERT_NE(field, nullptr);
    ui_pager.Set(1);
    GetGameView()->paused = true;
    field->text.Set("");
    gu::GetKeyboardManager()->SetFocus(StrongPtr<gu::UINode>(field), 0);
    RecordHooks();
    const std::vector<std::string> before = SettingsAndKeyState(c.value);
    {
      testsupport::CaptureStreams quiet;
      TypeEveryPrintableCharacter();
    }
    EXPECT_EQ(field->text.Get(), printable);
    EXPECT_EQ(SettingsAndKeyState(c.value), before);
    EXPECT_EQ(Heard(), "");
    // Escape keeps its meaning: it leaves the menu, and the game view takes the keys again.
    Key(glfw27::kKeyEsc, glfw27::kPress);
    EXPECT_EQ(ui_pager.Get(), 0);
    EXPECT_EQ(gu::GetKeyboardManager()->GetFocus().get(), GetGameView());
    Key('M', glfw27::kPress);
    EXPECT_EQ(pause_music_button.Get(), 1);
    pause_music_button.Set(0);
  }
}

TEST_F(GUTestTest, ADialogOverAFieldKeepsTheKeys) {
  devel_devel_mode_enabled.Set(1);
  Build();
  devel_devel_mode_enabled.ResetToDefault();
  gu::TextNode* field = nullptr;
  for (gu::TextNode* t : widget_walk::NodesOf<gu::TextNode>(gui->mUIManager.root.get()))
    if (t->editable && t->text.GetData().get() == devel_lua_command.GetData().get()) field = t;
  ASSERT_NE(field, nullptr);
  for (int pager : {2, 3}) {
    SCOPED_TRACE(pager);
    ui_pager.Set(1);
    gu::GetKeyboardManager()->SetFocus(StrongPtr<gu::UINode>(field), 0);
    ui_pager.Set(pager);
    field->text.Set("");
    Key('M', glfw27::kPress);
    EXPECT_EQ(pause_music_button.Get(), 1);
    EXPECT_EQ(field->text.Get(), "");
    pause_music_button.Set(0);
  }
}

// The share of the pixels of the rectangle (x0, y0)-(x1, y1) in which the pictures differ clearly.
double DifferingShare(const uitest::Picture& a, const uitest::Picture& b, int x0, int y0, int x1, int y1) {
  int differ = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) {
      const uitest::Rgb p = a.At({x, y}), q = b.At({x, y});
      if (std::abs(p.r - q.r) > 48 || std::abs(p.g - q.g) > 48 || std::abs(p.b - q.b) > 48) ++differ;
    }
  return all ? static_cast<double>(differ) / all : 0;
}

// The shares of dark (channel sum below 240) and light (above 600) pixels in the rectangle.
struct LightShares {
  double dark = 0, light = 0;
};
LightShares Shares(const uitest::Picture& p, int x0, int y0, int x1, int y1) {
  int dark = 0, light = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) {
      const int sum = p.At({x, y}).Sum();
      dark += sum < 240;
      light += sum > 600;
    }
  return {static_cast<double>(dark) / all, static_cast<double>(light) / all};
}

// F12 or F2 with the menu or a dialog open, at the configured size, from a still camera inside a small
// arena.
class ScreenshotTest : public GUTestTest {
 protected:
  void SetUp() override {
    GUTestTest::SetUp();
    visual_max_scene_stars.Set(2000);
    editor_custom_res_x.Set(800);
    editor_custom_res_y.Set(480);
    GetVFS()->SetFolder("screenshots", user.Path());
  }

  void TearDown() override {
    for (Option<float>* o : {&visual_global_brightness, &visual_background_brightness}) o->ResetToDefault();
    for (Option<int>* o :
         {&visual_max_scene_stars, &editor_custom_res_x, &editor_custom_res_y, &misc_screenshot_index})
      o->ResetToDefault();
    GUTestTest::TearDown();
  }

  void BuildStill() {
    Build();
    // The world outlives the tests, and others fly it far away.
    GetWorld()->player->flight_view.SetPose({1, 0, 0, 0}, {0, 0, 0});
  }

  // The picture the key saves with the interface in the mode.
  uitest::Picture Shot(int mode, int key) {
    ui_pager.Set(mode);
    misc_screenshot_index.Set(0);
    std::remove(GetVFS()->Translate(ScreenshotPath()).c_str());
    testsupport::CaptureStreams quiet;
    Key(key, glfw27::kPress);
    return uitest::Picture(GetVFS()->Translate("$$screenshots/screenshot_0.png"));
  }
};

// The scene with the menu's panel or the dialog over it. Below the panel, where neither covers it, both
// pictures show the same scene; the panel's place shows the menu.
TEST_F(ScreenshotTest, AScreenshotWithTheMenuOrADialogOpenShowsThemOverTheScene) {
  BuildStill();
  const uitest::Picture menu = Shot(1, glfw27::kKeyF12);
  gu::BoxNode* panel = widget_walk::MenuPanel(*gui);
  ASSERT_NE(panel, nullptr);
  const int right = static_cast<int>(panel->drawn_size.x) + 16;
  const int bottom = static_cast<int>(panel->drawn_size.y) + 16;
  const uitest::Picture dialog = Shot(2, glfw27::kKeyF2);
  ASSERT_EQ(menu.Size(), math3::Vec2<int>(800, 480));
  ASSERT_EQ(dialog.Size(), math3::Vec2<int>(800, 480));
  // The restart dialog sits in the middle, above the panel's lower edge.
  ASSERT_LT(right, 800);
  ASSERT_GT(bottom, 280);
  ASSERT_LT(bottom, 480);
  EXPECT_LT(DifferingShare(menu, dialog, 0, bottom, 800, 480), 0.02);
  EXPECT_GT(DifferingShare(menu, dialog, 0, 0, right, bottom), 0.05);
  ui_pager.Set(1);
}

// Each press saves the next number and leaves the index past it, where the saved settings keep it: a
// file written meanwhile below the index is never written over, a gap below it is never filled.
TEST_F(ScreenshotTest, EachKeySavesTheNextNumberAndAdvancesTheIndexPastIt) {
  editor_custom_res_x.Set(16);
  editor_custom_res_y.Set(16);
  BuildStill();
  ui_pager.Set(1);
  misc_screenshot_index.Set(2);
  const std::string folder = GetVFS()->Translate("$$screenshots/");
  testsupport::CaptureStreams quiet;
  Key(glfw27::kKeyF12, glfw27::kPress);
  EXPECT_EQ(misc_screenshot_index.Get(), 3);
  EXPECT_TRUE(FileExists(folder + "screenshot_2.png"));
  // The file just saved is gone, as if moved away: the next press still takes the next number.
  std::remove((folder + "screenshot_2.png").c_str());
  Key(glfw27::kKeyF2, glfw27::kPress);
  EXPECT_EQ(misc_screenshot_index.Get(), 4);
  EXPECT_TRUE(FileExists(folder + "screenshot_3.png"));
  EXPECT_FALSE(FileExists(folder + "screenshot_2.png"));
  ui_pager.Set(1);
}

// Over a white scene each dialog's question stands on a dark panel, its letters light on it: the row of
// the question in the middle of the picture holds both dark and light pixels, the scene above is white.
TEST_F(ScreenshotTest, TheDialogsReadOverAWhiteScene) {
  visual_global_brightness.Set(40);
  visual_background_brightness.Set(3);
  BuildStill();
  for (int mode : {2, 3}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const uitest::Picture shot = Shot(mode, glfw27::kKeyF2);
    ASSERT_EQ(shot.Size(), math3::Vec2<int>(800, 480));
    EXPECT_GT(Shares(shot, 0, 0, 300, 150).light, 0.9);
    const LightShares question = Shares(shot, 240, 216, 320, 234);
    EXPECT_GT(question.dark, 0.4);
    EXPECT_GT(question.light, 0.1);
  }
}

TEST_F(GUTestTest, TheEditorPagesSwitchTheGameModeOff) {
  Build();
  // The interface binds the page value before it changes.
  gui->mSelectedPage.Set(0);
  for (int page : {5, 7, 6, 0}) {
    gui->mSelectedPage.Set(page);
    EXPECT_EQ(game_mode_button.Get(), page == 5 || page == 6 ? 0 : 1) << page;
  }
}

}  // namespace

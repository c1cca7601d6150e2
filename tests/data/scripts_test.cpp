// The shipped start-up script builds a full state without a window (as "--tests" does, before any GL
// context exists) and gives every hook the program calls a default, so no call finds a hook missing.
#include <gtest/gtest.h>

#include <string>

#include "glhelper/config/vfs.h"
#include "scripting/lua/corelua.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

const char* const kHooks[] = {"on_game_start",
                              "on_game_frame",
                              "on_object_created",
                              "on_object_death",
                              "on_object_erased",
                              "on_object_collision",
                              "on_chaser_death",
                              "on_chewer_death",
                              "on_AgileAttacker_death",
                              "sound_on_chaser_death",
                              "sound_on_chewer_death",
                              "sound_on_AgileAttacker_death",
                              "sound_on_chaser_hit",
                              "load_scenefractal_shader",
                              "on_pre_draw",
                              "on_screen_frame",
                              "override_field_of_view",
                              "draw_HUD",
                              "draw_audio_onto_background",
                              "on_audio_frame",
                              "on_key",
                              "on_char",
                              "on_exit_game"};

TEST(ScriptsInit, BuildsAWindowlessStateWithEveryHookAndTheVisualizerTable) {
  GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  CoreLua* lua = GetCoreLua();
  testsupport::CaptureStreams cap;
  lua->Reinit();
  EXPECT_EQ(cap.Out().find("Error "), std::string::npos) << cap.Out();
  lua_State* L = lua->State();
  for (const char* hook : kHooks)
    EXPECT_EQ(luatest::Eval(L, std::string("type(") + hook + ")"), "function") << hook;
  EXPECT_EQ(luatest::Eval(L, "type(audio_visualizer_out)"), "table");
  for (const char* field : {"background_update_speed", "background_offset_x", "background_offset_y"})
    EXPECT_EQ(luatest::Eval(L, std::string("type(audio_visualizer_out.") + field + ")"), "number") << field;
  EXPECT_EQ(luatest::Eval(L, "#audio_visualizer_out.background_phase"), "3");
  // The default must return nothing: a nil result would set the field of view to 0.
  EXPECT_EQ(luatest::Eval(L, "select('#', override_field_of_view(1.2))"), "0");
}

}  // namespace

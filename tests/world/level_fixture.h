// Shared by the level tests: a temporary "$$data" with small levels, a level script and visualizers
// that log what runs into the Lua table `calls`, and a small arena cloud.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "glhelper/config/vfs.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"
#include "world/levellists.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace worldtest {

// Defines note() and the hooks that log into `calls`; the state is rebuilt on every level entry.
constexpr const char* kNoteHooks = R"(
calls = calls or {}
function note(text) table.insert(calls, text) end
function on_object_created(id) note('on_object_created ' .. id) end
function on_game_frame(dt) note(string.format('on_game_frame %.6f', dt)) end
)";

// A generator map that grows a proper cloud.
constexpr const char* kGeneratorParams =
    "-6.07292 -5.5441 -4.95515 4.3871 8.9969 0 -18.3185 4.08701 11.1793 -10.4175 4.22128 2.96314 "
    "-1.79084 -12.1861 4.20387 12.8379 -15.6929 3.64488 -15.7822 -19.2204 11.1006 -10.9469 -14.9796 "
    "-14.2688 -18.9025 15.7442 0 -7.12545 0.746581 10.9725 2.50472 0.2495291529152 0.3742937293728 "
    "0.4990583058304";

// A level file: scene with the generator map and the given keys (each "key=value;"), and the rest.
inline std::string LevelText(const std::string& scene_keys, const std::string& rest = "") {
  return std::string("scene{\n  generator_params=") + kGeneratorParams + ";\n" + scene_keys + "}\n" + rest;
}

class LevelTest : public testsupport::DisplayTest {
 protected:
  static constexpr int kStars = 2000;

  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", dir.Path());
    dir.Write("init.lua", "");
    dir.Write("main.lua", std::string(kNoteHooks) + "note('main.lua')\n");
    dir.Write("level.lua", std::string(kNoteHooks) + "note('level.lua')\n");
    dir.Write("music_visualizers/a.lua", "note('visualizer a')\n");
    dir.Write("music_visualizers/b.lua", "note('visualizer b')\n");
    visual_max_scene_stars.Set(kStars);
    game_music_visualizer.Set(0);
    GlobMusicVisualizers()->LoadList();
    GlobWorldHolder()->SetWorld("", nullptr);
    GlobWorldHolder()->ForceReenterLevel();
    world = GetWorld();
  }

  void TearDown() override {
    visual_max_scene_stars.ResetToDefault();
    game_arena.ResetToDefault();
    game_music_visualizer.ResetToDefault();
    override_dt.ResetToDefault();
    param_abf.Set(30);
    param_brightness.Set(6);
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  }

  // The logged calls since the last Calls, one per line.
  std::string Calls() {
    const std::string out = Eval("table.concat(calls or {}, '\\n')");
    luatest::RunLua(GetCoreLua()->State(), "calls = {}");
    return out;
  }
  std::string Eval(const std::string& expression) { return luatest::Eval(GetCoreLua()->State(), expression); }

  testsupport::TempDir dir;
  World* world = nullptr;
};

// The fixed step the level tests drive the world holder with.
constexpr double kStep = 0.014285;
// Five small levels in the level list.
constexpr const char* kLevelNames[] = {"1_a.txt", "2_b.txt", "3_c.txt", "4_d.txt", "5_e.txt"};

class LevelListTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    for (const char* name : kLevelNames)
      dir.Write(std::string("levels/") + name, LevelText("  transform=0 0 0 1;\n"));
    GlobLevels()->LoadList();
  }
};

}  // namespace worldtest

// Shared by the world step tests: a level script that logs every hook into the Lua table `calls`,
// and an arena cloud made ready by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "glhelper/config/vfs.h"
#include "scripting/lua/corelua.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/temp_dir.h"
#include "world/controller.h"
#include "world/world.h"

namespace worldtest {

// note(text) appends to `calls`; `start_result` is what on_game_start returns; `frame_script` runs in
// on_game_frame after the controller has been logged.
constexpr const char* kLoggingMainLua = R"(
calls = {}
function note(text) table.insert(calls, text) end
function on_game_start() note('on_game_start') return start_result end
function on_game_frame(dt)
  note(string.format('on_game_frame %.6f shoot=%d yaw=%g', dt, controller.shoot, controller.yaw))
  if frame_script then frame_script() end
end
function on_object_created(id) note('on_object_created ' .. id) end
function on_object_death(id) note('on_object_death ' .. id) end
function on_object_erased(id) note('on_object_erased ' .. id) end
function on_object_collision(a, b) note('on_object_collision ' .. a .. ' ' .. b) end
)";

// A fresh program Lua state running the logging main.lua from a temporary "$$data"; the hooks are
// removed again afterwards, so later tests of the process meet a quiet state.
class StepScript {
 public:
  StepScript() {
    GetVFS()->SetFolder("data", dir_.Path());
    dir_.Write("init.lua", "");
    dir_.Write("main.lua", kLoggingMainLua);
    GetCoreLua()->Reinit();
    ok = GetCoreLua()->DoFile("$$data/main.lua");
    GlobController()->state = ControllerState();
  }
  ~StepScript() {
    Run("calls = nil; note = nil; on_game_start = nil; on_game_frame = nil; on_object_created = nil; "
        "on_object_death = nil; on_object_erased = nil; on_object_collision = nil; frame_script = nil");
  }
  StepScript(const StepScript&) = delete;
  StepScript& operator=(const StepScript&) = delete;

  bool Run(const std::string& code) { return luatest::RunLua(GetCoreLua()->State(), code); }
  std::string Eval(const std::string& expression) { return luatest::Eval(GetCoreLua()->State(), expression); }
  // The logged calls since the last Calls, one per line.
  std::string Calls() {
    const std::string out = Eval("table.concat(calls, '\\n')");
    Run("calls = {}");
    return out;
  }

  bool ok = false;

 private:
  testsupport::TempDir dir_;
};

// Makes the arena count as built with `count` points at (i, 0, 0), placed with no offset or scale.
inline void MakeArenaReady(World& world, int count) {
  world.arena.points.assign(static_cast<size_t>(count), ArenaPoint());
  for (int i = 0; i < count; ++i) world.arena.points[static_cast<size_t>(i)].x = static_cast<float>(i);
  world.arena.offset = {0, 0, 0};
  world.arena.scale = 1;
  world.arena.uploaded = count;
  world.arena.finished = true;
}

}  // namespace worldtest

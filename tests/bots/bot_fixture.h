// Shared by the bot tests: the fixture world emptied between tests, and the Lua function `note` that
// hooks call to append their name and arguments to the table `calls`.
#pragma once

#include <string>
#include <vector>

#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace bottest {

class BotWorldTest : public luatest::LuaTest {
 protected:
  // A level's objects take the first ids before the player comes: its bullets carry this id, not 1.
  static constexpr int32_t kPlayerId = 41;

  // No objects (ids start again from 1), sparks, bullets, explosions or detector entries.
  void Clear() {
    w->objects->Clear();
    w->objects->last_id = 0;
    w->sparks->Clear();
    w->player_bullets->Clear();
    w->enemy_bullets->Clear();
    w->explosions->explosions.clear();
    w->object_detector.Clear();
  }
  // The player alive with id kPlayerId and empty score windows, at rest at pos; difficulty 1.
  void ResetPlayer(const math3::Vec3<double>& pos) {
    w->player->score_keeper.ClearWindows();
    w->player->id = kPlayerId;
    w->player->alive = true;
    w->player->pos = pos;
    w->player->vel = {0, 0, 0};
    game_difficulty.Set(1);
  }
  void StartNotes() {
    Run("calls = {}\n"
        "function note(name, ...) table.insert(calls, name .. ' ' .. table.concat({...}, ' ')) end");
  }
  bool Run(const std::string& code) { return luatest::RunLua(GetCoreLua()->State(), code); }
  std::string Calls() { return luatest::Eval(GetCoreLua()->State(), "table.concat(calls, '; ')"); }
  template <class T>
  std::vector<T*> Objects() const {
    std::vector<T*> found;
    for (const auto& entry : w->objects->objects)
      if (T* o = dynamic_cast<T*>(entry.second.get())) found.push_back(o);
    return found;
  }

  World* w = GetWorld();
};

}  // namespace bottest

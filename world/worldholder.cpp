#include "world/worldholder.h"

#include "network/server_gamestate.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "utils/log.h"
#include "world/gameobjectfactory.h"
#include "world/levellists.h"
#include "world/replayrecorder.h"
#include "world/world.h"

WorldHolder::WorldHolder() = default;
WorldHolder::~WorldHolder() = default;

World* WorldHolder::GetWorld() {
  if (!world) world.reset(new World());
  return world.get();
}

bool WorldHolder::LevelChanged() const {
  return game_arena.Get() != last_level || game_music_visualizer.Get() != last_music;
}

bool WorldHolder::ApplyLevelChange() {
  // Entering rebuilds the program's Lua state: a script's call that draws the view (RenderScreenshot)
  // would return into a state closed under it. The change waits for the outermost call to return; this
  // also holds while a level is entered, whose scripts run in that state, so entering never re-enters.
  if (!LevelChanged() || CoreLuaRunning()) return false;
  GlobReplayRecorder()->MarkSettingsChanged();
  Levels* levels = GlobLevels();
  const int count = static_cast<int>(levels->names.size());
  int index = game_arena.Get();
  // Start-up ends the program before this on an empty list; nothing to enter then.
  if (count > 0) {
    index %= count;
    if (index < 0) index += count;
    levels->EnterLevel(levels->names[static_cast<size_t>(index)]);
    game_arena.Set(index);
  }
  last_level = index;
  last_music = game_music_visualizer.Get();
  return true;
}

void WorldHolder::ForceReenterLevel() {
  last_level = kNone;
  last_music = kNone;
}

void WorldHolder::Update(int64_t step_clock, double dt) {
  ReplayRecorder* recorder = GlobReplayRecorder();
  recorder->PlayPreFrame();
  ApplyLevelChange();
  recorder->PlayFrame();
  recorder->RecordPreFrame();
  recorder->RecordFrame();
  GetWorld()->Update(step_clock, dt);
  // Commands may queue more; those wait for the next step.
  std::vector<StrongPtr<Command>> queued;
  queued.swap(commands);
  for (const StrongPtr<Command>& command : queued) command->Execute();
  time += static_cast<float>(dt);
}

void WorldHolder::Draw3D(ObjectView* view) {
  ApplyLevelChange();
  GetWorld()->Draw3D(view);
}

void WorldHolder::DrawDepth3D(ObjectView* view) {
  ApplyLevelChange();
  GetWorld()->DrawDepth3D(view);
}

void WorldHolder::DrawHUD(ObjectView* context, bool flag) {
  GetWorld()->DrawHUD(context, flag);
}

void WorldHolder::AddCommand(const StrongPtr<Command>& command) {
  commands.push_back(command);
}

void WorldHolder::SetWorld(const std::string& name, void* argument) {
  World* created = name.empty() ? new World() : GlobWorldFactoryList()->New(name, argument);
  if (!created) {
    VLOG("SetWorld failed");
    return;
  }
  world.reset(created);
}

WorldHolder* GlobWorldHolder() {
  static WorldHolder* holder = new WorldHolder();
  return holder;
}

World* GetWorld() {
  return GlobWorldHolder()->GetWorld();
}

namespace {

// What the server's game_state tells a client; builds the world when none exists yet.
GameStateValues WorldGameState() {
  World* world = GetWorld();
  return GameStateValues{game_arena.Get(), static_cast<uint32_t>(world->frame_in_level),
                         static_cast<uint32_t>(world->frame_counter)};
}

const bool game_state_installed = (SetGameStateSource(WorldGameState), true);

}  // namespace

/*
 * Turns level navigation into queued commands, so two NextLevel calls made at level 3 before
 * either command runs both ask for level 4.
 */
#include "world/game.h"

#include "glhelper/config/globalsmanager.h"
#include "settings/settings.h"
#include "world/worldholder.h"

void SetLevelCommand::Execute() {
  game_arena.Set(level);
}

void Game::SetLevel(int32_t level) {
  GlobWorldHolder()->AddCommand(StrongPtr<Command>(new SetLevelCommand(level)));
}

void Game::PreviousLevel() {
  SetLevel(game_arena.Get() - 1);
}

void Game::SetCurrentLevel() {
  SetLevel(game_arena.Get());
}

void Game::NextLevel() {
  SetLevel(game_arena.Get() + 1);
}

Game* GetGame() {
  static GlobalObjectHolder<Game> holder;
  return holder.Get();
}

// Level navigation: commands that choose a level after the next world step, and the program-wide
// object that queues them.
#pragma once

#include <cstdint>

#include "world/command.h"

// Writes its level into game/arena; the world holder enters that level (wrapped into the list) at its
// next level check.
class SetLevelCommand : public Command {
 public:
  explicit SetLevelCommand(int32_t to) : level(to) {}
  void Execute() override;

  int32_t level;
};

// Each operation queues one SetLevelCommand in the world holder. "Current" is game/arena when
// called, 0 when the setting has no shared value.
class Game {
 public:
  virtual ~Game() = default;

  void SetLevel(int32_t level);
  void PreviousLevel();
  void SetCurrentLevel();
  void NextLevel();
};

// Created on first call, registered with the globals manager.
Game* GetGame();

// What game_state tells a client: the chosen arena and the world's two step counters. The network
// layer does not reach the world itself; the game core installs the source at start-up.
#pragma once

#include <cstdint>

struct GameStateValues {
  std::int32_t arena = 0;
  std::uint32_t level_steps = 0;
  std::uint32_t total_steps = 0;
};

using GameStateSource = GameStateValues (*)();

void SetGameStateSource(GameStateSource source);
// The installed source's values; all 0 while none is installed.
GameStateValues CurrentGameState();

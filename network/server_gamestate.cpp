#include "network/server_gamestate.h"

namespace {

// Constant-initialised, so a source installed by another unit's static initialiser stays.
GameStateSource g_source = nullptr;

}  // namespace

void SetGameStateSource(GameStateSource source) {
  g_source = source;
}

GameStateValues CurrentGameState() {
  return g_source ? g_source() : GameStateValues{};
}

#include "render/gameviewhost.h"

namespace {

GameViewHost* current = nullptr;

}  // namespace

GameViewHost* GetGameViewHost() {
  return current;
}

void SetGameViewHost(GameViewHost* host) {
  current = host;
}

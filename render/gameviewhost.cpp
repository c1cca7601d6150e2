/*
 * Keeps one unowned pointer; replacing a host does not delete it.
 */
#include "render/gameviewhost.h"

namespace {

GameViewHost* current_host = nullptr;

}  // namespace

GameViewHost* GetGameViewHost() {
  return current_host;
}

void SetGameViewHost(GameViewHost* host) {
  current_host = host;
}

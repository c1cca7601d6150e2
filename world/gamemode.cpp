/*
 * Creates the game-mode value on demand, so InGameMode works before a style is bound, and a later
 * bind publishes that same value if the path holds none.
 */
#include "world/gamemode.h"

#include "glhelper/config/stylemanager.h"
#include "settings/settings.h"

namespace {

const char kStatePath[] = "game_mode_button/state";

void CreateIfMissing() {
  if (!game_mode_button.data) game_mode_button.CreateData(1);
}

}  // namespace

void BindGameModeState(gu::StyleManager& style) {
  if (StrongPtr<gu::DataAbstract, true> found = style.GetValueAtPath(kStatePath)) {
    game_mode_button.Bind(found);
    return;
  }
  CreateIfMissing();
  style.InsertValue(kStatePath, game_mode_button.data);
}

bool InGameMode() {
  CreateIfMissing();
  return game_mode_button.Get() != 0;
}

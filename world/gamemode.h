// The interface's game-mode state as the world reads it: non-zero while the game is played, 0 in the
// editor's mode, where nothing is scored.
#pragma once

namespace gu {
class StyleManager;
}

// Makes game_mode_button and the shared int at "game_mode_button/state" of the style one value: the
// value found at the path, or game_mode_button's own (1 at start), stored there when the path is empty.
void BindGameModeState(gu::StyleManager& style);
// Whether the game-mode state is non-zero; a state that was never created is created with 1.
bool InGameMode();

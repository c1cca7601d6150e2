// What the game view asks of the program around it: the frame's order around its drawing, leaving the
// menu and the warning its HUD shows. The shell gives it; render/ knows only this interface.
#pragma once

#include <string>

#include "glhelper/gu/gu_drawparams.h"

class Drawer3D;

class GameViewHost {
 public:
  virtual ~GameViewHost() = default;
  // The whole frame of the game view drawn into params: the game's step, then the drawing; update is
  // false for a redraw that must not advance the game.
  virtual void RunFrame(Drawer3D& view, gu::DrawParams& params, bool update) = 0;
  // A click on the game view under the menu: back to the game.
  virtual void ReturnToGame(Drawer3D& view) = 0;
  // The warning the HUD shows beside the pause message; empty when there is none.
  virtual std::string VideoCardWarning() = 0;
};

// Null while no host exists: the view then draws what it is asked to and nothing moves the game.
GameViewHost* GetGameViewHost();
void SetGameViewHost(GameViewHost* host);

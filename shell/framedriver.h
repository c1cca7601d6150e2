// The frame's order in one place: the game view's frame from its per-frame update (toggles, network,
// audio, seed pool, cursor, fixed steps or free camera) through the Lua frame hooks to its drawing.
#pragma once

#include <string>

#include "render/gameviewhost.h"

class FrameDriver : public GameViewHost {
 public:
  // Becomes the game view's host until it goes.
  FrameDriver();
  ~FrameDriver() override;
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  // The frame: the per-frame update (with update only), whether the level waits for the next frame and
  // whether the game rests, on_pre_draw, then the view draws (on_screen_frame after its layout).
  void RunFrame(Drawer3D& view, gu::DrawParams& params, bool update) override;
  void ReturnToGame(Drawer3D& view) override;
  std::string VideoCardWarning() override;

  // The per-frame update: toggles, network, audio, seed pool, cursor, then fixed steps or free camera.
  void Update(Drawer3D& view, double dt);
  // One fixed game step of dt seconds.
  void MyUpdate(Drawer3D& view, double dt);

 private:
  // Runs the fixed steps for dt and publishes the clock to the view.
  void RunFixedSteps(Drawer3D& view, double dt);
};

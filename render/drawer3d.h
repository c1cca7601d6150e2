// The game view: the root of the widget tree, whose drawing drives the game's frame (per-frame update,
// fixed steps, the scene and the Lua frame hooks), and the drawing state the objects read.
#pragma once

#include <cstdint>
#include <string>

#include "glhelper/config/dataref.h"
#include "glhelper/gu/gu_overlay.h"
#include "render/stepclock.h"
#include "utils/color.h"
#include "utils/listnode.h"
#include "utils/vec.h"
#include "world/player.h"

class Drawer3D : public gu::OverlayNode {
 public:
  // A bare drawing state outside any widget tree, for drawing objects without a game view.
  Drawer3D();
  // The game view: takes the world's player, loads "waypoints.txt", binds its style values and
  // registers as the program's game view.
  explicit Drawer3D(gu::UIManager& ui);
  ~Drawer3D() override;

  void Draw(gu::DrawParams& params) override;
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  bool TakesFocus() override { return true; }
  bool IsTraversable() override { return false; }
  void OnChar(char) override {}
  void OnKey(int key, int action) override;
  // One view of the scene with its HUD.
  virtual void InternalDraw(gu::DrawParams& params, int eye, int view);

  // The frame entry; update is false for a redraw that must not advance the game.
  void Draw(gu::DrawParams& params, bool update);
  // The per-frame update: toggles, network, audio, seed pool, cursor, then fixed steps or free camera.
  void Update(double dt);
  // One fixed game step of dt seconds.
  void MyUpdate(double dt);
  void ResetCamera();
  // The editor's seed stepping: the previous or next seed whose generator params are accepted.
  void PrevFractal();
  void NextFractal();
  void CycleHUDMode();
  void ToggleRadar();
  void OnParamChanged(gu::DataRef<double>&) {}
  void OnBrightnessChanged(gu::DataRef<double>&) {}

  // False when the sphere lies wholly behind one of the six planes of the current GL frustum.
  bool SphereInFrustum(const math3::Vec3<double>& centre, float radius) const;

  // An object's HUD marker at the projected position, in the current GL colour.
  void DrawHUDText(const math3::Vec3<double>& pos, const std::string& label, const std::string& icon,
                   const math3::Vec3<double>& icon_direction, bool flag, double distance_threshold,
                   int icon_size, bool frame, const math3::Color<float>& icon_color, bool flag2);
  void DrawHUDBox(const math3::Vec3<double>& pos, const std::string& box_image,
                  const math3::Vec3<float>& offset, const math3::Color<float>& color,
                  const std::string& edge_image, float size, bool flag);
  void DrawImpactBlob(const math3::Color<float>& color, const math3::Vec3<double>& point);

  // Off-screen renders of the scene.
  void RenderScreenshot(const std::string& file, int width, int height);
  void RenderImage(const std::string& file, int width, int height, const std::string& text1,
                   const std::string& text2, double number1, double number2);

  gu::DataRef<int> draw_to_screen_fb;
  StrongPtr<Player> player;
  // The fixed-step clock: prev_step_time, sim_time, target_time and interp_weight.
  StepClock clock;
  // The clock as the objects read it: interp_weight, sim_time and target_time.
  double interpolation = 1.0;
  int64_t step_clock = 0;
  int64_t frame_time = 0;
  // point_brightness: the brightness factor of the current scene pass.
  double brightness = 1.0;
  // The last prepared view's size and horizontal field of view (radians).
  int width = 0;
  int height = 0;
  double fov = 1.0;
  // billboard_right and billboard_up: the view's axes in world coordinates.
  math3::Vec3<double> camera_right{1, 0, 0};
  math3::Vec3<double> camera_up{0, 1, 0};
  bool paused = false;
  gu::DataRef<double> param_a;
  gu::DataRef<double> param_b;
  gu::DataRef<double> param_c;
  gu::DataRef<double> param_brightness;
  gu::DataRef<int> param_seed;
  EventReceiverFunc<Drawer3D, gu::DataRef<double>&, &Drawer3D::OnParamChanged> mOnParamChanged{this};
  EventReceiverFunc<Drawer3D, gu::DataRef<double>&, &Drawer3D::OnBrightnessChanged> mOnBrightnessChanged{
      this};

 private:
  // Steps the seed by delta until the generator params drawn from it pass, then rebuilds the arena.
  void StepFractal(int delta);
  // Runs the fixed steps for dt and publishes the clock.
  void RunFixedSteps(double dt);
  void ApplyCursor();
  bool game_view = false;
};

// How many seeds PrevFractal and NextFractal try before they give up.
constexpr int kMaxFractalTries = 100000;

// The game view's drawing state and the HUD drawing the objects use. Minimal stand-in: the game
// view that fills this state and the full HUD drawing are built with the renderer.
#pragma once

#include <cstdint>
#include <string>

#include "utils/color.h"
#include "utils/vec.h"

class Drawer3D {
 public:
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

  // Off-screen renders of the scene; nothing to render while no game view exists.
  void RenderScreenshot(const std::string& file, int width, int height);
  void RenderImage(const std::string& file, int width, int height, const std::string& text1,
                   const std::string& text2, double number1, double number2);

  // Set by the game view before it draws the world.
  double interpolation = 1.0;
  int64_t step_clock = 0;
  // Microseconds; the time the steps catch up with.
  int64_t frame_time = 0;
  double brightness = 1.0;
  int width = 0;
  int height = 0;
  double fov = 1.0;
  math3::Vec3<double> camera_right{1, 0, 0};
  math3::Vec3<double> camera_up{0, 1, 0};
  bool paused = false;
  bool has_focus = false;
};

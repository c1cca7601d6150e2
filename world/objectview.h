// What the world's objects read of the view that draws them: the step clock between two steps, the
// camera, the viewport's width, the scene pass's point brightness and the HUD's markers. The game view
// implements it.
#pragma once

#include <cstdint>
#include <string>

#include "utils/autopointers.h"
#include "utils/color.h"
#include "utils/vec.h"

class Player;

class ObjectView {
 public:
  // Both out of line, where the player's class is complete.
  ObjectView();
  virtual ~ObjectView();

  // False when the sphere lies wholly behind one of the view's six culling planes.
  virtual bool SphereInFrustum(const math3::Vec3<float>& centre, double radius) const = 0;
  // An object's distance and label at its projected position, with an optional icon and diamond
  // marker; off screen an arrow at the edge points at it. Nothing on screen nearer than min_distance.
  virtual void DrawHUDText(const math3::Vec3<double>& position, const std::string& label,
                           const std::string& icon, const math3::Vec3<double>& icon_direction,
                           bool icon_at_point, double min_distance, int icon_size, bool draw_marker,
                           const math3::Color<float>& icon_color, bool text_at_point) = 0;
  // A box around an object on screen that scales with distance, or an edge marker off screen; limit
  // scales the largest box and the edge marker.
  virtual void DrawHUDBox(const math3::Vec3<double>& position, const std::string& box_texture,
                          const math3::Vec3<float>& direction, const math3::Color<float>& color,
                          const std::string& edge_texture, float world_size, float limit) = 0;
  // A blob at the screen edge towards a hit from outside the view.
  virtual void DrawImpactBlob(const math3::Color<float>& color, const math3::Vec3<double>& point) = 0;

  // The clock as the objects read it: the weight between the last two steps (1 at the last one), the
  // game time of the last step and of the frame, in microseconds.
  double interp_weight = 1.0;
  int64_t step_clock = 0;
  int64_t frame_time = 0;
  // The brightness factor of the current scene pass.
  double point_brightness = 1.0;
  // Horizontal, in radians; eased towards the target from frame to frame.
  double field_of_view = 1.0;
  int viewport_width = 0;
  // The view's axes in world coordinates.
  math3::Vec3<double> billboard_right{1, 0, 0};
  math3::Vec3<double> billboard_up{0, 1, 0};
  // The craft the view follows; null without one.
  StrongPtr<Player> player;
};

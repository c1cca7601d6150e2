// Where the HUD puts things: pure placement rules of the markers, the bonus dials, the aim circle and the
// radar, in screen pixels (origin top left, y down) or the radar's own frame.
#pragma once

#include <array>
#include <vector>

#include "utils/color.h"
#include "utils/quaternion.h"
#include "utils/vec.h"

namespace hud {

using Vec2d = math3::Vec2<double>;

// A box around an object, or its marker at the screen edge.
struct BoxPlacement {
  bool visible = false;
  // The off-screen marker (edge texture) rather than the box.
  bool edge = false;
  Vec2d centre;
  double half = 0;
  double fade = 1;
};

// distance from the eye; point and off_screen as ProjectToScreen gives them.
BoxPlacement PlaceBox(double distance, const Vec2d& point, bool off_screen, double world_size,
                      double focal_length, int width, int height, double limit);

// The screen angle (radians, y down) of a world direction under the row-major clip matrix.
double ScreenAngle(const math3::Vec3<double>& direction, const double clip[4][4], int width, int height);

// The corners of a square of half size half about centre turned by angle: the unrotated corners
// (-1, -1), (1, -1), (1, 1), (-1, 1), in that order.
std::array<Vec2d, 4> RotatedSquare(const Vec2d& centre, double half, double angle);

// An object's distance text and label, and off screen the arrow pointing at it.
struct TextPlacement {
  bool visible = false;
  bool diamond = false;
  bool arrow = false;
  Vec2d text;
  Vec2d icon;
  std::array<Vec2d, 4> diamond_loop;
  std::array<Vec2d, 7> arrow_loop;
  std::array<Vec2d, 4> bar_loop;
};

struct TextRequest {
  Vec2d point;
  bool off_screen = false;
  // Radians between the view axis and the object.
  double angle = 0;
  double distance = 0;
  double min_distance = 0;
  int width = 0;
  int height = 0;
  // The diagonal of the text block.
  double block_diagonal = 0;
  bool has_icon = false;
  double icon_size = 0;
  bool icon_at_point = false;
  bool text_at_point = false;
  bool draw_marker = false;
};

TextPlacement PlaceText(const TextRequest& r);

// One bonus timer's dials and icon brightness for h > 0 seconds left.
struct BonusDial {
  // The full dial from radius to 32.
  bool outer = false;
  double radius = 32;
  // The running dial from radius - 2 to radius starts at this fraction of the turn.
  double start = 0;
  math3::Color<float> color;
  double brightness = 2;
};

BonusDial PlaceBonusDial(double seconds);

struct Spoke {
  math3::Vec3<double> inner;
  math3::Vec3<double> outer;
  double weight = 1;
};

// The spokes a timer dial draws: from int(count * start) to count - 1, the first one dimmed by the
// fraction of the turn it has lost.
std::vector<Spoke> TimerDialSpokes(const math3::Vec3<double>& centre, const math3::Vec3<double>& axis_a,
                                   const math3::Vec3<double>& axis_b, int count, double inner_radius,
                                   double outer_radius, double start);

// The aim circle's radius in pixels: the 10 degree cone around the view axis.
double AimCircleRadius(int width, double field_of_view);

// The radar's corner of the view: x, y, width, height as glViewport takes them.
std::array<int, 4> RadarViewport(int width, int height);

// World points in the frame of the player's view, in single precision.
class RadarFrame {
 public:
  RadarFrame(const math3::Quaternion<double>& orientation, const math3::Vec3<double>& eye);
  math3::Vec3<float> Apply(const math3::Vec3<float>& p) const;

 private:
  float m[3][4];
};

constexpr float kRadarRange = 100;
inline bool InRadarRange(const math3::Vec3<float>& p) {
  return p.x * p.x + p.y * p.y + p.z * p.z <= kRadarRange * kRadarRange;
}

}  // namespace hud

/*
 * Computes HUD geometry from plain numbers and returns it by value, with no drawing and no shared
 * state. Boxes and texts come back invisible when nothing should be drawn, so callers must check
 * that flag before using the rest. Points off the screen are handled by stepping back from the
 * border point towards the screen centre.
 */
#include "render/hudlayout.h"

#include <algorithm>
#include <cmath>

#include "utils/matrix.h"
#include "utils/pi.h"

namespace hud {

namespace {

// p must differ from the centre, or the division is 0 / 0; callers use this just for off-screen
// points.
Vec2d UnitFromCentre(const Vec2d& p, int width, int height) {
  const Vec2d d = p - Vec2d(width / 2.0, height / 2.0);
  return d / std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

BoxPlacement PlaceBox(double distance, const Vec2d& point, bool off_screen, double world_size,
                      double focal_length, int width, int height, double limit) {
  BoxPlacement b;
  // Also refuses a distance that is not a number.
  if (!(distance >= 1)) return b;
  // Perspective size in pixels, at least 8: a world size of 2 at distance 100 with focal length
  // 800 gives 16.
  const double size = std::max(world_size * focal_length / distance, 8.0);
  if (off_screen) {
    b.edge = true;
    b.half = std::min(0.02 * width * limit, size);
    // With u = (1, 0) and half 20, the centre ends 30 pixels inside the border point: 20 for the
    // half size and 10 to spare.
    const Vec2d u = UnitFromCentre(point, width, height);
    // Back from the border point far enough to keep the whole marker on the screen.
    b.centre = point - u * (b.half / std::max(std::fabs(u.x), std::fabs(u.y))) - u * (b.half / 2);
  } else {
    const double lim = 0.05 * width * limit;
    // The object fills too much of the view for a box to help.
    if (size > lim) return b;
    b.half = size;
    // Full strength up to half the limit, then linear down to nothing: with lim 50, size 25 gives
    // 1, 37.5 gives 0.5 and 50 gives 0.
    b.fade = size > lim / 2 ? 2 - 2 * size / lim : 1;
    b.centre = point;
  }
  b.visible = true;
  return b;
}

// A direction has no position, so the translation column is left out. Width and height turn clip
// units into pixel proportions, and y is negated because clip y points up. The common factor of
// one half is dropped, since atan2 needs just the ratio.
double ScreenAngle(const math3::Vec3<double>& d, const double clip[4][4], int width, int height) {
  const double dx = (d.x * clip[0][0] + d.y * clip[0][1] + d.z * clip[0][2]) * width;
  const double dy = -(d.x * clip[1][0] + d.y * clip[1][1] + d.z * clip[1][2]) * height;
  return std::atan2(dy, dx);
}

std::array<Vec2d, 4> RotatedSquare(const Vec2d& centre, double half, double angle) {
  const double c = std::cos(angle) * half, s = std::sin(angle) * half;
  std::array<Vec2d, 4> corners;
  const double unit[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (size_t i = 0; i < 4; ++i) {
    const double x = unit[i][0], y = unit[i][1];
    corners[i] = centre + Vec2d(c * x - s * y, s * x + c * y);
  }
  return corners;
}

TextPlacement PlaceText(const TextRequest& r) {
  TextPlacement t;
  const Vec2d p = r.point;
  // Marker size is 2% of the screen diagonal cut to whole pixels: 1920 x 1080 gives 2202 * 0.02 =
  // 44.04.
  const double s = static_cast<int>(std::sqrt(static_cast<double>(r.width) * r.width +
                                              static_cast<double>(r.height) * r.height)) *
                   0.02;
  if (!r.off_screen) {
    // The minimum distance hides on-screen texts alone; an off-screen object keeps its arrow
    // however near it is.
    if (r.distance < r.min_distance) return t;
    t.diamond = r.draw_marker;
    t.diamond_loop = {Vec2d(p.x - s, p.y), Vec2d(p.x, p.y - s), Vec2d(p.x + s, p.y), Vec2d(p.x, p.y + s)};
    t.text = r.text_at_point ? p : p + Vec2d(s, s);
    t.icon = r.icon_at_point ? p : Vec2d(p.x - s, p.y + s);
    t.visible = true;
    return t;
  }
  const Vec2d u = UnitFromCentre(p, r.width, r.height);
  // The arrow runs from tail b to tip p and is 2 * s long. v is that whole length and q is
  // perpendicular to it and equally long, so the factors in the loops are fractions of the arrow's
  // length.
  const Vec2d b = p - u * (2 * s);
  const Vec2d v = p - b;
  const Vec2d q(v.y, -v.x);
  if (!r.has_icon) {
    t.text = b - u * (r.block_diagonal / 2);
    t.icon = b;
  } else {
    // Stacks icon and text inwards from the tail: a 32 pixel icon is centred 19.2 pixels in, and
    // the text 38.4 pixels plus half its diagonal, which clears the block at any angle.
    t.icon = b - u * (0.6 * r.icon_size);
    t.text = r.text_at_point ? t.icon : b - u * (1.2 * r.icon_size + r.block_diagonal / 2);
  }
  t.arrow = true;
  t.arrow_loop = {p,
                  p - v * 0.4 + q * 0.2,
                  p - v * 0.4 + q * 0.05,
                  b + q * 0.075,
                  b - q * 0.075,
                  p - v * 0.4 - q * 0.05,
                  p - v * 0.4 - q * 0.2};
  // Slides from the arrow's tail (object ahead) to the base of its head (object behind).
  const double k = 1 - 0.19098593171027442 * r.angle;
  // k is 1 at angle 0 and 0.4 at pi; the bar is 0.05 of the arrow's length thick and 0.4 wide.
  t.bar_loop = {p - v * k + q * 0.2, p - v * k - q * 0.2, p - v * (k + 0.05) - q * 0.2,
                p - v * (k + 0.05) + q * 0.2};
  t.visible = true;
  return t;
}

BonusDial PlaceBonusDial(double seconds) {
  BonusDial d;
  const double h = std::min(seconds, 40.0);
  // One turn lasts 20 seconds, and floor wraps negative starts into 0 to 1: 5 seconds give 0.75,
  // while 30 give -0.5, wrapped to 0.5, with radius 30 and the outer dial on.
  const double start = (20 - h) * 0.05;
  d.start = start - std::floor(start);
  d.radius = 32 - 2 * static_cast<int>(0.05 * h);
  d.outer = h > 20;
  if (h >= 1) {
    d.color = {1, 2, 0.2f};
    d.brightness = 2;
  } else {
    // Fades over the last second without a jump at 1: h = 0.5 gives half the colour and brightness
    // 1.
    const float f = static_cast<float>(h);
    d.color = {f, 2 * f, 0.2f * f};
    d.brightness = 2 * h;
  }
  return d;
}

std::vector<Spoke> TimerDialSpokes(const math3::Vec3<double>& centre, const math3::Vec3<double>& axis_a,
                                   const math3::Vec3<double>& axis_b, int count, double inner_radius,
                                   double outer_radius, double start) {
  std::vector<Spoke> spokes;
  // With count 60 and start 0.26, 15.6 spokes are gone: drawing begins at spoke 15 with weight
  // 0.4. Spokes keep their angles as start grows, so the dial empties from axis_a towards axis_b.
  const int first = static_cast<int>(count * start);
  const double lost = count * start - first;
  for (int i = first; i < count; ++i) {
    const double a = i * 2 * kPi / count;
    const double sa = std::sin(a), ca = std::cos(a);
    Spoke s;
    s.inner = centre + axis_b * (sa * inner_radius) + axis_a * (ca * inner_radius);
    s.outer = centre + axis_b * (sa * outer_radius) + axis_a * (ca * outer_radius);
    s.weight = i == first ? 1 - lost : 1;
    spokes.push_back(s);
  }
  return spokes;
}

double AimCircleRadius(int width, double field_of_view) {
  // The factor is half the tangent of 10 degrees. The field of view is horizontal and in radians:
  // width 1000 and pi / 2 give about 88 pixels.
  return width * 0.08816348773665984 / std::tan(0.5 * field_of_view);
}

std::array<int, 4> RadarViewport(int width, int height) {
  // For 1920 x 1080 the square is 432 wide and starts at y = -86, so about a fifth of it lies
  // below the window's lower edge.
  const int a = static_cast<int>(std::min(height, width) * 0.4);
  return {0, static_cast<int>(-0.2 * a), a, a};
}

RadarFrame::RadarFrame(const math3::Quaternion<double>& q, const math3::Vec3<double>& eye) {
  // The conjugate is the inverse rotation just for a unit quaternion, so q must be normalised.
  const math3::Matrix3<double> inv = QuatToMatrix3(math3::Quaternion<double>(q.w, -q.x, -q.y, -q.z));
  // Rotating the eye in double and subtracting it makes Apply map the eye to the origin; rounding
  // to float comes last.
  const math3::Vec3<double> t = inv * eye;
  const double shift[3] = {t.x, t.y, t.z};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = static_cast<float>(inv(r, c));
    m[r][3] = static_cast<float>(-shift[r]);
  }
}

math3::Vec3<float> RadarFrame::Apply(const math3::Vec3<float>& p) const {
  float out[3];
  for (int r = 0; r < 3; ++r) out[r] = m[r][0] * p.x + m[r][1] * p.y + m[r][2] * p.z + m[r][3];
  return {out[0], out[1], out[2]};
}

}  // namespace hud

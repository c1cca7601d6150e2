// The HUD's placement rules: boxes and edge markers, text anchors and arrows, bonus dials, the aim
// circle and the radar's frame.
#include "render/hudlayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "utils/pi.h"

namespace {

using hud::Vec2d;

constexpr int kW = 1000;
constexpr int kH = 600;

void ExpectNear(const Vec2d& a, const Vec2d& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

// focal length 500: an object of world size 1 at distance L is 500 / L pixels.
TEST(HudLayoutBoxTest, SizeFadeAndCutOffOnScreen) {
  struct Case {
    double distance;
    bool visible;
    double half;
    double fade;
  };
  // lim = 0.05 * 1000 = 50: boxes above 50 vanish, between 25 and 50 they fade.
  for (const Case& c : {Case{0.5, false, 0, 0}, Case{std::numeric_limits<double>::quiet_NaN(), false, 0, 0},
                        Case{9.9, false, 0, 0}, Case{10, true, 50, 0}, Case{12.5, true, 40, 0.4},
                        Case{20, true, 25, 1}, Case{40, true, 12.5, 1}, Case{1000, true, 8, 1}}) {
    const hud::BoxPlacement b = hud::PlaceBox(c.distance, {300, 200}, false, 1, 500, kW, kH, 1);
    EXPECT_EQ(b.visible, c.visible) << c.distance;
    if (!b.visible) continue;
    EXPECT_FALSE(b.edge);
    EXPECT_DOUBLE_EQ(b.half, c.half) << c.distance;
    EXPECT_NEAR(b.fade, c.fade, 1e-12) << c.distance;
    ExpectNear(b.centre, {300, 200}, "centre");
  }
  // The limit scales the cut-off: a 50-pixel box stays with limit 2, unfaded.
  const hud::BoxPlacement b = hud::PlaceBox(10, {300, 200}, false, 1, 500, kW, kH, 2);
  EXPECT_TRUE(b.visible);
  EXPECT_DOUBLE_EQ(b.fade, 1);
}

TEST(HudLayoutBoxTest, OffScreenMarkersSitInsideTheBorderTowardsTheObject) {
  struct Case {
    Vec2d point;
    double size_distance;
    Vec2d centre;
    double half;
  };
  // The edge marker is at most 0.02 * 1000 = 20 pixels, however near the object; never under 8.
  for (const Case& c :
       {Case{{996, 300}, 5, {996 - 30, 300}, 20}, Case{{4, 300}, 5, {4 + 30, 300}, 20},
        Case{{500, 4}, 1000, {500, 4 + 12}, 8}, Case{{500, 596}, 1000, {500, 596 - 12}, 8},
        // A corner: the diagonal keeps the whole square on screen.
        Case{{796, 596}, 5, {796 - 20 - 10 / std::sqrt(2.0), 596 - 20 - 10 / std::sqrt(2.0)}, 20}}) {
    const hud::BoxPlacement b = hud::PlaceBox(c.size_distance, c.point, true, 1, 500, kW, kH, 1);
    EXPECT_TRUE(b.visible);
    EXPECT_TRUE(b.edge);
    EXPECT_DOUBLE_EQ(b.fade, 1);
    EXPECT_DOUBLE_EQ(b.half, c.half);
    EXPECT_NEAR(b.centre.x, c.centre.x, 1e-9) << c.point.x << " " << c.point.y;
    EXPECT_NEAR(b.centre.y, c.centre.y, 1e-9) << c.point.x << " " << c.point.y;
  }
  // Too close for any marker, on screen or off.
  EXPECT_FALSE(hud::PlaceBox(0.9, {996, 300}, true, 1, 500, kW, kH, 1).visible);
}

TEST(HudLayoutBoxTest, ScreenAngleAndRotatedSquare) {
  // Identity clip: world x is screen right, world y screen up (so y down is negative).
  const double clip[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  EXPECT_NEAR(hud::ScreenAngle({1, 0, 0}, clip, kW, kH), 0, 1e-12);
  EXPECT_NEAR(hud::ScreenAngle({0, 1, 0}, clip, kW, kH), -kPi / 2, 1e-12);
  EXPECT_NEAR(hud::ScreenAngle({1, 1, 0}, clip, 100, 100), -kPi / 4, 1e-12);

  const auto upright = hud::RotatedSquare({10, 20}, 2, 0);
  ExpectNear(upright[0], {8, 18}, "corner 0");
  ExpectNear(upright[2], {12, 22}, "corner 2");
  const auto turned = hud::RotatedSquare({10, 20}, 2, kPi / 2);
  ExpectNear(turned[0], {12, 18}, "corner 0 turned");
  ExpectNear(turned[1], {12, 22}, "corner 1 turned");
}

hud::TextRequest Request(Vec2d point, bool off_screen, double distance, double min_distance) {
  hud::TextRequest r;
  r.point = point;
  r.off_screen = off_screen;
  r.distance = distance;
  r.min_distance = min_distance;
  r.width = kW;
  r.height = kH;
  r.block_diagonal = 40;
  r.icon_size = 32;
  r.draw_marker = true;
  return r;
}

// s = int(sqrt(1000^2 + 600^2)) * 0.02 = 1166 * 0.02.
constexpr double kS = 1166 * 0.02;

TEST(HUDTextTest, OnScreenAnchorsAndTheNearCutOff) {
  EXPECT_FALSE(hud::PlaceText(Request({300, 200}, false, 10, 20)).visible);
  hud::TextPlacement t = hud::PlaceText(Request({300, 200}, false, 20, 20));
  EXPECT_TRUE(t.visible);
  EXPECT_TRUE(t.diamond);
  EXPECT_FALSE(t.arrow);
  ExpectNear(t.diamond_loop[0], {300 - kS, 200}, "diamond left");
  ExpectNear(t.diamond_loop[1], {300, 200 - kS}, "diamond top");
  ExpectNear(t.text, {300 + kS, 200 + kS}, "text beside");
  ExpectNear(t.icon, {300 - kS, 200 + kS}, "icon beside");

  hud::TextRequest r = Request({300, 200}, false, 30, 0);
  r.draw_marker = false;
  r.text_at_point = true;
  r.icon_at_point = true;
  t = hud::PlaceText(r);
  EXPECT_FALSE(t.diamond);
  ExpectNear(t.text, {300, 200}, "text at point");
  ExpectNear(t.icon, {300, 200}, "icon at point");
}

TEST(HUDTextTest, OffScreenArrowPointsAtTheBorderPoint) {
  // Right border, level with the centre: u = (1, 0), B = P - 2 s u, v = (2 s, 0), q = (0, -2 s).
  const Vec2d p{996, 300};
  hud::TextRequest r = Request(p, true, 1, 1e9);  // min_distance means nothing off screen
  const Vec2d b{996 - 2 * kS, 300};
  hud::TextPlacement t = hud::PlaceText(r);
  ASSERT_TRUE(t.visible);
  EXPECT_FALSE(t.diamond);
  EXPECT_TRUE(t.arrow);
  ExpectNear(t.arrow_loop[0], p, "tip");
  ExpectNear(t.arrow_loop[1], {p.x - 0.8 * kS, 300 - 0.4 * kS}, "barb");
  ExpectNear(t.arrow_loop[3], {b.x, 300 - 0.15 * kS}, "tail");
  ExpectNear(t.arrow_loop[4], {b.x, 300 + 0.15 * kS}, "tail");
  ExpectNear(t.text, {b.x - 20, 300}, "text inside, no icon");

  struct Case {
    double angle;
    double bar_x;
  };
  // Straight ahead the bar is at the tail (B); straight behind at the head's base (P - 0.4 v).
  for (const Case& c : {Case{0, b.x}, Case{kPi, p.x - 0.4 * 2 * kS}}) {
    r.angle = c.angle;
    t = hud::PlaceText(r);
    EXPECT_NEAR(t.bar_loop[0].x, c.bar_x, 1e-9) << c.angle;
    EXPECT_NEAR(t.bar_loop[2].x, c.bar_x - 0.05 * 2 * kS, 1e-9) << c.angle;
  }

  r.has_icon = true;
  t = hud::PlaceText(r);
  ExpectNear(t.icon, {b.x - 0.6 * 32, 300}, "icon inside");
  ExpectNear(t.text, {b.x - 1.2 * 32 - 20, 300}, "text past the icon");
  r.text_at_point = true;
  ExpectNear(hud::PlaceText(r).text, t.icon, "text on the icon");
}

TEST(BonusDialTest, RadiiStartAndColourByTimeLeft) {
  struct Case {
    double seconds;
    bool outer;
    double radius;
    double start;
    float green;
    double brightness;
  };
  for (const Case& c :
       {Case{0.5, false, 32, 0.975, 1, 1}, Case{5, false, 32, 0.75, 2, 2}, Case{19.5, false, 32, 0.025, 2, 2},
        Case{20, false, 30, 0, 2, 2}, Case{30, true, 30, 0.5, 2, 2}, Case{39.5, true, 30, 0.025, 2, 2},
        Case{40, true, 28, 0, 2, 2}, Case{100, true, 28, 0, 2, 2}}) {
    const hud::BonusDial d = hud::PlaceBonusDial(c.seconds);
    EXPECT_EQ(d.outer, c.outer) << c.seconds;
    EXPECT_DOUBLE_EQ(d.radius, c.radius) << c.seconds;
    EXPECT_NEAR(d.start, c.start, 1e-12) << c.seconds;
    EXPECT_FLOAT_EQ(d.color.g, c.green) << c.seconds;
    EXPECT_FLOAT_EQ(d.color.r, c.green / 2) << c.seconds;
    EXPECT_DOUBLE_EQ(d.brightness, c.brightness) << c.seconds;
  }
}

TEST(BonusDialTest, SpokesRunClockwiseFromTheTopAndFadeAsTheyGo) {
  const math3::Vec3<double> c{100, 50, 0}, up{0, -1, 0}, right{1, 0, 0};
  std::vector<hud::Spoke> all = hud::TimerDialSpokes(c, up, right, 20, 28, 32, 0);
  ASSERT_EQ(all.size(), 20u);
  EXPECT_NEAR(all[0].inner.y, 50 - 28, 1e-12);
  EXPECT_NEAR(all[0].outer.y, 50 - 32, 1e-12);
  EXPECT_NEAR(all[5].outer.x, 100 + 32, 1e-12);  // a quarter turn: right on screen
  EXPECT_DOUBLE_EQ(all[0].weight, 1);

  // 10.5 spokes gone: spoke 10 (straight down) half lit, then the rest.
  std::vector<hud::Spoke> part = hud::TimerDialSpokes(c, up, right, 20, 28, 32, 0.525);
  ASSERT_EQ(part.size(), 10u);
  EXPECT_NEAR(part[0].outer.y, 50 + 32, 1e-12);
  EXPECT_NEAR(part[0].weight, 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(part[1].weight, 1);
}

TEST(AimCircleTest, RadiusIsTheFocalLengthTimesTanTenDegrees) {
  for (double fov_degrees : {30.0, 70.0, 90.0, 120.0}) {
    const double fov = fov_degrees * kPi / 180;
    const double focal = 0.5 * kW / std::tan(fov / 2);
    // The factor is tan(10 degrees) / 2 to single precision.
    EXPECT_NEAR(hud::AimCircleRadius(kW, fov) / (focal * std::tan(10 * kPi / 180)), 1, 1e-7) << fov_degrees;
  }
}

TEST(RadarTest, ViewportInTheBottomLeftCorner) {
  struct Case {
    int w, h;
    std::array<int, 4> viewport;
  };
  for (const Case& c : {Case{320, 240, {0, -19, 96, 96}}, Case{1000, 500, {0, -40, 200, 200}},
                        Case{300, 700, {0, -24, 120, 120}}})
    EXPECT_EQ(hud::RadarViewport(c.w, c.h), c.viewport) << c.w << "x" << c.h;
}

TEST(RadarTest, FrameOfThePlayersViewAndItsRange) {
  const hud::RadarFrame still({1, 0, 0, 0}, {10, 0, 0});
  const math3::Vec3<float> p = still.Apply({10, 0, -50});
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.z, -50);

  // Turned 90 degrees to the left about y: the world's -x is ahead (-z in the view).
  const double h = std::sqrt(0.5);
  const hud::RadarFrame turned({h, 0, h, 0}, {0, 0, 0});
  const math3::Vec3<float> ahead = turned.Apply({-30, 0, 0});
  EXPECT_NEAR(ahead.x, 0, 1e-5);
  EXPECT_NEAR(ahead.z, -30, 1e-5);

  struct Case {
    math3::Vec3<float> p;
    bool in;
  };
  for (const Case& c : {Case{{0, 0, -100}, true}, Case{{60, 0, 80}, true}, Case{{0, 100.01f, 0}, false},
                        Case{{71, 71, 0}, false}})
    EXPECT_EQ(hud::InRadarRange(c.p), c.in) << c.p.x << " " << c.p.y << " " << c.p.z;
}

}  // namespace

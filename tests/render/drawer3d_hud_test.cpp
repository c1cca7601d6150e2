// The HUD layer under the display harness: pictures of the status line, markers, radar and pause
// message checked at sample points, the HUD modes, the random draws of one HUD frame and the GL state
// the HUD leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <lua5.1/lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/texturemanager.h"
#include "render/drawer3d.h"
#include "render/gameviewhost.h"
#include "settings/settings.h"
#include "tests/render/drawer_camera.h"
#include "tests/render/stand_in_texture.h"
#include "tests/support/capture.h"
#include "tests/world/draw_fixture.h"
#include "utils/mt19937.h"
#include "utils/pi.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace drawer3d_hud_test {

constexpr int kCanvas = 320;
// The flat white images the HUD's textures are replaced by, so the pictures follow from the layout
// alone: the status icons are 24 by 16 pixels.
constexpr int kIconW = 24;
constexpr int kIconH = 16;

struct Rgb {
  int r, g, b;
};

class RadarTarget : public GameObject {
 public:
  bool IsAimbotTarget(Player*) override { return true; }
};

class Drawer3dHudTest : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    for (const char* name : {"$$data/rad_icon.png", "$$data/bolt_arrow.png", "$$data/fast_bullets_icon.png",
                             "$$data/aimbot_icon.png", "$$data/fuel_icon.png"})
      icons.push_back(
          std::make_unique<rendertest::StandInTexture>(name, GL_RGBA8, GL_RGBA, kIconW, kIconH, 255));
    for (const char* name : {"$$data/bullet_impact_blob.png", "$$data/enemy_hud_box.png"})
      icons.push_back(std::make_unique<rendertest::StandInTexture>(name, GL_RGBA8, GL_RGBA, 32, 32, 255));
    {
      testsupport::CaptureStreams quiet;
      world = new World();
      GlobWorldHolder()->world.reset(world);
    }
    drawer.player = world->player;
    player().flight_view.SetPose({1, 0, 0, 0}, {0, 0, 0});
    UseCanvas(kCanvas);
    ui_pager.Set(0);
    hud_hide_level.Set(0);
    show_radar.Set(0);
    // sin(2 pi t) = 1: the pause message's colour is at its brightest; sin(pi t) = 0.7071 for the
    // off-track icon.
    glfwSetTime(0.25);
    // As the scene passes leave it for the HUD.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
  }
  void TearDown() override {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    testsupport::CaptureStreams quiet;
    drawer.player = StrongPtr<Player>();
    GlobWorldHolder()->SetWorld("", nullptr);
    ui_pager.ResetToDefault();
    hud_hide_level.ResetToDefault();
    show_radar.ResetToDefault();
    gl_failed = false;
    glDisable(GL_BLEND);
    icons.clear();
  }

  // A black view of width x kCanvas pixels to draw the HUD into.
  void UseCanvas(int w) {
    width = w;
    canvas = StrongPtr<TextureFramebuffer>(
        new TextureFramebuffer(width, kCanvas, false, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE));
    canvas->BindFB();
    glViewport(0, 0, width, kCanvas);
    glClear(GL_COLOR_BUFFER_BIT);
    worldtest::PrepareHUD(drawer, width, kCanvas);
  }

  Player& player() { return *drawer.player; }

  // The brightest pixel (by its sum) of the square of half size r about the screen point (x, y), y
  // down; GL coordinates (y up) when gl is set.
  Rgb Near(int x, int y, int r = 1, bool gl = false) const {
    const int row = gl ? y : kCanvas - 1 - y;
    const int x0 = std::max(x - r, 0), y0 = std::max(row - r, 0);
    const int w = std::min(x + r, width - 1) - x0 + 1, h = std::min(row + r, kCanvas - 1) - y0 + 1;
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    Rgb best{0, 0, 0};
    for (size_t i = 0; i < px.size(); i += 4)
      if (px[i] + px[i + 1] + px[i + 2] > best.r + best.g + best.b) best = {px[i], px[i + 1], px[i + 2]};
    return best;
  }
  // Rows (y down) with any lit pixel in the rectangle.
  static std::vector<int> LitRows(int x, int y, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    glReadPixels(x, kCanvas - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    std::vector<int> rows;
    for (int r = h - 1; r >= 0; --r)
      for (int c = 0; c < w; ++c) {
        const uint8_t* p = &px[static_cast<size_t>((r * w + c) * 4)];
        if (p[0] || p[1] || p[2]) {
          rows.push_back(y + (h - 1 - r));
          break;
        }
      }
    return rows;
  }
  static void ExpectColour(const Rgb& got, const Rgb& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 8) << what;
    EXPECT_NEAR(got.g, want.g, 8) << what;
    EXPECT_NEAR(got.b, want.b, 8) << what;
  }

  World* world = nullptr;
  int width = kCanvas;
  Drawer3D drawer;
  StrongPtr<TextureFramebuffer> canvas;
  std::vector<std::unique_ptr<rendertest::StandInTexture>> icons;
};

// Screen 320 wide: the health bar spans x 128 to 192 at y 10 to 15; the hit icon sits left of it at
// x 104 to 128, the off-track icon at 80 to 104; the bonus icons at 192, 216 and 240; all icons from
// y 10 to 26. The dials are centred on their icons (y 18), 28 to 32 pixels out.
TEST_F(Drawer3dHudTest, StatusLinePictures) {
  struct Sample {
    int x, y;
    Rgb colour;
  };
  struct Case {
    const char* name;
    bool post_pass;
    float health, since_impact;
    bool off_track;
    std::array<float, 3> bonus;
    std::vector<Sample> samples;
  };
  const Rgb black{0, 0, 0}, green{25, 255, 25}, red{255, 25, 25};
  const Case cases[] = {
      {"full health",
       false,
       1,
       1000,
       false,
       {0, 0, 0},
       {{130, 12, green}, {190, 12, green}, {116, 18, black}}},
      {"half health",
       false,
       0.5f,
       1000,
       false,
       {0, 0, 0},
       {{155, 12, green}, {165, 12, red}, {92, 18, black}}},
      {"no health", false, 0, 1000, false, {0, 0, 0}, {{130, 12, red}, {130, 20, black}}},
      // A fresh hit: brightness 1; a second later 0.1. Over the finished view the icons are yellow.
      {"hit now", false, 1, 0, false, {0, 0, 0}, {{116, 18, {255, 255, 13}}}},
      {"hit a second ago", false, 1, 1, false, {0, 0, 0}, {{116, 18, {26, 26, 1}}}},
      {"hit long ago", false, 1, 2, false, {0, 0, 0}, {{116, 18, black}}},
      // In the post pass no health bar, red icons (brightness 0.6 + 0.4 sin(pi / 4) for off track).
      {"post pass",
       true,
       0.5f,
       0,
       true,
       {0, 0, 0},
       {{155, 12, black}, {116, 18, {255, 26, 13}}, {92, 18, {225, 22, 11}}}},
      // Bonus 0 with 15 s: its icon (brightness 2) and the lower half of its running dial; bonus 1
      // empty keeps its place dark; bonus 2 with 5 s has lost its lower spokes.
      {"bonus timers",
       true,
       1,
       1000,
       false,
       {15, 0, 5},
       {{204, 18, {255, 255, 255}},
        {204, 49, {255, 255, 51}},
        {228, 18, black},
        {252, 18, {255, 255, 255}},
        {252, 49, black}}},
      // Half a second left: the icon at brightness 1, a dim dial.
      {"bonus ending", true, 1, 1000, false, {0.5f, 0, 0}, {{204, 18, {255, 255, 255}}, {228, 18, black}}},
      {"no bonus icons over the finished view", false, 1, 1000, false, {15, 15, 15}, {{204, 18, black}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glClear(GL_COLOR_BUFFER_BIT);
    player().health = c.health;
    player().time_since_last_impact = c.since_impact;
    player().off_track = c.off_track;
    player().bonus_time = c.bonus;
    glfwSetTime(0.25);
    drawer.DrawStatusLine(c.post_pass);
    EXPECT_EQ(CheckGLError("status line", false), static_cast<GLenum>(GL_NO_ERROR));
    for (const Sample& s : c.samples)
      ExpectColour(Near(s.x, s.y, s.y > 40 ? 1 : 0), s.colour,
                   std::to_string(s.x) + "," + std::to_string(s.y));
  }
  // Outside the game view there is no status line.
  glClear(GL_COLOR_BUFFER_BIT);
  ui_pager.Set(1);
  drawer.DrawStatusLine(false);
  EXPECT_EQ(LitRows(0, 0, kCanvas, kCanvas).size(), 0u);
}

// Focal length 160: an object of world size 1 at distance 20 is 8 pixels; the on-screen limit is
// 0.05 * 320 = 16 pixels, the edge marker 0.02 * 320 = 6.4.
TEST_F(Drawer3dHudTest, BoxMarkerOnScreenFadingAndAtTheEdge) {
  struct Case {
    const char* name;
    math3::Vec3<double> position;
    std::vector<std::pair<std::array<int, 2>, int>> red_at;
  };
  const Case cases[] = {
      {"far: the least box", {0, 0, -100}, {{{160, 160}, 255}, {{153, 160}, 255}, {{170, 160}, 0}}},
      {"12 pixels: half faded", {0, 0, -160.0 / 12}, {{{160, 160}, 127}, {{150, 160}, 127}}},
      {"too close for a box", {0, 0, -1.5}, {{{160, 160}, 0}}},
      {"behind to the right: at the right edge",
       {1, 0, 20},
       {{{306, 160}, 255}, {{160, 160}, 0}, {{316, 160}, 0}}},
      {"off to the left", {-100, 0, -10}, {{{13, 160}, 255}, {{160, 160}, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glClear(GL_COLOR_BUFFER_BIT);
    drawer.DrawHUDBox(c.position, "$$data/enemy_hud_box.png", {0, 0, 0}, {1, 0, 0}, "", 1, 1);
    EXPECT_EQ(CheckGLError("box", false), static_cast<GLenum>(GL_NO_ERROR));
    for (const auto& s : c.red_at) EXPECT_NEAR(Near(s.first[0], s.first[1], 0).r, s.second, 2) << s.first[0];
  }
  // No texture for the place it would go: nothing.
  glClear(GL_COLOR_BUFFER_BIT);
  drawer.DrawHUDBox({0, 0, -100}, "", {0, 0, 0}, {1, 0, 0}, "$$data/enemy_hud_box.png", 1, 1);
  EXPECT_EQ(LitRows(0, 0, kCanvas, kCanvas).size(), 0u);
}

TEST_F(Drawer3dHudTest, TextMarkerOnScreenAndArrowOffScreen) {
  glColor3f(1, 1, 1);
  // s = int(sqrt(2) * 320) * 0.02 = 9.04: the diamond's corners are 9 pixels out.
  drawer.DrawHUDText({0, 0, -30}, "label", "", {0, 0, 0}, false, 20, 32, true, {1, 1, 1}, false);
  EXPECT_GT(Near(151, 160, 1).g, 200);
  EXPECT_GT(Near(160, 151, 1).g, 200);
  // The text block centred 9 pixels right of and below the point.
  EXPECT_FALSE(LitRows(162, 165, 40, 20).empty());
  EXPECT_TRUE(LitRows(0, 0, 130, kCanvas).empty());

  // Nearer than min_distance on screen: nothing at all.
  glClear(GL_COLOR_BUFFER_BIT);
  drawer.DrawHUDText({0, 0, -10}, "label", "", {0, 0, 0}, false, 20, 32, true, {1, 1, 1}, false);
  EXPECT_TRUE(LitRows(0, 0, kCanvas, kCanvas).empty());

  // Behind and right: the arrow's tip on the right border at y 160, no diamond, the text inside.
  glClear(GL_COLOR_BUFFER_BIT);
  drawer.DrawHUDText({1, 0, 10}, "label", "", {0, 0, 0}, false, 20, 32, true, {1, 1, 1}, false);
  EXPECT_GT(Near(314, 160, 2).g, 200);
  EXPECT_TRUE(LitRows(0, 0, 200, kCanvas).empty());
  EXPECT_TRUE(LitRows(200, 0, 120, 140).empty());
  EXPECT_FALSE(LitRows(240, 150, 50, 20).empty());
}

TEST_F(Drawer3dHudTest, ImpactBlobOnlyForHitsOutsideTheView) {
  drawer.DrawImpactBlob({0, 0, 1}, {0, 0, -50});
  EXPECT_TRUE(LitRows(0, 0, kCanvas, kCanvas).empty());
  // Above the view: a blob of half size 0.04 * 320 = 12.8 on the top border.
  drawer.DrawImpactBlob({0, 0, 1}, {0, 100, -1});
  EXPECT_EQ(Near(160, 4, 0).b, 255);
  EXPECT_EQ(Near(160, 16, 0).b, 255);
  EXPECT_EQ(Near(160, 18, 0).b, 0);
  EXPECT_EQ(Near(145, 4, 0).b, 0);
}

// The radar's viewport is (0, -25, 128, 128) in GL coordinates; a point ahead at distance d lands at
// x 64, y -25 + 64 (1 + 0.95 d sin 25 / 100).
static int RadarRow(double d) {
  return static_cast<int>(-25 + 64 * (1 + 0.95 * d * std::sin(25 * kPi / 180) / 100));
}

TEST_F(Drawer3dHudTest, RadarShowsObjectsWithinRangeInTheirColours) {
  show_radar.Set(1);
  struct Case {
    const char* name;
    double distance;
    bool target;
    bool shown;
  };
  for (const Case& c :
       {Case{"ahead", 50, false, true}, Case{"aim target", 50, true, true},
        Case{"on the 100-unit sphere", 100, false, true}, Case{"out of range", 101, false, false}}) {
    SCOPED_TRACE(c.name);
    glClear(GL_COLOR_BUFFER_BIT);
    world->objects->objects.clear();
    PGameObject o = c.target ? new RadarTarget() : new GameObject();
    o->pos = {0, 0, -c.distance};
    world->objects->objects[1] = o;
    drawer.DrawHUD(true);
    const Rgb p = Near(64, RadarRow(c.distance), 1, true);
    if (!c.shown) {
      EXPECT_LT(p.b, 50);
    } else if (c.target) {
      EXPECT_EQ(p.r, 255);
      EXPECT_LT(p.b, 100);
    } else {
      EXPECT_EQ(p.b, 255);
      EXPECT_LT(p.r, 200);
    }
  }
  // Hidden from the radar by the object itself.
  glClear(GL_COLOR_BUFFER_BIT);
  world->objects->objects[1]->pos = {0, 0, -50};
  world->objects->objects[1]->radar_visible = false;
  drawer.DrawHUD(true);
  EXPECT_LT(Near(64, RadarRow(50), 1, true).b, 50);
}

// The program's host, as far as the HUD asks it: a warning of four lines while GL has failed.
class WarningHost : public GameViewHost {
 public:
  void RunFrame(Drawer3D&, gu::DrawParams&, bool) override {}
  void ReturnToGame(Drawer3D&) override {}
  std::string VideoCardWarning() override { return gl_failed ? "video card\nfailed\nupdate\ndetails" : ""; }
};

TEST_F(Drawer3dHudTest, PauseMessageCentredBelowTheMiddleWithTheWarningAbove) {
  // Wide enough for the whole pause line.
  UseCanvas(640);
  WarningHost host;
  SetGameViewHost(&host);
  struct Case {
    const char* name;
    int pager;
    bool paused, failed, post_pass;
    bool shown;
    bool long_text;
  };
  for (const Case& c : {Case{"running", 0, false, false, false, false, false},
                        Case{"paused", 0, true, false, false, true, false},
                        Case{"paused in the post pass", 0, true, false, true, true, false},
                        Case{"paused with a GL failure", 0, true, true, false, true, true},
                        Case{"paused in the menu", 1, true, false, false, false, false}}) {
    SCOPED_TRACE(c.name);
    glClear(GL_COLOR_BUFFER_BIT);
    ui_pager.Set(c.pager);
    drawer.paused = c.paused;
    gl_failed = c.failed;
    glfwSetTime(0.25);
    drawer.DrawPauseMessage(c.post_pass);
    // The text starts at y int(160 + 24).
    const std::vector<int> rows = LitRows(0, 100, width, 220);
    EXPECT_EQ(!rows.empty(), c.shown);
    if (rows.empty()) continue;
    EXPECT_GE(rows.front(), 184);
    EXPECT_LE(rows.front(), 190);
    // Five lines of 20 pixels with the warning, one without.
    EXPECT_EQ(rows.back() > 230, c.long_text) << rows.back();
    if (c.long_text) continue;
    int left = width, right = 0;
    for (int x = 0; x < width; ++x)
      if (!LitRows(x, 184, 1, 30).empty()) {
        left = std::min(left, x);
        right = x;
      }
    EXPECT_GT(left, 0);
    EXPECT_NEAR(left, width - 1 - right, 4);
    // Yellow over the finished view, red in the post pass.
    const Rgb brightest = Near(320, 194, 12);
    EXPECT_GT(brightest.r, 200);
    EXPECT_EQ(brightest.g > 200, !c.post_pass);
  }
  SetGameViewHost(nullptr);
}

// Texts and markers added onto the picture keep a darker patch or shadow under them, in both passes:
// over a white scene the dark shows and the letters and lines stand out of it.
TEST_F(Drawer3dHudTest, TextsStayReadableOverAWhiteScene) {
  UseCanvas(640);
  ui_pager.Set(0);
  drawer.paused = true;
  struct Case {
    const char* name;
    void (*draw)(Drawer3D&, bool);
    int x, y, w, h;  // the area of the text, y down
  };
  const Case cases[] = {
      {"pause message", [](Drawer3D& d, bool post) { d.DrawPauseMessage(post); }, 150, 184, 340, 20},
      {"marker label",
       [](Drawer3D& d, bool) {
         glColor3f(0.25f, 0.25f, 0);
         d.DrawHUDText({0, 0, -30}, "label", "", {0, 0, 0}, false, 20, 32, true, {1, 1, 1}, false);
       },
       325, 165, 40, 30},
      {"box marker",
       [](Drawer3D& d, bool) {
         d.DrawHUDBox({0, 0, -100}, "$$data/enemy_hud_box.png", {0, 0, 0}, {1, 0, 0}, "", 1, 1);
       },
       310, 150, 20, 20},
  };
  for (const Case& c : cases) {
    for (bool post_pass : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (post_pass ? " post" : " over"));
      glClearColor(1, 1, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glClearColor(0, 0, 0, 0);
      glBlendFunc(GL_ONE, GL_ONE);
      c.draw(drawer, post_pass);
      std::vector<uint8_t> px(static_cast<size_t>(c.w * c.h * 4));
      glReadPixels(c.x, kCanvas - c.y - c.h, c.w, c.h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      int darkest = 255 * 3, brightest = 0;
      for (size_t i = 0; i < px.size(); i += 4) {
        const int sum = px[i] + px[i + 1] + px[i + 2];
        darkest = std::min(darkest, sum);
        brightest = std::max(brightest, sum);
      }
      EXPECT_LT(darkest, 3 * 200);
      EXPECT_GE(brightest - darkest, 3 * 40);
    }
  }
}

TEST_F(Drawer3dHudTest, ModesChooseWhatIsDrawn) {
  show_radar.Set(1);
  player().health = 1;
  struct Case {
    int mode;
    bool post_pass;
    bool health_bar, radar;
  };
  for (const Case& c : {Case{0, false, true, false}, Case{0, true, false, true}, Case{1, false, false, false},
                        Case{1, true, false, true}}) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.post_pass ? " post" : " over"));
    glClear(GL_COLOR_BUFFER_BIT);
    hud_hide_level.Set(c.mode);
    drawer.DrawHUD(c.post_pass);
    EXPECT_EQ(Near(160, 12, 0).g, c.health_bar ? 255 : 0);
    // The radar's rings light the bottom left corner.
    EXPECT_EQ(!LitRows(0, kCanvas - 60, 100, 50).empty(), c.radar);
  }
}

TEST_F(Drawer3dHudTest, OneFrameDrawsOneRandomNumberPerBullet) {
  struct Case {
    const char* name;
    int enemy, own;
    bool post_pass, radar;
    int draws;
  };
  for (const Case& c :
       {Case{"no bullets", 0, 0, true, true, 0}, Case{"enemy bullets", 3, 0, true, true, 3},
        Case{"both, near and far", 4, 5, true, true, 9}, Case{"radar off", 4, 5, true, false, 0},
        Case{"over the finished view", 4, 5, false, true, 0}}) {
    SCOPED_TRACE(c.name);
    world->objects->objects[1] = new GameObject();
    world->enemy_bullets->Clear();
    world->player_bullets->Clear();
    Bullets::Bullet b;
    for (int i = 0; i < c.enemy; ++i) {
      b.pos = {0, 0, -10.0f * i * i};
      world->enemy_bullets->bullets.push_back(b);
    }
    for (int i = 0; i < c.own; ++i) {
      b.pos = {5.0f * i * i, 0, 0};
      world->player_bullets->bullets.push_back(b);
    }
    show_radar.Set(c.radar ? 1 : 0);
    MT19937 before = SecondRandomGenerator();
    drawer.DrawHUD(c.post_pass);
    int draws = 0;
    while (before != SecondRandomGenerator() && draws < 1000) {
      before();
      ++draws;
    }
    EXPECT_EQ(draws, c.draws);
  }
}

TEST_F(Drawer3dHudTest, LeavesBlendingDepthTestAndTexturingOffAndTheStacksAsTheyWere) {
  show_radar.Set(1);
  player().time_since_last_impact = 0;
  player().bonus_time = {30, 10, 1};
  drawer.paused = true;
  world->objects->objects[1] = new GameObject();
  world->objects->objects[1]->pos = {0, 0, -40};
  GLint before[4];
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before[0]);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &before[1]);
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &before[2]);
  for (int mode : {0, 1})
    for (bool post_pass : {true, false}) {
      SCOPED_TRACE(std::to_string(mode) + (post_pass ? " post" : " over"));
      hud_hide_level.Set(mode);
      glEnable(GL_BLEND);
      drawer.DrawHUD(post_pass);
      EXPECT_EQ(CheckGLError("hud", false), static_cast<GLenum>(GL_NO_ERROR));
      for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_ALPHA_TEST})
        EXPECT_FALSE(glIsEnabled(cap)) << cap;
      GLint after[4];
      glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after[0]);
      glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &after[1]);
      glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &after[2]);
      glGetIntegerv(GL_MATRIX_MODE, &after[3]);
      EXPECT_EQ(after[0], before[0]);
      EXPECT_EQ(after[1], before[1]);
      EXPECT_EQ(after[2], before[2]);
      EXPECT_EQ(after[3], GL_MODELVIEW);
      GLint program = -1, viewport[4];
      glGetIntegerv(GL_CURRENT_PROGRAM, &program);
      glGetIntegerv(GL_VIEWPORT, viewport);
      EXPECT_EQ(program, 0);
      EXPECT_EQ(viewport[2], kCanvas);
      EXPECT_EQ(viewport[1], 0);
    }
}

}  // namespace drawer3d_hud_test

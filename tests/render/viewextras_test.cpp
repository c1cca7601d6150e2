// The game view's drawing that nothing in play calls: the ground grid and its quads, the waypoint
// markers and the six-texture sky cube.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "glhelper/gl/glerror.h"
#include "render/backgroundcube.h"
#include "render/drawer3d.h"
#include "render/groundgrid.h"
#include "tests/world/draw_fixture.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// One nearest-filtered repeating texture of w x h RGB texels.
GLuint MakeTexture(int w, int h, const std::vector<uint8_t>& rgb) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}

class ViewExtras : public worldtest::SceneDrawTest {
 protected:
  // Pixel (x, y) of the 64 x 64 view as RGB.
  static std::vector<int> Pixel(int x, int y) {
    const std::vector<uint8_t> p = ReadPixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
  }
};

TEST_F(ViewExtras, QuadTextureCoordinatesEqualPositions) {
  // Texels red, green / blue, white: with coordinates equal to positions the pattern repeats once per
  // unit, so a quarter unit into each cell finds the same texel.
  const GLuint texture = MakeTexture(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  DrawQuad2D({-4, -4}, {4, 4});
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);
  // 8 pixels a unit; (-4, -4) is pixel (0, 0).
  struct Case {
    double x, y;
    std::vector<int> rgb;
  };
  for (const Case& c :
       {Case{0.25, 0.25, {255, 0, 0}}, Case{0.75, 0.25, {0, 255, 0}}, Case{0.25, 0.75, {0, 0, 255}},
        Case{-2.25, 1.75, {255, 255, 255}}, Case{3.75, -3.75, {0, 255, 0}}}) {
    EXPECT_EQ(Pixel(static_cast<int>((c.x + 4) * 8), static_cast<int>((c.y + 4) * 8)), c.rgb)
        << c.x << " " << c.y;
  }
}

TEST_F(ViewExtras, GridLeavesAGapAlongBothAxes) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-0.5, 0.5, -0.5, 0.5, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  Drawer3D drawer;
  drawer.grid_extent = {1, 1};
  drawer.DrawGrid();
  EXPECT_EQ(CheckGLError("grid", false), static_cast<GLenum>(GL_NO_ERROR));
  // 64 pixels a unit: the gap of 0.1 is about 6 pixels wide around the axes.
  for (int i : {4, 12, 20}) {
    EXPECT_EQ(LitPixels(32, i, 1, 1), 0) << "gap on the y axis at row " << i;
    EXPECT_EQ(LitPixels(i, 32, 1, 1), 0) << "gap on the x axis at column " << i;
  }
  // The texture's lines, one texel of 32 every 8, cross each quadrant.
  for (int x : {4, 36})
    for (int y : {4, 36}) EXPECT_GT(LitPixels(x, y, 24, 24), 0) << "quadrant at " << x << " " << y;
}

TEST_F(ViewExtras, WaypointMarkersColourTheCurrentOneGreen) {
  World* world = GetWorld();
  world->waypoints = {{-2, 0, 0}, {2, 0, 0}};
  world->next_waypoint = 1;
  Drawer3D drawer;
  drawer.DrawWaypoints();
  EXPECT_EQ(LitPixels(), 0) << "no brightness bound: every marker black";

  drawer.param_brightness.Set(20);  // b = 1
  drawer.DrawWaypoints();
  glDisable(GL_BLEND);
  EXPECT_EQ(CheckGLError("waypoints", false), static_cast<GLenum>(GL_NO_ERROR));
  // Each marker spans 0.4 units about its waypoint: pixels 16 +- 3 and 48 +- 3 across the middle.
  auto brightest = [](int x0) {
    std::vector<int> best = {0, 0, 0};
    const std::vector<uint8_t> p = ReadPixels(x0 - 3, 29, 7, 7);
    for (size_t i = 0; i < p.size(); i += 4)
      if (p[i] + p[i + 1] + p[i + 2] > best[0] + best[1] + best[2]) best = {p[i], p[i + 1], p[i + 2]};
    return best;
  };
  const std::vector<int> other = brightest(16);
  const std::vector<int> current = brightest(48);
  EXPECT_GT(other[2], other[1]) << "the others are blue";
  EXPECT_GT(other[1], other[0]);
  EXPECT_GT(current[1], current[0]) << "the current one is green";
  EXPECT_GT(current[0], current[2]);
  world->waypoints.clear();
  world->next_waypoint = 0;
}

TEST_F(ViewExtras, SkyCubeFaceByViewDirectionWhateverTheEyePosition) {
  const std::vector<std::vector<uint8_t>> colours = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                                     {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  // Missing files leave the ids the test replaces.
  BackgroundCube cube = [] {
    testsupport::CaptureStreams quiet;
    return BackgroundCube("$$data/none");
  }();
  for (int i = 0; i < 6; ++i) cube.textures[i] = static_cast<int32_t>(MakeTexture(1, 1, colours[i]));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 10);
  glMatrixMode(GL_MODELVIEW);
  // The sides follow one another clockwise seen from above: -z, +x, +z, -x; then up and down.
  struct Case {
    double angle, ax, ay;
    int face;
  };
  for (const Case& c : {Case{0, 0, 1, 0}, Case{90, 0, 1, 1}, Case{180, 0, 1, 2}, Case{270, 0, 1, 3},
                        Case{-90, 1, 0, 4}, Case{90, 1, 0, 5}}) {
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glRotated(c.angle, c.ax, c.ay, 0);
    glTranslated(30, -40, 50);
    cube.Draw();
    std::vector<int> want;
    for (uint8_t v : colours[c.face]) want.push_back(v / 5);
    const std::vector<int> got = Pixel(32, 32);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1) << "face " << c.face;
  }
  GLint texturing = 1;
  glGetIntegerv(GL_TEXTURE_2D, &texturing);
  EXPECT_EQ(texturing, 0);
  for (int32_t id : cube.textures) {
    const GLuint texture = static_cast<GLuint>(id);
    glDeleteTextures(1, &texture);
  }
}

}  // namespace

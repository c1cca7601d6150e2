// The glow pyramid under the display harness: its level sizes for views odd, tiny and large, levels kept
// between frames, and one bright texel spread into its neighbours by every blur variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

using Size = std::pair<int, int>;

class Drawer3dGlowTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  }
  void TearDown() override {
    blur_method.Set(2);
    visual_force_radeon_1950_workaround.ResetToDefault();
    // The composite's program, when a case broke it, is whole again for the tests after.
    if (fragpower) fragpower->ok = true;
  }

  void MakeScene(int width, int height) {
    testsupport::CaptureStreams quiet;
    if (!drawer.scene_fb)
      drawer.scene_fb = StrongPtr<TextureFramebuffer>(
          new TextureFramebuffer(width, height, true, GL_RGB16F_ARB, GL_RGB, GL_HALF_FLOAT_ARB));
    drawer.scene_fb->Resize(width, height);
  }

  std::vector<Size> Levels() const {
    std::vector<Size> sizes;
    for (const auto& level : drawer.glow_levels) sizes.push_back({level->width, level->height});
    return sizes;
  }

  // Red of a level, bottom row first.
  static std::vector<float> Red(const TextureFramebuffer& fb) {
    std::vector<float> rgb(static_cast<size_t>(fb.width * fb.height * 3));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fb.fbo);
    glReadPixels(0, 0, fb.width, fb.height, GL_RGB, GL_FLOAT, rgb.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    std::vector<float> red;
    for (size_t i = 0; i < rgb.size(); i += 3) red.push_back(rgb[i]);
    return red;
  }

  // Red of level 0 as the composite sees it: with the glow's tail added, its level sampled bilinearly at
  // the texture coordinates of level 0's texel centres times the tail's scale.
  std::vector<float> SceneRed() const {
    const TextureFramebuffer& top = *drawer.scene_fb;
    std::vector<float> red = Red(top);
    const GlowTail& tail = drawer.glow_tail;
    if (!tail.level) return red;
    const TextureFramebuffer& below = *tail.level;
    const std::vector<float> glow = Red(below);
    auto texel = [&](int x, int y) {
      x = std::min(std::max(x, 0), below.width - 1);
      y = std::min(std::max(y, 0), below.height - 1);
      return glow[static_cast<size_t>(y * below.width + x)];
    };
    for (int y = 0; y < top.height; ++y) {
      for (int x = 0; x < top.width; ++x) {
        const float u = (x + 0.5f) / top.width * tail.scale.x * below.width - 0.5f;
        const float v = (y + 0.5f) / top.height * tail.scale.y * below.height - 0.5f;
        const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
        const float fx = u - x0, fy = v - y0;
        const float g = (texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx) * (1 - fy) +
                        (texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx) * fy;
        red[static_cast<size_t>(y * top.width + x)] += tail.weight.r * g;
      }
    }
    return red;
  }

  Drawer3D drawer;
  ProgramObject* fragpower = nullptr;
};

TEST_F(Drawer3dGlowTest, LevelsHalveUntilTheyAreAtMostThreeWideOrUnderFourTall) {
  struct Case {
    Size view;
    std::vector<Size> levels;
  };
  const Case cases[] = {
      {{1000, 600},
       {{1000, 600}, {500, 300}, {250, 150}, {125, 75}, {62, 37}, {31, 18}, {15, 9}, {7, 4}, {3, 2}}},
      {{37, 23}, {{37, 23}, {18, 11}, {9, 5}, {4, 2}}},
      {{2048, 1536},
       {{2048, 1536},
        {1024, 768},
        {512, 384},
        {256, 192},
        {128, 96},
        {64, 48},
        {32, 24},
        {16, 12},
        {8, 6},
        {4, 3}}},
      {{4, 4}, {{4, 4}, {2, 2}}},
      {{5, 1000}, {{5, 1000}, {2, 500}}},
      {{3, 600}, {{3, 600}}},
      {{600, 3}, {{600, 3}}},
      // Shrinking releases the levels no longer needed.
      {{64, 64}, {{64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}}},
  };
  for (const Case& c : cases) {
    MakeScene(c.view.first, c.view.second);
    drawer.BuildGlowPyramid();
    EXPECT_EQ(Levels(), c.levels) << c.view.first << "x" << c.view.second;
    EXPECT_EQ(drawer.glow_levels[0].get(), drawer.scene_fb.get());
    for (size_t i = 1; i < drawer.glow_levels.size(); ++i) {
      EXPECT_EQ(drawer.glow_levels[i]->depthbuffer, 0u);
      EXPECT_EQ(drawer.glow_levels[i]->internal_format, GL_RGB16F_ARB);
    }
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The next frame of the same size makes no framebuffer.
  const TextureFramebuffer* level1 = drawer.glow_levels[1].get();
  testsupport::CaptureStreams cap;
  drawer.BuildGlowPyramid();
  EXPECT_EQ(drawer.glow_levels[1].get(), level1);
  EXPECT_EQ(cap.Out(), "");
  // Texturing is left off and unbound, so a later flat draw samples nothing.
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

  // A scene framebuffer made anew becomes level 0.
  drawer.scene_fb = StrongPtr<TextureFramebuffer>(
      new TextureFramebuffer(64, 64, true, GL_RGB16F_ARB, GL_RGB, GL_HALF_FLOAT_ARB));
  drawer.BuildGlowPyramid();
  EXPECT_EQ(drawer.glow_levels[0].get(), drawer.scene_fb.get());
}

TEST_F(Drawer3dGlowTest, OneBrightTexelSpreadsIntoItsNeighboursWithEveryBlur) {
  struct Case {
    int blur, radeon;
    bool composite_program;  // whether the composite's program built
  };
  fragpower = GetFragpowerShader();
  ASSERT_TRUE(fragpower->IsOk());
  // The light the glow adds with the default blur, with the hardware's upscale and with the workaround's.
  float added_plain = 0, added_workaround = 0;
  for (const Case& c : {Case{0, 0, true}, Case{1, 0, true}, Case{2, 0, true}, Case{2, 1, true},
                        Case{0, 1, true}, Case{2, 0, false}}) {
    blur_method.Set(c.blur);
    visual_force_radeon_1950_workaround.Set(c.radeon);
    fragpower->ok = c.composite_program;
    MakeScene(64, 64);
    drawer.scene_fb->BindFB();
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClampColor(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FALSE);
    glClampColor(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
    glColor3f(100, 100, 100);
    glBegin(GL_POINTS);
    glVertex2f(20.5f, 30.5f);
    glEnd();
    drawer.BuildGlowPyramid();
    drawer.ApplyGlow({1, 1, 1}, {1, 1, 1});
    const std::vector<float> red = SceneRed();
    auto at = [&](int x, int y) { return red[static_cast<size_t>(y * 64 + x)]; };
    const std::string what = "blur " + std::to_string(c.blur) + " radeon " + std::to_string(c.radeon) +
                             " program " + std::to_string(c.composite_program);
    EXPECT_GE(at(20, 30), 100) << what << ": the point keeps its own light";
    float sum = 0;
    for (float v : red) sum += v;
    EXPECT_GT(sum, 110) << what << ": the glow adds light";
    if (c.blur == 2 && c.composite_program) (c.radeon ? added_workaround : added_plain) = sum - at(20, 30);
    // Light falls off with the distance from the point.
    EXPECT_GT(at(21, 30), 0.5f) << what;
    EXPECT_GT(at(20, 29), 0.5f) << what;
    EXPECT_GT(at(22, 31), at(28, 36)) << what;
    EXPECT_GT(at(24, 30), at(60, 2)) << what;
    // The last step is the composite's, but a pass of its own with the workaround's blurred upscale or
    // when the composite draws without its program.
    EXPECT_EQ(drawer.glow_tail.level != nullptr, c.radeon == 0 && c.composite_program) << what;
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(framebuffer, 0) << what << ": the glow ends on the screen";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
  }
  // The workaround changes how the levels are sampled, not how much light they give back.
  EXPECT_NEAR(added_workaround, added_plain, 0.1f * added_plain);
}

}  // namespace

// Drawing boxes: the colour of each look, nine-piece image frames, blend modes and the screen framebuffer.
#include <string>
#include <vector>

#include "glhelper/gl/glstate.h"
#include "glhelper/gl/texturemanager.h"
#include "glhelper/gu/gu_box.h"
#include "tests/glhelper/gu/gu_draw_fixture.h"
#include "tests/support/display_harness.h"  // named: GL tests run without leak checks

namespace {

using testsupport::CaptureStreams;

class GuBoxDraw : public testsupport::DrawFixture {
 protected:
  void TearDown() override {
    box = nullptr;
    DrawFixture::TearDown();
  }
  gu::BoxNode* Make(const std::string& style) {
    box = nullptr;
    NewManager(style);
    return Build();
  }
  // A box on the current manager.
  gu::BoxNode* Build() {
    CaptureStreams cap;
    box = StrongPtr<gu::BoxNode>(new gu::BoxNode(*mgr));
    return box.get();
  }

  StrongPtr<gu::BoxNode> box;
};

TEST_F(GuBoxDraw, FillsItsSizeWithTheColourOfItsLookAndPublishesTheLook) {
  struct Case {
    const char* name;
    int hover, state;
    Rgb color;
    int look;
  };
  const std::vector<Case> cases = {
      {"idle", 0, 0, {0, 0, 255}, 0},
      {"hovered", 1, 0, {0, 128, 255}, 1},
      {"pressed", 0, 1, {255, 0, 0}, 2},
      {"pressed_and_hovered", 1, 1, {255, 0, 0}, 2},
      // Other code may write any hover value; below 0 it counts as not hovered.
      {"negative_hover", -3, 0, {0, 0, 255}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box = nullptr;
    NewManager();
    auto hover = Shared<int>(c.hover, "_box/hover_state");
    auto state = Shared<int>(c.state, "_box/state");
    auto look = Shared<int>(-1, "_box/button_state");
    Build();
    Clear(0, 0, 0);
    EXPECT_EQ(DrawAt(*box, {20, 10}), V(20, 10));
    EXPECT_EQ(look->value, c.look);
    EXPECT_EQ(Pixel(0, 0), c.color);
    EXPECT_EQ(Pixel(19, 9), c.color);
    EXPECT_EQ(Pixel(20, 5), (Rgb{0, 0, 0}));
    EXPECT_EQ(Pixel(10, 10), (Rgb{0, 0, 0}));
  }
}

TEST_F(GuBoxDraw, MeasuringAndHiddenBoxesDrawNothing) {
  Make("_box{draw=0;}");
  EXPECT_EQ(DrawAt(*box, {20, 10}), V(20, 10));
  EXPECT_EQ(Pixel(5, 5), (Rgb{0, 0, 0}));
  Make("");
  EXPECT_EQ(Measure(*box, {30, 12}), V(30, 12));
  EXPECT_EQ(box->drawn_size, V(30, 12));
  EXPECT_EQ(Pixel(5, 5), (Rgb{0, 0, 0}));
}

// A 16 x 16 image: texels 0 to 6 of a row or column are its border, 7 and 8 its middle, 9 to 15 its other
// border. Border-border texels are red, border-middle green, middle-middle blue, so the frame shows red
// corners, green edges and a blue centre, whichever middle texel the stretched pieces sample.
TEST_F(GuBoxDraw, ImagesDrawAsFramesWhoseCornersKeepTheImageSize) {
  const std::string name = Image(16, 16, {255, 255, 255});
  Make("_box{texture0=" + name + "; color0=1 1 1;}");
  EXPECT_EQ(box->texture_size, V(16, 16));
  EXPECT_EQ(box->min_size, V(16, 16));
  EXPECT_EQ(Measure(*box, {10, 30}), V(16, 30));
  std::vector<uint8_t> texels;
  for (int t = 0; t < 16; ++t) {
    for (int s = 0; s < 16; ++s) {
      const int middles = (s == 7 || s == 8) + (t == 7 || t == 8);
      const std::vector<uint8_t> c = middles == 0   ? std::vector<uint8_t>{255, 0, 0}
                                     : middles == 1 ? std::vector<uint8_t>{0, 255, 0}
                                                    : std::vector<uint8_t>{0, 0, 255};
      texels.insert(texels.end(), c.begin(), c.end());
      texels.push_back(255);
    }
  }
  SetTexels(box->textures[0], 16, 16, texels);
  EXPECT_EQ(DrawAt(*box, {48, 40}), V(48, 40));
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, none{0, 0, 0};
  struct Probe {
    int x, y;
    Rgb color;
  };
  const std::vector<Probe> probes = {
      // Corners: 8 x 8 pixels, texels 0 to 7 of the image's quarter, the last of them a middle texel.
      {0, 0, red},
      {6, 6, red},
      {7, 3, green},
      {47, 0, red},
      {41, 6, red},
      {40, 3, green},
      {0, 39, red},
      {47, 39, red},
      {6, 33, red},
      {3, 32, green},
      // Edges stretch a middle column or row between the corners; the centre is the middle texel.
      {8, 3, green},
      {39, 3, green},
      {24, 3, green},
      {3, 20, green},
      {44, 20, green},
      {24, 36, green},
      {24, 20, blue},
      {8, 8, blue},
      {39, 31, blue},
      {48, 20, none},
      {24, 40, none},
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.color) << p.x << "," << p.y;
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(GuBoxDraw, EachLookDrawsItsImageAndAMissingOneRepeatsTheLookBefore) {
  const std::string red = Image(4, 4, {255, 0, 0});
  const std::string blue = Image(8, 2, {0, 0, 255});
  Make("_box{texture0=" + red + "; texture2=" + blue + "; color0=1 1 1; color1=1 1 1; color2=1 1 1;}");
  GLMTextureManager* textures = GetGLMTextureManager();
  EXPECT_EQ(box->textures[0], textures->GetTextureId(red));
  EXPECT_EQ(box->textures[1], box->textures[0]);
  EXPECT_EQ(box->textures[2], textures->GetTextureId(blue));
  EXPECT_EQ(box->texture_size, V(8, 4));
  struct Case {
    int hover, state;
    Rgb color;
  };
  for (const Case& c : std::vector<Case>{{0, 0, {255, 0, 0}}, {1, 0, {255, 0, 0}}, {0, 1, {0, 0, 255}}}) {
    box->hover_state.Set(c.hover);
    box->state.Set(c.state);
    DrawAt(*box, {16, 16});
    EXPECT_EQ(Pixel(8, 8), c.color) << c.hover << " " << c.state;
  }
}

TEST_F(GuBoxDraw, AnImageThatFailsToLoadAddsNothingToTheSize) {
  testsupport::TempDir dir;
  CaptureStreams cap;
  Make("_box{texture1=" + dir.File("missing.png") + ";}");
  EXPECT_EQ(box->texture_size, V(0, 0));
  EXPECT_EQ(box->textures[0], 0u);
  EXPECT_NE(box->textures[1], 0u);
  EXPECT_EQ(box->textures[2], box->textures[1]);
  // Without a size the box draws flat.
  DrawAt(*box, {10, 10});
  EXPECT_EQ(Pixel(5, 5), (Rgb{0, 0, 255}));
}

// A half-transparent red image over a dark green background.
TEST_F(GuBoxDraw, BlendModesChooseTheBlendFunction) {
  struct Case {
    int mode;
    int alpha;
    Rgb color;
  };
  const std::vector<Case> cases = {
      {0, 128, {128, 64, 0}},
      {1, 128, {255, 64, 0}},
      {2, 128, {128, 128, 0}},
      {3, 128, {255, 128, 0}},
      // Any other mode keeps the blend function that was set, here one that keeps the background.
      {7, 128, {0, 128, 0}},
      // Nearly clear texels are dropped by the alpha test.
      {3, 4, {0, 128, 0}},
  };
  const std::string name = Image(2, 2, {255, 255, 255});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SCOPED_TRACE(c.alpha);
    Make("_box{texture0=" + name + "; color0=1 1 1; blend_mode=" + std::to_string(c.mode) + ";}");
    std::vector<uint8_t> texels;
    for (int i = 0; i < 4; ++i) texels.insert(texels.end(), {255, 0, 0, static_cast<uint8_t>(c.alpha)});
    SetTexels(box->textures[0], 2, 2, texels);
    Clear(0, 128 / 255.f, 0);
    glBlendFunc(GL_ZERO, GL_ONE);
    DrawAt(*box, {10, 10});
    const Rgb got = Pixel(5, 5);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.color[k], 1) << k;
  }
}

// While an off-screen framebuffer is bound, a box marked for the screen draws into the framebuffer that
// stands for the screen and binds the other one again.
TEST_F(GuBoxDraw, DrawsIntoTheScreenFramebufferWhenAskedTo) {
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffersEXT(1, &fbo);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, tex, 0);
  ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
            static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
  SetCurrentFramebuffer(0);
  for (int to_screen : {0, 1}) {
    SCOPED_TRACE(to_screen);
    Make("_box{draw_to_screen_fb=" + std::to_string(to_screen) + ";}");
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    Clear(0, 0, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    Clear(0, 0, 0);
    DrawAt(*box, {10, 10});
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), fbo);
    std::vector<uint8_t> px(4);
    glReadPixels(5, kHeight - 6, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(px[2], to_screen ? 0 : 255);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    EXPECT_EQ(Pixel(5, 5), (Rgb{0, 0, to_screen ? 255 : 0}));
  }
  glDeleteFramebuffersEXT(1, &fbo);
  glDeleteTextures(1, &tex);
}

}  // namespace

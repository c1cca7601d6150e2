// The post-processing programs compute what their files say: a known texture drawn through each gives
// the documented colours at sample pixels, so a wrong power, brightness, weight or tone-map branch
// shows. Programs are built here, not through the cache, so each belongs to this suite's context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/shaders.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

using Rgb = std::array<float, 3>;

constexpr float kTolerance = 2.5f / 255;

class PostProcessShaders : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  void TearDown() override {
    glUseProgram(0);
    glDeleteTextures(1, &texture_);
  }

  ProgramObject* Build(const std::string& name) {
    testsupport::CaptureStreams cap;
    program_ =
        std::make_unique<ProgramObject>("$$data/" + name + "_v.glsl", "$$data/" + name + "_f.glsl", "");
    EXPECT_TRUE(program_->IsOk()) << cap.Out();
    glUseProgram(program_->id);
    return program_.get();
  }

  // A float texture (values beyond 1 kept) of w x h texels, rows from t = 0, nearest filtering.
  void Texture(int w, int h, const std::vector<Rgb>& texels) {
    std::vector<float> data;
    for (const Rgb& t : texels) data.insert(data.end(), t.begin(), t.end());
    glDeleteTextures(1, &texture_);
    glGenTextures(1, &texture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F_ARB, w, h, 0, GL_RGB, GL_FLOAT, data.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  void Uniform(const char* name, float v) { glUniform1f(Location(name), v); }
  void Uniform(const char* name, int v) { glUniform1i(Location(name), v); }
  void Uniform(const char* name, float x, float y) { glUniform2f(Location(name), x, y); }

  // The whole viewport, texture coordinates 0..1 unless one coordinate is given for every corner.
  static void Quad(const float* st = nullptr) {
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    glBegin(GL_QUADS);
    for (const auto& c : corners) {
      glTexCoord2f(st ? st[0] : (c[0] + 1) / 2, st ? st[1] : (c[1] + 1) / 2);
      glVertex3f(c[0], c[1], 0);
    }
    glEnd();
  }

  static Rgb Pixel(int x, int y) {
    const std::vector<uint8_t> px = ReadPixels(x, y, 1, 1);
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
  }

  static void ExpectNear(const Rgb& got, const Rgb& want, const std::string& what) {
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(got[i], std::min(want[i], 1.0f), kTolerance) << what << " channel " << i;
  }

 private:
  GLint Location(const char* name) {
    const GLint at = glGetUniformLocation(program_->id, name);
    EXPECT_NE(at, -1) << name;
    return at;
  }

  std::unique_ptr<ProgramObject> program_;
  GLuint texture_ = 0;
};

// The tone mapping of fragpower_f and fragpower2_f, written out.
Rgb ToneMap(Rgb c, const Rgb& colour, float power, float desaturate, int method) {
  for (int i = 0; i < 3; ++i) c[i] = std::max(c[i] * colour[i], 0.0f);
  const float luma = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
  for (float& v : c) {
    v += (luma - v) * desaturate;
    v = method == 0 ? (v < 0.6f ? v : 1 - 0.4f * std::exp(1.5f - 2.5f * v)) : 1 - std::exp(-v);
    v = power > 0 ? std::pow(v, 1 / power) : 0;
  }
  return c;
}

struct ToneCase {
  const char* what;
  Rgb texel;
  Rgb colour;
  float power;
  float desaturate;
  int method;
};

const ToneCase kToneCases[] = {
    {"gamma 2 darkens the mid-tones", {0.25f, 0.5f, 1}, {1, 1, 1}, 0.5f, 0, 0},
    {"gamma 1.5", {0.25f, 0.5f, 0.8f}, {1, 1, 1}, 1 / 1.5f, 0, 0},
    {"the colour scales before the shoulder", {2, 0.5f, 0}, {0.5f, 1, 1}, 1, 0, 0},
    {"a brightness above 1 is not clamped on the way", {0.25f, 0.1f, 0.4f}, {2, 2, 2}, 1, 0, 0},
    {"the default method keeps up to 0.6 and rolls off above", {0.55f, 0.9f, 1.5f}, {1, 1, 1}, 1, 0, 0},
    {"light far above 1 nears white", {3, 6, 20}, {1, 1, 1}, 1, 0, 0},
    {"the softer method rolls off", {1, 0.5f, 3}, {1, 1, 1}, 1, 0, 1},
    {"full desaturation", {1, 0, 0}, {1, 1, 1}, 1, 1, 0},
    {"half desaturation", {0.2f, 0.8f, 0.4f}, {1, 1, 1}, 1, 0.5f, 0},
    {"power 0 fades to black", {0.6f, 1, 3}, {1, 1, 1}, 0, 0, 0},
};

TEST_F(PostProcessShaders, FragpowerToneMapsByPowerDesaturationAndMethod) {
  Build("fragpower");
  for (const ToneCase& c : kToneCases) {
    Texture(1, 1, {c.texel});
    Uniform("power", c.power);
    Uniform("desaturate", c.desaturate);
    Uniform("tonemap_method", c.method);
    glColor4f(c.colour[0], c.colour[1], c.colour[2], 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Quad();
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), ToneMap(c.texel, c.colour, c.power, c.desaturate, c.method),
               c.what);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The striped composite of two eye passes: each keeps half the pixels in the pattern of its stereo
// type, the two halves are complementary, and what is kept is tone-mapped as by fragpower.
TEST_F(PostProcessShaders, Fragpower2KeepsComplementaryLinesColumnsOrCells) {
  Build("fragpower2");
  const Rgb texel = {0.5f, 0.25f, 1};
  Texture(1, 1, {texel});
  Uniform("power", 0.5f);
  Uniform("desaturate", 0.0f);
  Uniform("tonemap_method", 0);
  glColor4f(1, 1, 1, 1);
  const float w = kWidth, h = kHeight;
  struct Layout {
    const char* what;
    float scale[2], offset[2], first, second;
    bool (*same)(int x, int y, int x2, int y2);  // kept or dropped together, else one of the two
  };
  const Layout layouts[] = {
      {"horizontal stripes",
       {0, h / 2},
       {0, 0.5f / h},
       0.25f,
       0.75f,
       [](int, int y, int, int y2) { return (y - y2) % 2 == 0; }},
      {"vertical stripes",
       {w / 2, 0},
       {0.5f / w, 0},
       0.25f,
       0.75f,
       [](int x, int, int x2, int) { return (x - x2) % 2 == 0; }},
      {"checkerboard",
       {w / 2, h / 2},
       {0.5f / w, 0},
       0.5f,
       1.0f,
       [](int x, int y, int x2, int y2) { return (x + y) % 2 == (x2 + y2) % 2; }},
  };
  const Rgb lit = ToneMap(texel, {1, 1, 1}, 0.5f, 0, 0);
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    std::vector<uint8_t> kept[2];
    int e = 0;
    for (float stripe_offset : {l.first, l.second}) {
      Uniform("stripe_scale", l.scale[0], l.scale[1]);
      Uniform("texture_offset", l.offset[0], l.offset[1]);
      Uniform("stripe_offset", stripe_offset);
      glClear(GL_COLOR_BUFFER_BIT);
      Quad();
      kept[e++] = ReadPixels(0, 0, kWidth, kHeight);
    }
    int count[2] = {0, 0};
    const bool corner = kept[0][2] != 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const size_t i = 4 * static_cast<size_t>(y * kWidth + x);
        const bool a = kept[0][i + 2] != 0, b = kept[1][i + 2] != 0;
        ASSERT_NE(a, b) << "pixel " << x << "," << y << " must be kept by exactly one eye";
        count[0] += a;
        count[1] += b;
        ASSERT_EQ(a, l.same(x, y, 0, 0) ? corner : !corner) << "pixel " << x << "," << y;
        const std::vector<uint8_t>& shown = a ? kept[0] : kept[1];
        for (int c = 0; c < 3; ++c) ASSERT_NEAR(shown[i + c] / 255.0f, lit[c], kTolerance);
      }
    }
    EXPECT_EQ(count[0], kWidth * kHeight / 2);
  }
}

// The menu composite blends with (one, one minus source alpha): black leaves the picture behind it,
// a dim grey lets part of it through, a full colour covers it.
TEST_F(PostProcessShaders, GuiDrawCoversByItsOwnBrightness) {
  Build("guidraw");
  Uniform("power", 0.5f);
  Uniform("tonemap_method", 0);
  Uniform("desaturate", 0.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 1);
  struct {
    const char* what;
    Rgb texel, want;
  } cases[] = {
      {"black shows the game view", {0, 0, 0}, {0, 0, 1}},
      {"grey 0.5 shows as 0.25 over three quarters of it", {0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 1}},
      {"full red covers it", {1, 0, 0}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    Texture(1, 1, {c.texel});
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    Quad();
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), c.want, c.what);
  }
  glClearColor(0, 0, 0, 0);
}

// Four equal taps at the offsets, times the colour (the glow weights of the upscaling) and times the
// share kept: three quarters for each halving of the glow pyramid, all of it for a doubling.
TEST_F(PostProcessShaders, Blur1AveragesItsFourTapsTimesTheColourAndTheLevelsShare) {
  Build("blur1");
  Texture(2, 2, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0.6f, 0.6f}});
  Uniform("my_color_texture", 0);
  const float origin[2] = {0, 0};
  struct {
    const char* what;
    float d[4][2];
    Rgb colour;
    float keep;
    Rgb want;
  } cases[] = {
      {"one tap from each texel",
       {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}},
       {1, 0.5f, 0.25f},
       0.75f,
       {0.3f, 0.15f, 0.075f}},
      {"four taps on one texel",
       {{0.75f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.75f}},
       {1, 1, 1},
       0.75f,
       {0.45f, 0.45f, 0.45f}},
      {"two and two",
       {{0.25f, 0.25f}, {0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.25f}},
       {0.5f, 1, 1},
       0.75f,
       {0.1875f, 0.375f, 0}},
      {"a doubling keeps all",
       {{0.75f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.75f}},
       {1, 1, 1},
       1,
       {0.6f, 0.6f, 0.6f}},
  };
  for (const auto& c : cases) {
    Uniform("keep", c.keep);
    const char* names[4] = {"d0", "d1", "d2", "d3"};
    for (int k = 0; k < 4; ++k) Uniform(names[k], c.d[k][0], c.d[k][1]);
    glColor4f(c.colour[0], c.colour[1], c.colour[2], 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Quad(origin);
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), c.want, c.what);
  }
}

// rgb = texel^power * brightness, sampled by view direction: up reads the texture's upper half.
TEST_F(PostProcessShaders, BackgroundAppliesPowerAndBrightnessByDirection) {
  Build("background");
  Uniform("texture", 0);
  glColor4f(1, 1, 1, 1);
  const Rgb below = {0.5f, 0.25f, 1}, above = {0.2f, 0.9f, 0.4f};
  Texture(2, 2, {below, below, above, above});
  for (float power : {1.5f, 0.0f}) {
    const float brightness = 0.8f;
    Uniform("power", power);
    Uniform("brightness", brightness);
    glClear(GL_COLOR_BUFFER_BIT);
    // The cube face in front of the eye, straight through to the screen: the vertex is the direction.
    glBegin(GL_QUADS);
    for (const auto& c : {std::array<float, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
      glVertex3f(c[0], c[1], 0.5f);
    glEnd();
    for (const auto& [y, texel] : {std::pair<int, Rgb>{kHeight - 4, above}, {3, below}}) {
      Rgb want;
      for (int i = 0; i < 3; ++i) want[i] = std::pow(texel[i], power) * brightness;
      ExpectNear(Pixel(kWidth / 2, y), want, "power " + std::to_string(power) + " row " + std::to_string(y));
    }
  }
}

}  // namespace

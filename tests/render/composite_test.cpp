// The composite: its choice of program, colour and stripes per stereo type, the power of gamma and fade,
// the death picture's rows and break-up, and under the display harness the read-back colours of the
// tone mapping settings and the stereo passes.
#include "render/composite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

using math3::Color;

TEST(CompositeSetupTest, EachStereoTypeChoosesItsProgramColourStripesAndFilter) {
  const Color<float> left{1, 0, 0}, right{0, 1, 1};
  struct Case {
    int type, pattern;
    bool striped;
    Color<float> color;
    math3::Vec2<float> scale, offset;
    float stripe_offset;
    GLint filter;
  };
  // A gain other than 1 shows up in every expected colour: the left eye's {1, 0, 0} becomes {2, 0,
  // 0}, and white becomes {2, 2, 2}. With 1 a forgotten factor would go unnoticed.
  const float g = 2;
  const Case cases[] = {
      {1, -1, false, {2, 0, 0}, {0, 0}, {0, 0}, 0, GL_NEAREST},
      {1, 1, false, {0, 2, 2}, {0, 0}, {0, 0}, 0, GL_NEAREST},
      {1, 0, false, {2, 2, 2}, {0, 0}, {0, 0}, 0, GL_NEAREST},
      {2, 1, true, {2, 2, 2}, {0, 50}, {0, 0.005f}, 0.25f, GL_LINEAR},
      {2, -1, true, {2, 2, 2}, {0, 50}, {0, 0.005f}, 0.75f, GL_LINEAR},
      {3, 1, true, {2, 2, 2}, {100, 0}, {0.0025f, 0}, 0.25f, GL_LINEAR},
      {3, -1, true, {2, 2, 2}, {100, 0}, {0.0025f, 0}, 0.75f, GL_LINEAR},
      // The checkerboard's offset is horizontal only, unlike its scale.
      {4, 1, true, {2, 2, 2}, {100, 50}, {0.0025f, 0}, 0.5f, GL_LINEAR},
      {4, -1, true, {2, 2, 2}, {100, 50}, {0.0025f, 0}, 1.0f, GL_LINEAR},
  };
  for (const Case& c : cases) {
    const CompositeSetup s = ChooseComposite(c.type, c.pattern, 200, 100, g, left, right);
    const std::string what = std::to_string(c.type) + " " + std::to_string(c.pattern);
    EXPECT_EQ(s.striped, c.striped) << what;
    EXPECT_EQ(s.color, c.color) << what;
    EXPECT_FLOAT_EQ(s.stripe_scale.x, c.scale.x) << what;
    EXPECT_FLOAT_EQ(s.stripe_scale.y, c.scale.y) << what;
    EXPECT_FLOAT_EQ(s.texture_offset.x, c.offset.x) << what;
    EXPECT_FLOAT_EQ(s.texture_offset.y, c.offset.y) << what;
    EXPECT_FLOAT_EQ(s.stripe_offset, c.stripe_offset) << what;
    EXPECT_EQ(s.filter, c.filter) << what;
  }
  // Types outside 1 to 4, negative and large ones included, fall back to the plain picture. The
  // pattern passed is 1, yet the colour stays white times the gain, so an eye's colour belongs to
  // type 1 alone.
  for (int type : {0, 5, 6, 7, 128, -3, 9}) {
    const CompositeSetup s = ChooseComposite(type, 1, 200, 100, g, left, right);
    EXPECT_FALSE(s.striped) << type;
    EXPECT_EQ(s.color, Color<float>(2, 2, 2)) << type;
    EXPECT_EQ(s.filter, GL_NEAREST) << type;
  }
}

// The power is 1 / gamma, and with the fade on it is also multiplied by the death timer held to
// the range 0 to 1. Gamma 2 at timer 0.5 gives 0.5 * 0.5 = 0.25, an infinite timer leaves 0.5, and
// -0.2 counts as 0. With the fade off the timer has no effect.
TEST(CompositeSetupTest, PowerIsTheInverseGammaAndFallsWithTheFade) {
  struct Case {
    bool fade;
    float death_timer, gamma, power;
  };
  for (const Case& c :
       {Case{false, INFINITY, 2, 0.5f}, Case{false, 0.5f, 1.5f, 1 / 1.5f}, Case{true, INFINITY, 2, 0.5f},
        Case{true, 1, 2, 0.5f}, Case{true, 0.5f, 2, 0.25f}, Case{true, 0, 2, 0}, Case{true, -0.2f, 2, 0}}) {
    EXPECT_FLOAT_EQ(CompositePower(c.fade, c.death_timer, c.gamma), c.power)
        << c.fade << " " << c.death_timer << " " << c.gamma;
  }
}

// The band starts at h / 2 * (1 - timer): 300 * 0.5 = 150 for height 600 at timer 0.5, 0 at timer
// 1 and the middle row, 300, at timer 0. The rows are then y held between b and h - b, so b must
// not exceed h / 2.
TEST(DeathPictureTest, CollapsedRowsRepeatTheRowsAtTheBandsEdges) {
  EXPECT_EQ(CollapseBandStart(600, true, 0.5f), 150);
  EXPECT_EQ(CollapseBandStart(600, false, 0.5f), 0);
  EXPECT_EQ(CollapseBandStart(600, true, 1), 0);
  EXPECT_EQ(CollapseBandStart(600, true, 0), 300);

  const std::vector<int> rows = DeathPictureRows(600, 150);
  ASSERT_EQ(rows.size(), 601u) << "the rows 0 to h inclusive";
  for (int y = 0; y <= 150; ++y) EXPECT_EQ(rows[static_cast<size_t>(y)], 150) << y;
  for (int y = 150; y < 450; ++y) EXPECT_EQ(rows[static_cast<size_t>(y)], y) << y;
  // The row after the band's last: the rows advance through y = h - b - 1.
  for (int y = 450; y <= 600; ++y) EXPECT_EQ(rows[static_cast<size_t>(y)], 450) << y;

  const std::vector<int> whole = DeathPictureRows(5, 0);
  EXPECT_EQ(whole, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // With b at half the height both limits are 2, so all five entries name the same row.
  EXPECT_EQ(DeathPictureRows(4, 2), (std::vector<int>{2, 2, 2, 2, 2})) << "a collapsed picture is one row";
}

// Draws in a fixed sequence, counting them.
struct Draws {
  // Must not be empty, because the index is taken modulo its size. One value is enough to answer
  // any number of draws.
  std::vector<double> values;
  // Counts all draws and does not wrap with the values. The tests pass the object through
  // std::ref, since a copy would keep its own count and leave this one at 0.
  size_t next = 0;
  double operator()() {
    const double v = values[next % values.size()];
    ++next;
    return v;
  }
};

// The second argument is the health: 0.5 is alive and -1 is dead. The effects object carries the
// levels and running flags from one call to the next, so each part below sets up the state it
// depends on.
TEST(DeathPictureTest, BreakUpStartsOnlyWithoutHealthAndShiftsTheLines) {
  // Alive: the start probabilities are 0, so nothing starts whatever is drawn.
  ScreenEffects e;
  e.effect_a = true;
  Draws zero{{0.0}};
  // At time 1 the roll step is not 0.
  std::vector<DeathLine> lines = DeathPictureLines(e, 0.5f, 1, 10, 1, std::ref(zero));
  EXPECT_EQ(e.level_1, 0);
  EXPECT_EQ(e.level_2, 0);
  EXPECT_FLOAT_EQ(e.rate_1, 0.9f);
  EXPECT_FLOAT_EQ(e.rate_2, 0.2f);
  EXPECT_FALSE(e.running_1);
  EXPECT_FALSE(e.running_2);
  ASSERT_EQ(lines.size(), 11u);
  for (size_t y = 0; y < lines.size(); ++y) {
    EXPECT_EQ(lines[y].s, 0) << y;
    EXPECT_FLOAT_EQ(lines[y].t, 1 - static_cast<float>(y) / 10) << y << ": the roll stays off";
  }
  EXPECT_EQ(zero.next, 12u) << "one roll draw and one jitter draw per line";

  // Dead: draws of 0 start the roll and the jitter.
  e = ScreenEffects();
  // The fresh object has lost this flag along with the rest of its state, so it is set again.
  e.effect_a = true;
  zero.next = 0;
  DeathPictureLines(e, -1, 0.5f, 10, 1, std::ref(zero));
  EXPECT_FLOAT_EQ(e.level_1, static_cast<float>(0.02 * std::exp(1.0)));
  EXPECT_FLOAT_EQ(e.level_2, static_cast<float>(0.0001 * std::exp(1.0)));
  EXPECT_TRUE(e.running_1);
  EXPECT_TRUE(e.running_2);

  // A running jitter that draws above its stop probability moves each line by the jitter step
  // (0.01 at time 0).
  e.running_1 = false;
  e.phase_2 = 0;
  Draws high{{0.99}};
  lines = DeathPictureLines(e, -1, 1, 10, 0, std::ref(high));
  for (size_t y = 0; y < lines.size(); ++y) EXPECT_NEAR(lines[y].s, 0.01 * (y + 1), 1e-5) << y;
  EXPECT_TRUE(e.running_2);
}

// The composite of a 64 x 64 level filled with one colour onto the harness window, in screen
// coordinates with the origin at the top left.
class CompositeDrawTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
    testsupport::CaptureStreams quiet;
    // A half float format keeps values above 1, which the tone map and the stereo test's light of
    // 4 need; an 8-bit level would cut them off at 1.
    level = StrongPtr<TextureFramebuffer>(
        new TextureFramebuffer(kWidth, kHeight, false, GL_RGB16F_ARB, GL_RGB, GL_HALF_FLOAT_ARB));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is kHeight and top is 0, so y grows downwards when drawing, while Pixel below counts
    // rows from the bottom.
    glOrtho(0, kWidth, kHeight, 0, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // The settings are globals that outlive the fixture, so a value left here would change the
  // colours in later tests. A test that sets another one has to reset it itself.
  void TearDown() override {
    visual_gamma_correction.ResetToDefault();
    visual_global_brightness.ResetToDefault();
    visual_desaturate.ResetToDefault();
    visual_tonemap_method.ResetToDefault();
  }

  // The level's bottom half in one colour, its top half in another (bottom row first, as GL counts).
  void Fill(const Color<float>& bottom, const Color<float>& top) {
    level->BindFB();
    // glClear ignores the geometry and the viewport but obeys the scissor box, so two clears are
    // enough to paint the halves.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWidth, kHeight / 2);
    glClearColor(bottom.r, bottom.g, bottom.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, kHeight / 2, kWidth, kHeight / 2);
    glClearColor(top.r, top.g, top.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor has to go before the window is cleared, or only its top half would turn black.
    glDisable(GL_SCISSOR_TEST);
    // Leaves the window bound as the target of the composite and black, so that what the passes
    // add starts from nothing.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  static Color<float> Pixel(int x, int y) {
    const std::vector<uint8_t> p = ReadPixels(x, y, 1, 1);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }

  StrongPtr<TextureFramebuffer> level;
};

// The default tone map above 0.6: a shoulder that meets x there and nears 1.
float Shoulder(float x) {
  // Both branches give 0.6 at x = 0.6, where the exponent is 0, and both have slope 1 there, since
  // 0.4 * 2.5 = 1. Examples are 0.8 to about 0.757, 1 to about 0.853 and 1.6 to about 0.967.
  return x < 0.6f ? x : 1 - 0.4f * std::exp(1.5f - 2.5f * x);
}

// Allows two and a half steps of an 8-bit channel for rounding in the level, the program and the
// window.
void ExpectColor(const Color<float>& got, const Color<float>& want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 2.5 / 255) << what;
  EXPECT_NEAR(got.g, want.g, 2.5 / 255) << what;
  EXPECT_NEAR(got.b, want.b, 2.5 / 255) << what;
}

TEST_F(CompositeDrawTest, ToneMappingSettingsChangeTheColoursAsTheirFormulasSay) {
  const Color<float> c{0.8f, 0.4f, 0.2f};
  // About 0.497, below 0.6, so the fully desaturated grey passes the tone map unchanged and is
  // expected as it is.
  const float luma = 0.299f * 0.8f + 0.587f * 0.4f + 0.114f * 0.2f;
  // The program: x := texel * brightness; mixed towards luma by desaturate; x up to 0.6 and a shoulder
  // above it, or 1 - e^-x; raised to 1 / power, that is to the gamma.
  auto soft = [](float x) { return 1 - std::exp(-x); };
  // Only red lies above 0.6 and is bent by the shoulder, to about 0.757.
  const Color<float> shown{Shoulder(0.8f), 0.4f, 0.2f};
  struct Case {
    float gamma, brightness, desaturate;
    int tonemap;
    Color<float> want;
    const char* what;
  };
  const Case cases[] = {
      {1, 1, 0, 0, shown, "neutral"},
      {2, 1, 0, 0, {shown.r * shown.r, 0.16f, 0.04f}, "gamma 2"},
      {1, 2, 0, 0, {Shoulder(1.6f), Shoulder(0.8f), 0.4f}, "brightness 2 rolls red off"},
      {1, 1, 1, 0, {luma, luma, luma}, "desaturated"},
      {1,
       1,
       0.5f,
       0,
       {Shoulder((0.8f + luma) / 2), (0.4f + luma) / 2, (0.2f + luma) / 2},
       "half desaturated"},
      {1, 2, 0, 1, {soft(1.6f), soft(0.8f), soft(0.4f)}, "soft tone mapping"},
  };
  // Every case sets all four settings, so nothing carries over from the case before.
  for (const Case& k : cases) {
    visual_gamma_correction.Set(k.gamma);
    visual_global_brightness.Set(k.brightness);
    visual_desaturate.Set(k.desaturate);
    visual_tonemap_method.Set(k.tonemap);
    Fill(c, c);
    CompositeScene(*level, GlowTail(), kWidth, kHeight, 0, 0, false, nullptr);
    ExpectColor(Pixel(10, 10), k.want, k.what);
    ExpectColor(Pixel(60, 60), k.want, k.what);
  }
  // GL keeps an error until it is read, so one check at the end covers all the cases.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CompositeDrawTest, ThePictureKeepsItsOrientationAndTheFadeDarkensIt) {
  visual_gamma_correction.Set(1);
  Fill({1, 0, 0}, {0, 0, 1});
  CompositeScene(*level, GlowTail(), kWidth, kHeight, 0, 0, false, nullptr);
  ExpectColor(Pixel(5, 5), {Shoulder(1), 0, 0}, "bottom");
  ExpectColor(Pixel(5, 58), {0, 0, Shoulder(1)}, "top");

  StrongPtr<Player> player(new Player());
  player->screen_effects.effect_b = true;
  // TearDown does not restore this setting, so the test resets it at its end.
  visual_fancy_death_effects.Set(0);
  for (float timer : {0.25f, 0.0f}) {
    player->death_timer = timer;
    Fill({1, 1, 1}, {0.5f, 0.5f, 0.5f});
    CompositeScene(*level, GlowTail(), kWidth, kHeight, 0, 0, false, player.get());
    // power = D / gamma, so the picture is raised to 1 / D: grey darkens, D 0 is black.
    const float grey = timer > 0 ? std::pow(0.5f, 1 / timer) : 0;
    ExpectColor(Pixel(5, 58), {grey, grey, grey}, "faded grey " + std::to_string(timer));
    if (timer == 0) ExpectColor(Pixel(5, 5), {0, 0, 0}, "black");
  }
  visual_fancy_death_effects.ResetToDefault();
}

// The expected colour is the scene plus 0.3 times the weight: red 0.2 + 0.3 * 1 = 0.5 and green
// 0.1 + 0.3 * 0.5 = 0.25. The sums stay below 0.6, where the tone map changes nothing.
TEST_F(CompositeDrawTest, TheGlowTailAddsItsLevelWeightedBeforeTheToneMap) {
  visual_gamma_correction.Set(1);
  testsupport::CaptureStreams quiet;
  TextureFramebuffer glow(kWidth / 2, kHeight / 2, false, GL_RGB16F_ARB, GL_RGB, GL_HALF_FLOAT_ARB);
  glow.BindFB();
  glClearColor(0.3f, 0.3f, 0.3f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  StrongPtr<Player> dying(new Player());
  dying->screen_effects.effect_b = true;
  // A timer above 1 does not darken the picture, so the death picture must show the same colours
  // as the plain one.
  dying->death_timer = 2;
  struct Case {
    const char* what;
    bool tail;
    Color<float> weight;
    Player* player;
    Color<float> want;
  };
  const Case cases[] = {
      {"no tail", false, {1, 1, 1}, nullptr, {0.2f, 0.1f, 0}},
      {"weighted tail", true, {1, 0.5f, 0}, nullptr, {0.5f, 0.25f, 0}},
      {"faint tail", true, {0.01f, 0.01f, 0.01f}, nullptr, {0.203f, 0.103f, 0.003f}},
      {"tail of the death picture", true, {1, 0.5f, 0}, dying.get(), {0.5f, 0.25f, 0}},
  };
  for (const Case& c : cases) {
    Fill({0.2f, 0.1f, 0}, {0.2f, 0.1f, 0});
    GlowTail tail;
    if (c.tail) tail = {&glow, {1, 1}, c.weight};
    CompositeScene(*level, tail, kWidth, kHeight, 0, 0, c.player != nullptr, c.player);
    ExpectColor(Pixel(10, 10), c.want, c.what);
    ExpectColor(Pixel(50, 40), c.want, c.what);
    GLint unit = 0, bound = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    // The binding is queried for the active unit, so unit 1 is selected for the query and unit 0
    // restored, or later binds would land on unit 1.
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(unit, GL_TEXTURE0) << c.what;
    EXPECT_EQ(bound, 0) << c.what << ": the tail's level is unbound again";
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The window is cleared once per type, by Fill, and both passes draw onto it. The first shows one
// eye's share, and after the second every pixel must be white.
TEST_F(CompositeDrawTest, TwoStereoPassesAddUpOnTheScreenWithTheirOwnColours) {
  visual_gamma_correction.Set(1);
  struct Case {
    int type;
    Color<float> first_pass;
  };
  for (const Case& c : {Case{1, {1, 0, 0}}, Case{2, {1, 1, 1}}, Case{3, {1, 1, 1}}, Case{4, {1, 1, 1}}}) {
    // Light far above 1: full colour after the tone map.
    Fill({4, 4, 4}, {4, 4, 4});
    // A colour left behind by earlier drawing must not tint the picture.
    glColor4f(0.1f, 0.1f, 0.1f, 1);
    CompositeScene(*level, GlowTail(), kWidth, kHeight, -1, c.type, false, nullptr);
    const std::vector<uint8_t> one = ReadPixels(0, 0, kWidth, kHeight);
    glColor4f(0.1f, 0.1f, 0.1f, 1);
    CompositeScene(*level, GlowTail(), kWidth, kHeight, 1, c.type, false, nullptr);
    const std::vector<uint8_t> both = ReadPixels(0, 0, kWidth, kHeight);
    int first_lit = 0;
    // Pixels are four bytes apart. Testing red or green counts a pixel lit by either eye's colour.
    for (size_t i = 0; i < one.size(); i += 4) first_lit += one[i] > 128 || one[i + 1] > 128 ? 1 : 0;
    for (size_t i = 0; i < both.size(); i += 4)
      ASSERT_TRUE(both[i] > 250 && both[i + 1] > 250 && both[i + 2] > 250) << c.type << " pixel " << i / 4;
    if (c.type == 1) {
      ExpectColor({one[0] / 255.0f, one[1] / 255.0f, one[2] / 255.0f}, c.first_pass, "left eye");
      EXPECT_EQ(first_lit, kWidth * kHeight);
    } else {
      EXPECT_EQ(first_lit, kWidth * kHeight / 2) << c.type << ": one eye keeps half the cells";
      // A lit pixel must be fully lit, so no cell border is left half blended.
      for (size_t i = 0; i < one.size(); i += 4) {
        if (one[i] > 0) {
          ASSERT_GT(one[i], 250) << c.type << " pixel " << i / 4 << " in full colour";
        }
      }
    }
  }
}

}  // namespace

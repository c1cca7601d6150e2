// The music-driven feedback background: its step schedule and point projection, the textures read
// back after the music hook, the built-in bars, the feedback step and the queued points, the script's
// offsets and phase, the drawn cube, the fixed step's guard and music played on the null device.
#include "render/acideffect.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glstate.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#include "tests/world/draw_fixture.h"
#include "utils/mt19937.h"

namespace acideffect_test {

// Side of both feedback textures in texels. The positions sampled below and the hook's expected
// "64x64" are written for this value.
constexpr int kSize = 64;
constexpr double kStep = 0.014285;

// One digit of after_warm_up stands for one update, 0 for no step and 1 for one step, so its
// length also sets how many updates run after the first 60.
struct ScheduleCase {
  const char* name;
  int frameskip;
  // Steps of the updates after the 60 of the warm-up.
  std::string after_warm_up;
};

class FeedbackSchedule : public ::testing::TestWithParam<ScheduleCase> {};

// Joins the step counts of successive updates into one string, so a step that comes early, late or
// twice shows up as a shifted or different digit. The phase starts at 0 and the warm-up leaves it
// at 1, which is where the frame skip's own count begins.
TEST_P(FeedbackSchedule, WarmUpRunsOneStepPerUpdateThenTheFrameSkipRules) {
  const ScheduleCase& c = GetParam();
  float phase = 0;
  int32_t warm_up = 60;
  std::string steps;
  for (size_t i = 0; i < 60 + c.after_warm_up.size(); ++i) {
    steps += std::to_string(FeedbackSteps(phase, warm_up, c.frameskip));
    // A phase that falls to 0 or below triggers a step, which lifts it again, so after each call
    // it lies above 0 and at most at 1.
    EXPECT_GT(phase, 0) << i;
    EXPECT_LE(phase, 1) << i;
  }
  EXPECT_EQ(steps, std::string(60, '1') + c.after_warm_up);
  EXPECT_EQ(warm_up, 0);
}

const std::string kEvery18 = std::string(17, '0') + "1";

// With a frame skip of 3 the steps come on updates 4, 7 and 10. Three subtractions from 1 leave a
// tiny remainder, so only the fourth passes zero. The step then adds 1 to what is left, giving
// about 2/3, and the next gaps are three updates long; setting the phase to 1 would make them
// four.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackSchedule,
    ::testing::Values(ScheduleCase{"Default", 18, kEvery18 + kEvery18 + kEvery18},
                      ScheduleCase{"EveryUpdate", 1, "1111"}, ScheduleCase{"EveryOther", 2, "010101"},
                      // The phase is kept as a float: 1 - 1/3 - 1/3 - 1/3 stays just above 0.
                      ScheduleCase{"FloatPhase", 3, "0001001001"}, ScheduleCase{"ZeroCountsAsOne", 0, "1111"},
                      ScheduleCase{"NegativeCountsAsOne", -4, "111"}),
    luatest::CaseName());

TEST(FeedbackSchedule, PhaseFallsByTheFrameSkipsFractionAndIsTopFilledByAStep) {
  float phase = 0.5f;
  int32_t warm_up = 0;
  // A frame skip of 4 takes off a quarter: 0.5 falls to 0.25 without a step, then to 0, which
  // steps and brings the phase to 1.
  EXPECT_EQ(FeedbackSteps(phase, warm_up, 4), 0);
  EXPECT_FLOAT_EQ(phase, 0.25f);
  EXPECT_EQ(FeedbackSteps(phase, warm_up, 4), 1);
  EXPECT_FLOAT_EQ(phase, 1.0f);
  warm_up = 2;
  phase = 0.75f;
  EXPECT_EQ(FeedbackSteps(phase, warm_up, 4), 1) << "the warm-up steps whatever the phase";
  EXPECT_EQ(warm_up, 1);
  EXPECT_FLOAT_EQ(phase, 1.0f);
}

// Expected positions are in the texture's -1 to 1 coordinates; a value below -1 lies outside the
// texture.
struct ProjectionCase {
  const char* name;
  math3::Vec3<float> point;
  math3::Vec2<double> north, south;
};

class ProjectPointTest : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(ProjectPointTest, OnlyTheDirectionCounts) {
  const ProjectionCase& c = GetParam();
  // The second factor lengthens the vector without turning it, so the results must match those of
  // the first; a projection that skipped normalising would fail here.
  for (float scale : {1.0f, 7.5f}) {
    const PointProjections at = ProjectPoint(c.point * scale);
    EXPECT_NEAR(at.from_north.x, c.north.x, 1e-6) << scale;
    EXPECT_NEAR(at.from_north.y, c.north.y, 1e-6) << scale;
    EXPECT_NEAR(at.from_south.x, c.south.x, 1e-6) << scale;
    EXPECT_NEAR(at.from_south.y, c.south.y, 1e-6) << scale;
  }
}

// The expected values follow direction.xy * 0.25 / (z - 1.0001) for north and / (z + 1.0001) for
// south, then times 2 minus 1. For Sideways, (3, 4, 0) becomes (0.6, 0.8, 0), so south x is 2 *
// 0.15 - 1, about -0.7, and north x is about -1.3, off the texture. The 1.0001 keeps the divisor
// from reaching zero when the direction points straight up or down.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectPointTest,
    ::testing::Values(
        ProjectionCase{"Up", {0, 0, 2}, {-1, -1}, {-1, -1}},
        ProjectionCase{"Sideways",
                       {3, 4, 0},
                       {2 * (0.6 * 0.25 / -1.0001) - 1, 2 * (0.8 * 0.25 / -1.0001) - 1},
                       {2 * (0.6 * 0.25 / 1.0001) - 1, 2 * (0.8 * 0.25 / 1.0001) - 1}},
        ProjectionCase{"Down",
                       {-1, -2, -2},
                       {2 * (-0.25 / 3 / (-2.0 / 3 - 1.0001)) - 1, 2 * (-0.5 / 3 / (-2.0 / 3 - 1.0001)) - 1},
                       {2 * (-0.25 / 3 / (-2.0 / 3 + 1.0001)) - 1, 2 * (-0.5 / 3 / (-2.0 / 3 + 1.0001)) - 1}},
        // A bullet expiring at the player's own position: the zero direction lands on the corner.
        ProjectionCase{"Origin", {0, 0, 0}, {-1, -1}, {-1, -1}}),
    luatest::CaseName());

using Texel = std::array<int, 3>;

// A small effect with the data folder's programs, the program's Lua state and the audio manager on
// the null device; music "plays" while the current stream has channels.
class AcidEffectTest : public worldtest::SceneDrawTest {
 protected:
  // Shaders, audio manager and effect are fetched while output is captured, so whatever they print
  // stays out of the strings that Update() returns and the tests compare with "".
  void SetUp() override {
    SceneDrawTest::SetUp();
    testsupport::CaptureStreams quiet;
    GetZibShader();
    GetBackgroundZibShader();
    audio = GetAudioManager();
    ASSERT_NE(audio->GetCurrentStream(), nullptr) << "no OpenAL device: run with ALSOFT_DRIVERS=null";
    // The tests overwrite the stream's channel count and the analyser's energy directly, so both
    // are kept here for TearDown to put back.
    channels = audio->GetCurrentStream()->channel_count;
    energy = audio->analyzer.energy;
    // The Lua state outlives a single test. Clearing these globals keeps one test's hook or output
    // table from acting in the next, and hook_calls must be a number before a hook can add to it.
    ASSERT_TRUE(GetCoreLua()->DoString(
        "hook_calls = 0 draw_audio_onto_background = nil audio_visualizer_out = nil", "reset"));
    effect = std::make_unique<AcidEffect>(kSize, kSize);
  }
  void TearDown() override {
    effect.reset();
    audio->GetCurrentStream()->channel_count = channels;
    audio->analyzer.energy = energy;
    visual_cyc_chem_frameskip.ResetToDefault();
    BindCurrentFramebuffer();
  }

  // Sets the two values the effect reads instead of playing anything: two channels count as music,
  // none as silence, and level becomes the energy. They hold until the audio manager's own update
  // runs.
  void Music(bool on, float level = 1) {
    audio->GetCurrentStream()->channel_count = on ? 2 : 0;
    audio->analyzer.energy = level;
  }
  // An update as the game's fixed step runs it; returns the error stream.
  std::string Update() {
    // Both output streams are collected, so an empty result means that neither a Lua error nor any
    // other message was printed during the update.
    testsupport::CaptureStreams cap;
    RunFeedbackUpdate([this] { effect->Update(kStep); });
    return cap.Out() + cap.Err();
  }
  // No feedback step in the next update.
  void HoldSteps() {
    // Ending the warm-up stops the forced steps, and a full phase needs more than one update to
    // run down, provided the frame skip is above 1. With the default of 18 one update leaves
    // 17/18. The textures then show only what the music part painted.
    effect->warm_up = 0;
    effect->phase = 1;
  }

  // Fills a texture by clearing its framebuffer. The clear colour goes back to opaque black
  // because later glClear calls, such as the one in DrawFrame(), use whatever colour is current.
  void Fill(int index, float r, float g, float b) {
    effect->textures[index]->BindFB();
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    BindCurrentFramebuffer();
  }
  std::vector<uint8_t> Texels(int index) {
    std::vector<uint8_t> px(kSize * kSize * 3);
    effect->textures[index]->BindFB();
    // Rows are packed without padding, which the index arithmetic in At() relies on. Row 0 is the
    // bottom row, as OpenGL returns it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    BindCurrentFramebuffer();
    return px;
  }
  static Texel At(const std::vector<uint8_t>& px, int x, int y) {
    // Three bytes per texel, row by row: texel (10, 10) starts at byte (10 * 64 + 10) * 3 = 1950.
    const size_t i = static_cast<size_t>(y * kSize + x) * 3;
    return {px[i], px[i + 1], px[i + 2]};
  }
  // Evaluates a Lua expression and parses its text. std::stod throws when the text is no number,
  // so a global that is still nil ends the test instead of reading as 0.
  double Number(const std::string& expression) {
    return std::stod(luatest::Eval(GetCoreLua()->State(), expression));
  }

  AudioManager* audio = nullptr;
  int channels = 0;
  float energy = 0;
  std::unique_ptr<AcidEffect> effect;
};

TEST_F(AcidEffectTest, ConstructionLogsAndFillsBothTexturesWithDifferentTriangles) {
  {
    testsupport::CaptureStreams cap;
    effect = std::make_unique<AcidEffect>(kSize, kSize);
    EXPECT_NE(cap.Out().find(":AcidEffect) AcidEffect::AcidEffect\n"), std::string::npos) << cap.Out();
  }
  for (int i = 0; i < 2; ++i) {
    const TextureFramebuffer& t = *effect->textures[i];
    EXPECT_TRUE(t.good);
    EXPECT_EQ(t.width, kSize);
    EXPECT_EQ(t.internal_format, GL_RGB8);
  }
  const std::vector<uint8_t> a = Texels(0), b = Texels(1);
  int lit = 0;
  // A texel counts as lit when any of its three channels is non-zero. More than 1024 of the 4096
  // must be, so a cleared or barely painted texture fails.
  for (size_t i = 0; i < a.size(); i += 3) lit += (a[i] | a[i + 1] | a[i + 2]) != 0;
  EXPECT_GT(lit, kSize * kSize / 4);
  EXPECT_NE(a, b);
  EXPECT_EQ(effect->current, 0);
  EXPECT_EQ(effect->warm_up, 60);
  EXPECT_EQ(effect->phase, 0);
}

TEST_F(AcidEffectTest, ConstructionKeepsTheBoundFramebuffer) {
  StrongPtr<TextureFramebuffer> scene =
      new TextureFramebuffer(8, 8, false, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
  // The constructor draws into its own textures, so it has to put back whichever framebuffer was
  // bound before. Trying the window's 0 and a separate one catches a constructor that just binds a
  // fixed framebuffer at the end.
  for (GLuint bound : {0u, scene->fbo}) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, bound);
    {
      testsupport::CaptureStreams quiet;
      AcidEffect fresh(kSize, kSize);
    }
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(static_cast<GLuint>(framebuffer), bound);
  }
  BindCurrentFramebuffer();
}

TEST_F(AcidEffectTest, TheHookPaintsIntoBothTexturesAndATrueResultSkipsTheBars) {
  ASSERT_TRUE(
      GetCoreLua()->DoString("function draw_audio_onto_background(w, h)\n"
                             "  hook_calls = hook_calls + 1 hook_size = w .. 'x' .. h\n"
                             "  gl.ClearColor(hook_calls / 4, 0, 1, 1) gl.Clear('COLOR_BUFFER_BIT')\n"
                             "  return 0\n"
                             "end",
                             "hook"));
  Music(true);
  // Without this a feedback step would paint over one texture and the hook's colours could not be
  // read back. The hook writes its call number into red: call 1 gives 1/4, read as 64, and call 2
  // gives 1/2, read as 128, which reveals the order of the textures. Its result 0 counts as true
  // in Lua, where only nil and false are false.
  HoldSteps();
  // Starts from a value other than 0, so that finding 5 again shows that no bar was drawn and the
  // column was not reset either.
  effect->bar_column = 5;
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(Number("hook_calls"), 2);
  EXPECT_EQ(luatest::Eval(GetCoreLua()->State(), "hook_size"), "64x64");
  // The current texture first, then the other.
  const Texel current = At(Texels(0), 10, 10), other = At(Texels(1), 40, 50);
  EXPECT_NEAR(current[0], 64, 1);
  EXPECT_NEAR(other[0], 128, 1);
  EXPECT_EQ(current[2], 255);
  EXPECT_EQ(other[2], 255);
  EXPECT_EQ(effect->bar_column, 5);
  EXPECT_EQ(effect->current, 0);
}

// hook is the Lua code that defines or removes the drawing function; logged says whether the
// update must report a failed call. The bars are expected in each case.
struct BarsCase {
  const char* name;
  const char* hook;
  bool logged;
};

class AcidBarsTest : public AcidEffectTest, public ::testing::WithParamInterface<BarsCase> {};

TEST_P(AcidBarsTest, WithoutADrawingHookTheLevelBarsAdvanceOnceForEachTexture) {
  const BarsCase& c = GetParam();
  ASSERT_TRUE(GetCoreLua()->DoString(c.hook, "hook"));
  Music(true, 0.8f);
  HoldSteps();
  // Both textures start black, so any colour found afterwards comes from the bars.
  Fill(0, 0, 0, 0);
  Fill(1, 0, 0, 0);
  const std::string log = Update();
  EXPECT_EQ(log.find("running lua function 'draw_audio_onto_background'") != std::string::npos, c.logged)
      << log;
  // One update draws one bar into each texture and moves on a column each time, from 0 to 2.
  EXPECT_EQ(effect->bar_column, 2);
  // Turned a quarter: the bar of column k covers rows k to k + 4, from 0.4 to 0.8 and from -0.8
  // to -0.4 across the texture, green on the column's side and red four texels on.
  for (int index : {0, 1}) {
    const std::vector<uint8_t> px = Texels(index);
    const int row = index + 1;
    // Column 8 has its centre at 8.5 / 64 * 2 - 1 = -0.73 and column 54 at 0.70, one inside each
    // bar. The row sampled and the one two further both lie within the bar's depth in either
    // texture.
    for (int x : {8, 54}) {
      const Texel t = At(px, x, row);
      EXPECT_GT(t[0], 0) << index << " " << x;
      EXPECT_GT(t[1], 0) << index << " " << x;
      EXPECT_EQ(t[2], 0);
      EXPECT_GT(At(px, x, row + 2)[0], t[0]) << "redder towards the far edge";
    }
    // These columns lie at about -0.92, 0.02 and 0.92: beyond the outer ends of the bars and in
    // the gap between them.
    for (int x : {2, 32, 61}) EXPECT_EQ(At(px, x, row), (Texel{0, 0, 0})) << index << " " << x;
    EXPECT_EQ(At(px, 20, 20), (Texel{0, 0, 0}));
  }
}

// The Nil case returns true followed by nil and still gets its bars, so it is the last result that
// decides, not the first. Only a hook that is missing or raises an error is logged; returning
// nothing is a normal way to ask for the bars.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcidBarsTest,
    ::testing::Values(BarsCase{"Nothing", "function draw_audio_onto_background() end", false},
                      BarsCase{"Nil", "function draw_audio_onto_background() return true, nil end", false},
                      BarsCase{"False", "function draw_audio_onto_background() return false end", false},
                      BarsCase{"Missing", "draw_audio_onto_background = nil", true},
                      BarsCase{"Failing", "function draw_audio_onto_background() error('no') end", true}),
    luatest::CaseName());

TEST_F(AcidEffectTest, WithoutMusicNoHookNoBarsButOffsetsAndStepsGoOn) {
  ASSERT_TRUE(
      GetCoreLua()->DoString("function draw_audio_onto_background() hook_calls = hook_calls + 1 end\n"
                             "audio_visualizer_out = {background_offset_x = 2.5}",
                             "hook"));
  Music(false);
  Fill(0, 0, 0, 0);
  Fill(1, 0, 0, 0);
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(Number("hook_calls"), 0);
  EXPECT_EQ(effect->bar_column, 0);
  EXPECT_EQ(effect->offset_x, 2.5f);
  // The warm-up forces one step here. It reads texture 0, writes texture 1 and makes that the
  // current one, which is why texture 1 is examined below.
  EXPECT_EQ(effect->warm_up, 59);
  EXPECT_EQ(effect->current, 1);
  const std::vector<uint8_t> px = Texels(1);
  EXPECT_EQ(px, std::vector<uint8_t>(px.size(), 0)) << "black smears into black";
}

TEST_F(AcidEffectTest, QueuedPointsLandWhereTheyProjectAndTheQueueEmpties) {
  Music(false);
  // The points take the colour of the source's corner texel: white here.
  Fill(0, 1, 1, 1);
  const std::vector<math3::Vec3<float>> points = {{3, 4, 0}, {1, 1, 1}, {-1, -2, -2}};
  for (const auto& p : points) effect->AddPoint(p);
  // A warm-up of 1 guarantees exactly one feedback step in this update, whatever the phase, and
  // the queued points are drawn in that step.
  effect->warm_up = 1;
  // Seeding here and again after the update lets the test draw the same random numbers as the
  // effect did. Any further use of this generator within the step would shift the sequence and
  // break the colour checks.
  SecondRandomGenerator().seed(7);
  EXPECT_EQ(Update(), "");
  EXPECT_TRUE(effect->points.empty());
  ASSERT_EQ(effect->current, 1);
  const std::vector<uint8_t> px = Texels(1);
  SecondRandomGenerator().seed(7);
  std::vector<std::pair<int, int>> spots;
  for (const auto& p : points) {
    // Three numbers are drawn per point, before its projections, so both projections share one
    // colour. The order is blue, green, red. Dividing by the generator's largest value, 2^32 - 1,
    // maps them to 0 to 1.
    const double r1 = SecondRandomGenerator()() / 4294967295.0;
    const double r2 = SecondRandomGenerator()() / 4294967295.0;
    const double r3 = SecondRandomGenerator()() / 4294967295.0;
    const PointProjections at = ProjectPoint(p);
    for (const math3::Vec2<double>& v : {at.from_north, at.from_south}) {
      if (v.x < -1 || v.y < -1) continue;  // outside the texture
      // Maps -1..1 to a texel index. For (3, 4, 0) the south position is about (-0.70, -0.60),
      // which gives texel (9, 12).
      const int x = static_cast<int>((v.x + 1) / 2 * kSize), y = static_cast<int>((v.y + 1) / 2 * kSize);
      spots.push_back({x, y});
      const Texel t = At(px, x, y);
      EXPECT_NEAR(t[0], r3 * 255, 1.5) << x << "," << y;
      EXPECT_NEAR(t[1], r2 * 255, 1.5) << x << "," << y;
      EXPECT_NEAR(t[2], r1 * 255, 1.5) << x << "," << y;
    }
  }
  // Each point lands inside the texture through just one of its two projections: the first two
  // from the south, and the last, which points downwards, from the north.
  EXPECT_EQ(spots.size(), 3u);
  // Everywhere else the white source, a little faded.
  int plain = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) plain += At(px, x, y)[0] >= 252 && At(px, x, y)[1] >= 252;
  // At most the three texels hit by points may differ from the faded white, so a point drawn
  // larger than one texel would fail.
  EXPECT_GE(plain, kSize * kSize - 3);
}

TEST_F(AcidEffectTest, TheScriptsOffsetMovesTheImageAndAMissingTableIsCreated) {
  Music(false);
  // SetUp left audio_visualizer_out nil, so this update has to create the table and read both
  // offsets as 0.
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(luatest::Eval(GetCoreLua()->State(), "type(audio_visualizer_out)"), "table");
  EXPECT_EQ(effect->offset_x, 0);
  EXPECT_EQ(effect->offset_y, 0);

  // One lit texel, drifted by (4, -2) texels in one step.
  Fill(effect->current, 0, 0, 0);
  effect->textures[effect->current]->BindFB();
  glViewport(0, 0, kSize, kSize);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBegin(GL_POINTS);
  glColor3f(1, 1, 1);
  // Aims at the centre of texel (20, 30). A coordinate on a texel's edge could be rasterised into
  // a neighbour.
  glVertex2d(2.0 * 20.5 / kSize - 1, 2.0 * 30.5 / kSize - 1);
  glEnd();
  BindCurrentFramebuffer();
  ASSERT_TRUE(GetCoreLua()->DoString(
      "audio_visualizer_out.background_offset_x = 4 audio_visualizer_out.background_offset_y = 'x'", "out"));
  // Worked out before the update because the step writes into the other texture and then swaps the
  // two.
  const int target = effect->current ^ 1;
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(effect->offset_x, 4);
  EXPECT_EQ(effect->offset_y, 0) << "a field that is no number reads as 0";
  const std::vector<uint8_t> px = Texels(target);
  int best = 0, bx = -1, by = -1;
  // Looks for the brightest texel rather than an exact colour, since the step may spread and fade
  // the single lit one.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (At(px, x, y)[0] > best) best = At(px, x, y)[0], bx = x, by = y;
  EXPECT_GT(best, 0);
  // The lit texel starts at column 20, and an offset of 4 takes it to 16. Its row stays at 30
  // because offset y was read as 0.
  EXPECT_NEAR(bx, 16, 1) << "a positive offset x moves the image left";
  EXPECT_NEAR(by, 30, 1);
}

// The effect drawn into the window, looking down -z with a 90-degree view from well off the origin.
class AcidDrawTest : public AcidEffectTest {
 protected:
  std::vector<uint8_t> DrawFrame() {
    glViewport(0, 0, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Moves the eye well away from the origin: a cube left at the world's origin would no longer
    // surround it.
    glTranslated(-300, 40, 7);
    glEnable(GL_BLEND);
    // Adds the cube's colour, scaled by its alpha, to the cleared black window, so the pixels read
    // back show the effect's contribution alone.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    effect->Draw();
    glDisable(GL_BLEND);
    return ReadPixels(0, 0, kWidth, kHeight);
  }
};

TEST_F(AcidDrawTest, DrawsTheCubeAroundTheEyeAndLeavesTheStateClean) {
  Fill(0, 1, 1, 1);
  Fill(1, 1, 1, 1);
  visual_background_brightness.Set(1);
  const std::vector<uint8_t> px = DrawFrame();
  visual_background_brightness.ResetToDefault();
  // White through power 16 and brightness 0.05, turned by the phase (0, 0, 0): 0.8 everywhere.
  EXPECT_EQ(LitPixels(), kWidth * kHeight);
  // 0.8 of full scale is 0.8 * 255 = 204.
  EXPECT_NEAR(px[0], 204, 2);
  // Only Draw() has run since SetUp cleared the output table, so the phase table must have been
  // created by the drawing itself.
  EXPECT_EQ(luatest::Eval(GetCoreLua()->State(), "type(audio_visualizer_out.background_phase)"), "table");
  GLint program = -1, unit = -1, bound = -1, depth = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(unit, GL_TEXTURE0);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(depth, 1);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(CheckGLError("draw", false), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AcidDrawTest, ThePhaseTableAndTheTimeBetweenStepsChangeThePicture) {
  Music(false);
  EXPECT_EQ(Update(), "");
  const std::vector<uint8_t> first = DrawFrame();
  ASSERT_TRUE(GetCoreLua()->DoString("audio_visualizer_out.background_phase = {1.5, 3, 0.5}", "phase"));
  const std::vector<uint8_t> turned = DrawFrame();
  EXPECT_NE(turned, first);
  // An empty table reads as zero for each component, so the picture returns to the first one. This
  // also shows that drawing alone changes nothing in the effect; if it did, two equal frames would
  // not be possible here.
  ASSERT_TRUE(GetCoreLua()->DoString("audio_visualizer_out.background_phase = {}", "phase"));
  EXPECT_EQ(DrawFrame(), first);
  // After the update the phase was 1; halfway between two steps the drawn picture is a mixture and
  // so must differ.
  effect->phase = 0.5f;
  EXPECT_NE(DrawFrame(), first) << "interp_t blends towards the newest texture";
}

// Music from a file made by sox, played on the null device: the analyser hears it, the hook runs
// and the background keeps changing; without it the warm-up completes quietly.
TEST_F(AcidDrawTest, MusicOnTheNullDeviceKeepsTheBackgroundMoving) {
  testsupport::TempDir dir;
  const std::string song = dir.File("tone.ogg");
  // Makes a two-second mono tone. The single channel is checked below, and it differs from the two
  // that Music(true) would set.
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 " + song + " synth 2 sine 220 2>/dev/null").c_str()), 0);
  ASSERT_TRUE(GetCoreLua()->DoString("function draw_audio_onto_background() hook_calls = hook_calls + 1 end",
                                     "hook"));
  current_music_file.Set(song);
  std::vector<uint8_t> previous;
  int changed = 0;
  for (int frame = 0; frame < 8; ++frame) {
    {
      testsupport::CaptureStreams quiet;
      audio->Update(kStep);
    }
    EXPECT_EQ(Update(), "");
    const std::vector<uint8_t> px = DrawFrame();
    // previous starts out empty, so the first frame counts as changed too: a total of 8 means that
    // each of the seven later frames differed from the one before it.
    changed += px != previous;
    previous = px;
  }
  EXPECT_EQ(audio->GetCurrentStream()->channel_count, 1);
  EXPECT_GT(Number("hook_calls"), 0);
  EXPECT_EQ(changed, 8);
  current_music_file.Set("");
  {
    testsupport::CaptureStreams quiet;
    audio->Update(kStep);
  }
  Music(false);
  const double calls = Number("hook_calls");
  // 60 updates are enough to finish the warm-up however much of it the frames above used up. The
  // unchanged call count afterwards shows that the hook stayed silent throughout.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(Update(), "") << i;
  EXPECT_EQ(effect->warm_up, 0);
  EXPECT_EQ(Number("hook_calls"), calls);
}

// A feedback framebuffer that cannot be bound in the fixed step.
TEST_F(AcidEffectTest, AGLExceptionInTheFixedStepIsLoggedAndTheSavedStateComesBack) {
  // gl_failed is global, so its value is kept and put back at the end. Clearing it first means
  // that finding it true below can only come from the exception raised here.
  const bool failed_before = gl_failed;
  gl_failed = false;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A recognisable matrix: its y translation of 2 is looked up again at the end.
  glTranslated(1, 2, 3);
  GLint depth_before[3], depth_after[3], viewport[4];
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth_before[0]);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth_before[1]);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before[2]);
  testsupport::CaptureStreams cap;
  RunFeedbackUpdate([this] {
    // Changes the framebuffer, viewport, texture switch, matrix mode and projection before
    // throwing, so that each of them is wrong unless RunFeedbackUpdate also restores state on the
    // exception path.
    effect->textures[0]->BindFB();
    glViewport(0, 0, 3, 3);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    throw GLException();
  });
  EXPECT_NE(cap.Out().find(":RunFeedbackUpdate) AcidEffect::Update caught GLexception\n"), std::string::npos);
  EXPECT_TRUE(gl_failed);
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth_after[0]);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth_after[1]);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after[2]);
  // Equal depths show that whatever was pushed before the throw was popped again; an entry left
  // behind on each failing update would fill the stack in the end.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(depth_after[i], depth_before[i]) << i;
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLint mode = 0, framebuffer = -1;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(framebuffer, 0);
  double m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // OpenGL stores matrices by column, so element 13 is the y translation set above.
  EXPECT_EQ(m[13], 2);
  gl_failed = failed_before;
}

}  // namespace acideffect_test

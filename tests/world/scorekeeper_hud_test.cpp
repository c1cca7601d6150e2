// The score table on the HUD: its texts, where they go and when it is drawn.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/gl/fontmanager.h"
#include "glhelper/gl/textdraw.h"
#include "glhelper/window/baseglutils.h"
#include "settings/settings.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/world/test_view.h"
#include "world/scorekeeper.h"

namespace {

using testsupport::DisplayTest;
using Color = math3::Color<float>;

// Checks the score table twice over: as the list of texts that HUDLayout returns and as the pixels
// that DrawHUD leaves in the frame buffer. SetUp fixes the frame time, the projection and a black
// background, so that texts, positions and colours come out as exact numbers. Layout collects the
// measured widths beside the texts, and the settings a test changes are put back in TearDown
// because they outlive the fixture.
class ScoreKeeperHud : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so without this check
    // the GL calls below would still run.
    if (HasFatalFailure()) return;
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
    // The frame time is where the "FPS: 60" in the expected texts comes from.
    GetContextWrapper()->sec_per_frame = 1.0 / 60;
    ui_pager.Set(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped to put the origin at the top left with y growing downwards, one
    // unit per pixel.
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    ui_pager.Set(1);
    game_mode_button.Set(1);
    scoring_time_interval_id.ResetToDefault();
    scoring_show_on_HUD.ResetToDefault();
  }

  // Lays out the table and measures each text while the same font is still active between
  // BeginText and EndText. Widths are appended, so widths[i] belongs to texts[i] only if the list
  // was empty before; a test that calls this twice clears it in between.
  std::vector<ScoreKeeper::HUDText> Layout(int window, bool flag) {
    testsupport::CaptureStreams cap;
    BeginText("$$data/sans.ftli", 16, 0);
    line_height = GetTextLineHeight();
    std::vector<ScoreKeeper::HUDText> texts = sk.HUDLayout(window, flag);
    for (const auto& t : texts) widths.push_back(static_cast<float>(MeasureText(t.text).x));
    digits_width = static_cast<float>(MeasureText("555555 ").x);
    EndText();
    EXPECT_EQ(cap.Err(), "");
    return texts;
  }

  // Lit pixels of the top band where the first text block starts, as their (red, green, blue).
  std::vector<std::vector<uint8_t>> LitInTopBand() {
    std::vector<std::vector<uint8_t>> lit;
    // Rows are read from the bottom up, so the top 24 rows start at kHeight - 24.
    const std::vector<uint8_t> px = ReadPixels(0, kHeight - 24, kWidth, 24);
    for (size_t i = 0; i < px.size(); i += 4) {
      if (px[i] || px[i + 1] || px[i + 2]) lit.push_back({px[i], px[i + 1], px[i + 2]});
    }
    return lit;
  }

  void Draw(bool flag) {
    testsupport::CaptureStreams cap;
    sk.DrawHUD(&view, flag);
    EXPECT_EQ(cap.Err(), "");
  }

  static void ExpectColor(const Color& got, const Color& want, const std::string& what) {
    EXPECT_FLOAT_EQ(got.r, want.r) << what;
    EXPECT_FLOAT_EQ(got.g, want.g) << what;
    EXPECT_FLOAT_EQ(got.b, want.b) << what;
  }

  ScoreKeeper sk;
  worldtest::TestView view;
  double line_height = 0;
  std::vector<float> widths;
  float digits_width = 0;
};

TEST_F(ScoreKeeperHud, TheTableOfTheChosenWindow) {
  sk.AddEvent(kScoreEnemiesShot, 1);
  sk.AddEvent(kScoreAlliesShot, 1);
  sk.Update(12.5);
  for (bool flag : {false, true}) {
    // Without this the second round would read the widths of the first.
    widths.clear();
    const float g = flag ? 0.f : 1.f;
    const std::vector<ScoreKeeper::HUDText> texts = Layout(1, flag);
    // One text block and two headers, then a label, a current and a best value for each statistic,
    // so row k starts at index 3 + 3k.
    ASSERT_EQ(texts.size(), 3u + 3 * ScoreKeeper::kStatCount);
    const Color text_color(0.25f, 0.25f * g, 0.0025f);
    EXPECT_EQ(texts[0].text, "FPS: 60\nGame Time: 12.50\nScore per past 5 minutes (Blitz):\n");
    EXPECT_EQ(texts[0].x, 0);
    EXPECT_EQ(texts[0].y, 0);
    ExpectColor(texts[0].color, text_color, "block");

    // Headers on the line after the block; the labels end where the values begin.
    const float top = static_cast<float>(3 * line_height);
    const float c = texts[1].x;
    EXPECT_EQ(texts[1].text, "cur");
    EXPECT_EQ(texts[2].text, "max");
    EXPECT_EQ(texts[1].y, top);
    EXPECT_EQ(texts[2].y, top);
    EXPECT_FLOAT_EQ(texts[2].x, c + digits_width);
    float widest = 0;
    for (int k = 0; k < ScoreKeeper::kStatCount; ++k) {
      const auto& label = texts[3 + 3 * k];
      const auto& cur = texts[4 + 3 * k];
      const auto& best = texts[5 + 3 * k];
      const std::string row = "row " + std::to_string(k);
      EXPECT_EQ(label.text, ScoreStatName(k) + ":");
      EXPECT_FLOAT_EQ(label.x + widths[3 + 3 * k], c) << row;
      widest = std::max(widest, widths[3 + 3 * k]);
      for (const auto* t : {&label, &cur, &best}) EXPECT_EQ(t->y, top + 16.f * (k + 1)) << row;
      EXPECT_EQ(cur.x, c);
      EXPECT_EQ(best.x, c + digits_width);
      ExpectColor(label.color, text_color, row);
      // With the flag off both colours are the same (1, 1, 0.01), so only the round with the flag
      // on tells the two groups apart: red from kScoreAlliesShot onwards, green before it.
      const Color value_color = k >= kScoreAlliesShot ? Color(1, g, 0.01f) : Color(g, 1, 0.01f);
      ExpectColor(cur.color, value_color, row);
      ExpectColor(best.color, value_color, row);
    }
    // Labels are right-aligned against the value column, and the widest one starts exactly at x =
    // 0, which makes its width the column's position.
    EXPECT_FLOAT_EQ(widest, c);
    const int total = sk.windows[1].current[kScoreTotal];
    EXPECT_EQ(texts[4].text, std::to_string(total));
    EXPECT_EQ(texts[4 + 3 * kScoreEnemiesShot].text, "1");
    EXPECT_EQ(texts[5 + 3 * kScoreAlliesShot].text, "1");
    EXPECT_EQ(texts[4 + 3 * kScoreDeaths].text, "0");
  }
}

TEST_F(ScoreKeeperHud, EditorModeShowsNoTable) {
  game_mode_button.Set(0);
  const std::vector<ScoreKeeper::HUDText> texts = Layout(0, false);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "FPS: 60\nEditor Mode!");
}

TEST_F(ScoreKeeperHud, DrawsInTheTextColourAndConnectsOnce) {
  Draw(false);
  EXPECT_TRUE(sk.leaderboards_connected);
  std::vector<std::vector<uint8_t>> lit = LitInTopBand();
  ASSERT_FALSE(lit.empty());
  for (const auto& p : lit) {
    // The text's red of 0.25 is 63.75 of 255, so 64 plus one for rounding is the limit. Glyph
    // edges may be fainter. Green equals red with the flag off, and blue, 0.0025 of 255, rounds to
    // at most 1.
    EXPECT_LE(p[0], 64 + 1);
    EXPECT_NEAR(p[1], p[0], 1);
    EXPECT_LE(p[2], 1);
  }
  // Texts add their light to what is there.
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE);

  // Text is added to the picture, so the green of the first drawing would otherwise remain.
  glClear(GL_COLOR_BUFFER_BIT);
  Draw(true);
  lit = LitInTopBand();
  ASSERT_FALSE(lit.empty());
  for (const auto& p : lit) EXPECT_EQ(p[1], 0);
}

// Over a white scene the table sits on a darker patch, and its letters stand out of it.
TEST_F(ScoreKeeperHud, StaysReadableOverAWhiteScene) {
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 0);
  // As the HUD passes leave it.
  glEnable(GL_BLEND);
  Draw(false);
  glDisable(GL_BLEND);
  const std::vector<uint8_t> px = ReadPixels(0, kHeight - 24, kWidth, 24);
  int darkest = 255, brightest = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    darkest = std::min<int>(darkest, px[i]);
    brightest = std::max<int>(brightest, px[i]);
  }
  // Light added to white saturates at 255, so a value below 200 can only come from something that
  // darkened the scene first.
  EXPECT_LT(darkest, 200);
  EXPECT_GE(brightest - darkest, 40);
}

TEST_F(ScoreKeeperHud, DrawnOnlyOverTheGameViewWhenSwitchedOn) {
  struct Case {
    int pager;
    int show;
  } cases[] = {{1, 1}, {2, 1}, {0, 0}};
  for (const Case& c : cases) {
    // A new object for each case starts unconnected, so the check below speaks for this one call.
    ScoreKeeper fresh;
    ui_pager.Set(c.pager);
    scoring_show_on_HUD.Set(c.show);
    // 7 is outside the range of windows, and drawing would write it back as 4. Finding it
    // unchanged shows that DrawHUD returned before it touched the setting.
    scoring_time_interval_id.Set(7);
    glClear(GL_COLOR_BUFFER_BIT);
    fresh.DrawHUD(&view, false);
    EXPECT_TRUE(LitInTopBand().empty()) << c.pager << c.show;
    EXPECT_FALSE(fresh.leaderboards_connected);
    EXPECT_EQ(scoring_time_interval_id.Get(), 7);
  }
}

TEST_F(ScoreKeeperHud, TheChosenWindowIsClampedAndWrittenBack) {
  // Pairs of the value set and the value expected afterwards; the five windows allow 0 to 4.
  const int cases[][2] = {{7, 4}, {-3, 0}, {2, 2}, {4, 4}};
  for (const auto& c : cases) {
    scoring_time_interval_id.Set(c[0]);
    Draw(false);
    EXPECT_EQ(scoring_time_interval_id.Get(), c[1]) << c[0];
  }
}

}  // namespace

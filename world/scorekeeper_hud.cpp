// The score table over the game view.
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

#include "glhelper/config/translation.h"
#include "glhelper/gl/textdraw.h"
#include "glhelper/window/baseglutils.h"
#include "settings/settings.h"
#include "world/gamemode.h"
#include "world/hudbacking.h"
#include "world/leaderboards.h"
#include "world/scorekeeper.h"

namespace {

const float kRowHeight = 16;

std::string HudTr(const std::string& text) {
  return TranslateText(text.c_str());
}

// A missing context counts as an endless frame and gives 0. The 0.0001 keeps a zero frame time
// from dividing by zero and caps the result at 10000; at 1/60 s the quotient is 59.64, rounded to
// 60.
int CurrentFramesPerSecond() {
  const ContextWrapper* context = GetContextWrapper();
  const double spf = context ? context->sec_per_frame : 1e10;
  return static_cast<int>(1 / (0.0001 + spf) + 0.5);
}

}  // namespace

// Outside game mode only the first block is returned and window is not used; in game mode it must
// be 0 to 4, which DrawHUD ensures by clamping. With flag set, plus values are green and minus
// values red; without it both are yellow, so the sign shows only in the flagged pass.
std::vector<ScoreKeeper::HUDText> ScoreKeeper::HUDLayout(int window, bool flag) const {
  const float g = flag ? 0.f : 1.f;
  const math3::Color<float> text_color(0.25f, 0.25f * g, 0.0025f);
  std::string block = HudTr("FPS: ") + std::to_string(CurrentFramesPerSecond());
  const bool game_mode = InGameMode();
  if (game_mode) {
    char time[64];
    std::snprintf(time, sizeof time, "%.2f", game_time);
    block += "\n" + HudTr("Game Time: ") + time + "\n" + HudTr(ScoreWindowCaption(window)) + "\n";
  } else {
    block += "\n" + HudTr("Editor Mode!");
  }
  std::vector<HUDText> texts{{block, 0, 0, text_color}};
  if (!game_mode) return texts;

  // The table starts on the line the block's last line feed opens.
  const float top = static_cast<float>(MeasureText(block).y - GetTextLineHeight());
  std::string labels[kStatCount];
  float label_width = 0;
  for (int k = 0; k < kStatCount; ++k) {
    labels[k] = HudTr(ScoreStatName(k)) + ":";
    label_width = std::max(label_width, static_cast<float>(MeasureText(labels[k]).x));
  }
  const float best_x = label_width + static_cast<float>(MeasureText("555555 ").x);
  texts.push_back({HudTr("cur"), label_width, top, text_color});
  texts.push_back({HudTr("max"), best_x, top, text_color});
  const Window& w = windows[window];
  for (int k = 0; k < kStatCount; ++k) {
    // The cur and max headings take the line at top, so statistic 0 stands 16 below it and
    // statistic 10 stands 176 below.
    const float y = top + kRowHeight * static_cast<float>(k + 1);
    const math3::Color<float> value_color = ScoreStatSignedName(k)[0] == '-'
                                                ? math3::Color<float>(1, g, 0.01f)
                                                : math3::Color<float>(g, 1, 0.01f);
    // Right-aligned: the widest label starts at 0 and the others end with it at label_width, where
    // the current value begins.
    texts.push_back({labels[k], label_width - static_cast<float>(MeasureText(labels[k]).x), y, text_color});
    texts.push_back({std::to_string(w.current[k]), label_width, y, value_color});
    texts.push_back({std::to_string(w.best[k]), best_x, y, value_color});
  }
  return texts;
}

void ScoreKeeper::DrawHUD(ObjectView*, bool flag) {
  if (ui_pager.Get() != 0 || scoring_show_on_HUD.Get() == 0) return;
  if (!leaderboards_connected) {
    // Set before the call, so Connect is called once, at the first table drawn.
    leaderboards_connected = true;
    Leaderboards::Connect();
  }
  const int chosen = scoring_time_interval_id.Get();
  const int window = std::clamp(chosen, 0, kWindowCount - 1);
  // A stored 7 shows window 4 and is written back as 4, so the setting agrees with the table.
  if (window != chosen) scoring_time_interval_id.Set(window);

  // Must come before HUDLayout, which measures its texts in the font begun here.
  BeginText(HudTr("$$data/sans.ftli"), 16, 0);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glPushMatrix();
  glTranslatef(10, 8, 0);
  const std::vector<HUDText> texts = HUDLayout(window, flag);
  // The texts add onto the picture: a dark patch under each, in each of the two HUD passes, keeps them
  // readable over bright light.
  for (const HUDText& t : texts) DrawHUDTextBacking(t.text, t.x, t.y, kHUDTextBackingOpacity);
  // Drawn only after all the patches, so no patch darkens a neighbouring text.
  for (const HUDText& t : texts) {
    glPushMatrix();
    glTranslatef(t.x, t.y, 0);
    glColor3f(t.color.r, t.color.g, t.color.b);
    DrawText(t.text, true);
    glPopMatrix();
  }
  glPopMatrix();
  EndText();
}

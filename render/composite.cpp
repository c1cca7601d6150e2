/*
 * Puts the finished scene texture on the screen, adding it to what is already there.
 * ChooseComposite turns the stereo type and the eye into a tint, a filter and stripe parameters,
 * and CompositeScene hands these to one of two programs. Normally the picture is one quad; for a
 * dying player it is a strip with one pair of vertices per row edge, whose texture coordinates
 * come from DeathPictureLines. That function also advances the break-up state kept in the player's
 * ScreenEffects, so each call is one step of the animation.
 */
#include "render/composite.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "glhelper/gl/glmath.h"
#include "glhelper/gl/shaderprograms.h"
#include "render/stereotype.h"
#include "render/texparams.h"
#include "settings/settings.h"
#include "utils/mt19937.h"

namespace {

// The effect flags and break-up state as the death picture names them.
bool BreakUp(const ScreenEffects& e) {
  return e.effect_a;
}
bool Fade(const ScreenEffects& e) {
  return e.effect_b;
}
bool Collapse(const ScreenEffects& e) {
  return e.effect_c;
}

// Floor rounds down, so a negative step wraps round too: -0.01 gives 0.99.
float Frac(float x) {
  return x - std::floor(x);
}

// The program must be in use already, since glUniform writes to the current one.
void SetUniforms(GLuint program, const CompositeSetup& setup, float power) {
  glUniform1f(glGetUniformLocation(program, "power"), power);
  glUniform1f(glGetUniformLocation(program, "desaturate"), visual_desaturate.Get());
  glUniform1i(glGetUniformLocation(program, "tonemap_method"), visual_tonemap_method.Get());
  if (!setup.striped) return;
  glUniform2f(glGetUniformLocation(program, "stripe_scale"), setup.stripe_scale.x, setup.stripe_scale.y);
  glUniform2f(glGetUniformLocation(program, "texture_offset"), setup.texture_offset.x,
              setup.texture_offset.y);
  glUniform1f(glGetUniformLocation(program, "stripe_offset"), setup.stripe_offset);
}

}  // namespace

// The sign of pattern picks the eye: below 0 left, above 0 right. For stripes a period spans two
// pixels, so a height of 1080 gives a scale of 540, and the eyes' offsets lie half a period apart,
// 0.25 against 0.75 or 0.5 against 1. A pattern of 0 takes the left eye's offset in the striped
// types and stays untinted in anaglyph.
CompositeSetup ChooseComposite(int stereo_type, int pattern, int width, int height, float brightness,
                               const math3::Color<float>& left, const math3::Color<float>& right) {
  CompositeSetup s;
  s.color = math3::Color<float>(brightness, brightness, brightness);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float half = pattern > 0 ? 0.25f : 0.75f;
  switch (stereo_type) {
    case kStereoAnaglyph:
      if (pattern < 0) s.color = left * brightness;
      if (pattern > 0) s.color = right * brightness;
      return s;
    case kStereoHorizontalStripes:
      s.stripe_scale = {0, h / 2};
      s.texture_offset = {0, 0.5f / h};
      s.stripe_offset = half;
      break;
    case kStereoVerticalStripes:
      s.stripe_scale = {w / 2, 0};
      s.texture_offset = {0.5f / w, 0};
      s.stripe_offset = half;
      break;
    case kStereoCheckerboard:
      s.stripe_scale = {w / 2, h / 2};
      s.texture_offset = {0.5f / w, 0};
      s.stripe_offset = pattern > 0 ? 0.5f : 1.0f;
      break;
    default:
      return s;
  }
  s.striped = true;
  s.filter = GL_LINEAR;
  return s;
}

// The fade starts without a jump, as a timer of 1 gives 1 / gamma on both paths. At gamma 2 a
// timer of 0.5 gives 0.25, and from 0 down the exponent stays 0.
float CompositePower(bool fade, float death_timer, float gamma) {
  if (fade && death_timer <= 1) return std::max(death_timer, 0.0f) / gamma;
  return 1 / gamma;
}

int CollapseBandStart(int height, bool collapse, float death_timer) {
  // As the timer falls from 1 to 0 the start moves from row 0 to the middle: 1080 rows at 0.5 give
  // 270.
  return collapse ? static_cast<int>(height * 0.5 * (1 - death_timer)) : 0;
}

// Gives the picture row for each of the height + 1 row edges. Inside the band the rows advance one
// by one; above and below it the edge row repeats. A height of 8 with a start of 2 gives 2, 2, 2,
// 3, 4, 5, 6, 6, 6.
std::vector<int> DeathPictureRows(int height, int band_start) {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(height) + 1);
  int r = band_start;
  for (int y = 0; y <= height; ++y) {
    rows.push_back(r);
    if (y >= band_start && y < height - band_start) ++r;
  }
  return rows;
}

std::vector<DeathLine> DeathPictureLines(ScreenEffects& e, float health, float death_timer, int height,
                                         double seconds, const std::function<double()>& random01) {
  if (BreakUp(e)) {
    // The further health is below 0, the likelier a disturbance starts: 0.02 at health 0, about
    // 0.054 at -1. While the player has health left, none starts.
    e.level_1 = health > 0 ? 0 : static_cast<float>(0.02 * std::exp(-health));
    e.level_2 = health > 0 ? 0 : static_cast<float>(0.0001 * std::exp(-health));
    e.rate_1 = 0.9f;
    e.rate_2 = 0.2f;
  }
  const float roll_step =
      static_cast<float>(0.02 * std::sin(0.11 * seconds) + 0.01 * std::sin(0.7458 * seconds));
  const float jitter_step = static_cast<float>(0.01 * (1 + std::sin(10 * seconds)));

  e.phase_1 = e.running_1 ? Frac(e.phase_1 + roll_step) : 0;
  // The roll may start or stop only when the phase has just passed 0, where the picture is nearly
  // in place and no jump shows. With a step of 0.02, a phase of 0.99 wraps to 0.01 and qualifies.
  // While it is not running the phase is 0, so each frame with a step other than 0 has a chance to
  // start it.
  if (std::fabs(roll_step) > e.phase_1) {
    if (e.running_1) e.running_1 = random01() >= e.rate_1;
    if (!e.running_1) e.running_1 = random01() < e.level_1;
  }

  const std::vector<int> rows = DeathPictureRows(height, CollapseBandStart(height, Collapse(e), death_timer));
  std::vector<DeathLine> lines;
  lines.reserve(rows.size());
  for (int r : rows) {
    // The same scheme row by row: the sideways shift grows down the picture, and its state carries
    // over from the last row into the next call.
    e.phase_2 = e.running_2 ? Frac(e.phase_2 + jitter_step) : 0;
    if (std::fabs(jitter_step) > e.phase_2) {
      if (e.running_2 && random01() < e.rate_2) e.running_2 = false;
      if (!e.running_2) e.running_2 = random01() < e.level_2;
    }
    lines.push_back({e.phase_2, 1 - static_cast<float>(r) / static_cast<float>(height) + e.phase_1});
  }
  return lines;
}

void BindGlowTail(GLuint program, const GlowTail& tail, GLint wrap) {
  glUniform1i(glGetUniformLocation(program, "glow"), 1);
  glUniform2f(glGetUniformLocation(program, "glow_scale"), tail.scale.x, tail.scale.y);
  // Without a level the weight is 0, so the program can run with no glow texture bound.
  const math3::Color<float> weight = tail.level ? tail.weight : math3::Color<float>(0, 0, 0);
  glUniform3f(glGetUniformLocation(program, "glow_weight"), weight.r, weight.g, weight.b);
  glActiveTexture(GL_TEXTURE1);
  if (tail.level) {
    tail.level->BindTexture();
    SetTextureFilter(GL_LINEAR);
    SetTextureWrap(wrap);
  }
  // Unit 0 must be active again, because the caller binds the scene texture next.
  glActiveTexture(GL_TEXTURE0);
}

void UnbindGlowTail() {
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

bool CompositeAddsGlowTail() {
  // Both composite programs are required, since the stereo type decides which of them runs.
  return GetFragpowerShader()->IsOk() && GetFragpower2Shader()->IsOk() && GetGuiDrawShader()->IsOk();
}

void CompositeScene(TextureFramebuffer& level, const GlowTail& tail, int width, int height, int pattern,
                    int stereo_type, bool dying, Player* player) {
  const CompositeSetup setup =
      ChooseComposite(stereo_type, pattern, width, height, visual_global_brightness.Get(),
                      display_stereo_left_eye_color.Get(), display_stereo_right_eye_color.Get());
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_BLEND);
  // Adding lets the passes of two eyes build up one picture; the target must therefore be cleared
  // before the first.
  glBlendFunc(GL_ONE, GL_ONE);
  // The colour is set in every type, so leftovers of the passes before cannot tint the picture.
  glColor4f(setup.color.r, setup.color.g, setup.color.b, 1);

  const ProgramObject* program = setup.striped ? GetFragpower2Shader() : GetFragpowerShader();
  const bool fade = player && Fade(player->screen_effects);
  // Without a player the timer is far above 1, so neither the fade nor the collapse applies.
  const float death_timer = player ? player->death_timer : 1e30f;
  const bool wrapped = dying && player;
  // If the program did not build, the picture is still drawn by the fixed-function pipeline,
  // without gamma, stripes or glow.
  if (program->IsOk()) {
    glUseProgram(program->id);
    SetUniforms(program->id, setup, CompositePower(fade, death_timer, visual_gamma_correction.Get()));
    BindGlowTail(program->id, tail, wrapped ? GL_REPEAT : GL_CLAMP);
  }
  glActiveTexture(GL_TEXTURE0);
  level.BindTexture();
  SetTextureFilter(setup.filter);

  if (!wrapped) {
    SetTextureWrap(GL_CLAMP);
    glBegin(GL_QUADS);
    DrawTexturedQuad({0, 0}, {width - 0.00001, height - 0.00001}, {0, 1}, {1, 0});
    glEnd();
  } else {
    // The roll and the sideways shift push coordinates past 1; repeating brings the picture back
    // in on the opposite side.
    SetTextureWrap(GL_REPEAT);
    const std::vector<DeathLine> lines = DeathPictureLines(player->screen_effects, player->health,
                                                           death_timer, height, glfwGetTime(), Random01);
    glBegin(GL_QUAD_STRIP);
    for (size_t y = 0; y < lines.size(); ++y) {
      glTexCoord2f(lines[y].s, lines[y].t);
      glVertex2d(0, static_cast<double>(y));
      // One full texture width from the left edge, so a shifted row still shows the whole row,
      // wrapped round.
      glTexCoord2f(1 + lines[y].s, lines[y].t);
      glVertex2d(width, static_cast<double>(y));
    }
    glEnd();
  }

  UnbindGlowTail();
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

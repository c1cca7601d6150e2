// The last step of a camera pass: the scene level drawn onto the screen through tone mapping, in a
// stereo colour or pattern, and through the player's death effects.
#pragma once

#include <GL/glew.h>

#include <functional>
#include <vector>

#include "glhelper/gl/texture.h"
#include "utils/color.h"
#include "utils/vec.h"
#include "world/player.h"
#include "world/screeneffects.h"

// Program, colour, stripe uniforms and filter of the composite for one pass.
struct CompositeSetup {
  bool striped = false;
  math3::Color<float> color{1, 1, 1};
  math3::Vec2<float> stripe_scale{0, 0};
  math3::Vec2<float> texture_offset{0, 0};
  float stripe_offset = 0;
  GLint filter = GL_NEAREST;
};

// brightness scales every colour; left and right are the eyes' colours of the anaglyph type.
CompositeSetup ChooseComposite(int stereo_type, int pattern, int width, int height, float brightness,
                               const math3::Color<float>& left, const math3::Color<float>& right);

// The "power" uniform: 1 / gamma, or falling with the death timer while the fade runs.
float CompositePower(bool fade, float death_timer, float gamma);

// The first row of the band a collapsing picture keeps: 0 without collapse.
int CollapseBandStart(int height, bool collapse, float death_timer);

// The texture row of each screen row 0 .. height (inclusive) for a band starting at band_start: the
// rows outside the band repeat the row at its edge.
std::vector<int> DeathPictureRows(int height, int band_start);

// One line of the death picture: texture s at the left edge (1 + s at the right) and texture t.
struct DeathLine {
  float s;
  float t;
};

// The death picture's lines for screen rows 0 .. height, advancing the break-up state of the effects;
// random01 draws the numbers in [0, 1], seconds is the window clock.
std::vector<DeathLine> DeathPictureLines(ScreenEffects& effects, float health, float death_timer, int height,
                                         double seconds, const std::function<double()>& random01);

// The glow's last step, taken over by the composite so that it costs no pass over the whole view of its
// own: level 1 of the pyramid added onto level 0 with a weight, sampled as an upscale samples it
// (bilinear, texture coordinates times scale). Without a level there is nothing to add.
struct GlowTail {
  TextureFramebuffer* level = nullptr;
  math3::Vec2<float> scale{1, 1};
  math3::Color<float> weight{0, 0, 0};
};

// Binds the tail's level on texture unit 1 with the wrap given and sets the program's "glow",
// "glow_scale" and "glow_weight" (black without a level); unit 0 stays active. The program is in use.
void BindGlowTail(GLuint program, const GlowTail& tail, GLint wrap);
// Unbinds texture unit 1.
void UnbindGlowTail();

// Draws the level, with the glow's tail added, onto the screen coordinates (0, 0)-(width, height),
// origin top left, added onto what the screen holds.
void CompositeScene(TextureFramebuffer& level, const GlowTail& tail, int width, int height, int pattern,
                    int stereo_type, bool dying, Player* player);

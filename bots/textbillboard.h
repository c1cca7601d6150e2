// The text billboard: text placed in the world for a limited time, facing the eye or turned with the
// object, fading out at the end of its life, optionally with a HUD label.
#pragma once

#include <cstdint>
#include <string>

#include "glhelper/gl/shaders.h"
#include "utils/color.h"
#include "utils/vec.h"
#include "world/gameobject.h"

class TextBillboard : public RotatableObject {
  GAME_OBJECT_CLASS(TextBillboard)

  // Applies the table, then measures the text into text_render_size.
  bool SetDataMembers(LuaMachine* table) override;
  void Draw3D(ObjectView* drawer) override;
  void DrawHUD(ObjectView* drawer, bool flag) override;
  void Update(World* world, double dt) override;
  // Never collides.
  void AddToCollisionDetector(World*, CollisionDetector*) override {}

  // Faces the eye; when false the text turns with the object's orientation.
  bool align_to_view = true;
  // Anchor of the text block on the position, as fractions of its width and height.
  math3::Vec2<float> align{0.5f, 0.5f};
  // Seconds left to live.
  float lifetime = 20;
  // The last seconds of life, over which the text fades to black.
  float fadetime = 2;
  std::string text;
  // Empty: the built-in font.
  std::string font;
  int32_t font_size = 16;
  // World units per text pixel.
  float scale = 1;
  math3::Color<float> color{1, 1, 1};
  bool draw_HUD = false;
  // Uniforms of the letter program.
  float blur = 0.5f;
  float bias = 0.5f;
  // Width and height of the text in world units, measured when the members are set.
  math3::Vec2<float> text_render_size;
};

// The letters' program, built on the first call and kept until shut-down.
ProgramObject* GetAaLetterShader();

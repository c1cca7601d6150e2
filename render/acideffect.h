// The music-driven feedback background: two textures take turns in feedback steps that smear what
// the music (a Lua hook or built-in level bars) and expiring bullets paint into them; the newest two
// are drawn on a cube around the eye, behind the world.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "glhelper/gl/shaders.h"
#include "glhelper/gl/texture.h"
#include "utils/autopointers.h"
#include "utils/vec.h"

// The feedback steps one update runs, with the phase and the warm-up counter moved on: each warm-up
// update runs exactly one step; after it the phase falls by 1 / frameskip per update and a step runs
// whenever it reaches 0 or below, leaving it in (0, 1]. A frameskip below 1 counts as 1.
int FeedbackSteps(float& phase, int32_t& warm_up, int frameskip);

// Where a queued point lands in the feedback texture (clip coordinates): its direction projected
// from the two poles of the unit sphere, both centred on the corner (-1, -1). A point at the origin
// has the zero direction.
struct PointProjections {
  math3::Vec2<double> from_north;
  math3::Vec2<double> from_south;
};
PointProjections ProjectPoint(const math3::Vec3<float>& point);

class AcidEffect {
 public:
  // Builds the two textures of width x height texels and fills them with random triangles.
  AcidEffect(int width, int height);
  virtual ~AcidEffect() {}
  AcidEffect(const AcidEffect&) = delete;
  AcidEffect& operator=(const AcidEffect&) = delete;

  // One fixed game step; dt is not used. The caller saves the viewport and both matrices: this
  // leaves the last feedback framebuffer bound, the viewport at the texture size, both matrices at
  // identity and 2D texturing on. Throws GLException when a feedback framebuffer cannot be bound.
  void Update(double dt);
  // Draws the background with the caller's framebuffer, viewport and matrices.
  void Draw();
  // Queues a direction from the player, drawn and dropped by the next feedback step.
  void AddPoint(const math3::Vec3<float>& point) { points.push_back(point); }

  std::vector<math3::Vec3<float>> points;
  StrongPtr<TextureFramebuffer> textures[2];
  // The newest texture.
  uint8_t current = 0;
  // Feedback steps left until the next one is due.
  float phase = 0;
  // Texels the image drifts per feedback step, copied from the script every update.
  float offset_x = 0;
  float offset_y = 0;
  int32_t warm_up = 60;
  // Texel column of the next built-in level bar.
  int32_t bar_column = 0;

 private:
  void UpdateAudio();
  // Into the bound framebuffer: the script's drawing, or the built-in level bars.
  void DrawAudio();
  // Writes the other texture from the current one.
  void FeedbackStep();
  void DrawPoints();
};

// The program-wide effect of 1024 x 1024 texels, built on the first access and destroyed with the
// other program-wide objects.
AcidEffect* GetAcidEffect();

// Runs update (the effect's Update in a fixed step) with the viewport, the enabled capabilities and
// both matrices saved, and binds the screen's framebuffer after it. A GLException is logged and sets
// gl_failed; it ends that update only.
void RunFeedbackUpdate(const std::function<void()>& update);

// The programs of the feedback step and of the drawn background, built on the first call and kept
// until shut-down.
ProgramObject* GetZibShader();
ProgramObject* GetBackgroundZibShader();

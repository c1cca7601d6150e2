// What the game view drew while the game rests, kept to be shown again as long as nothing it was drawn
// from has changed.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <functional>

#include "glhelper/gl/texture.h"

// Everything a kept picture was drawn from that can change while the game rests.
struct RestKey {
  // Shared values, window input, the frames of the music and of the pause message's pulse, the
  // arena's changes (its build, uploaded points and placement) and the world.
  uint64_t values = 0;
  uint64_t window_events = 0;
  uint64_t music_frames = 0;
  uint64_t pulse_frames = 0;
  uint64_t arena_revision = 0;
  const void* world = nullptr;
  int width = 0;
  int height = 0;
  bool paused = false;
  int ui_pager = 0;
  // The camera of the view: the clip matrix of its last preparation.
  std::array<double, 16> clip{};

  bool operator==(const RestKey& o) const;
};

// A framebuffer and the size and format of the pixels kept from it.
struct FrameTarget {
  GLuint fbo = 0;
  int width = 0;
  int height = 0;
  int internal_format = 0;
  int components = 0;
  int type = 0;
};

// A copy of a framebuffer's colour, made and put back by framebuffer blits (exact, pixel for pixel).
class FrameCopy {
 public:
  // The picture is drawn from the shared values whose writes revision counts.
  explicit FrameCopy(const uint64_t& revision) : revision_(&revision) {}
  // With keep, puts back the pixels kept under key() and the revision when it holds them, then runs again
  // (what the frame does again over its kept picture, drawn over it; a false answer lets the copy go
  // after this frame).
  // Else draws, and with keep then keeps what the drawing left in target under key() with the revision
  // after the drawing (its own writes are part of the picture), unless the drawing answered false (its
  // picture would not show again) or changed the rest of key() (the growing arena): no later frame could
  // show that picture. Without keep it keeps nothing and key is not called. target is read at each use.
  void ShowOrDraw(bool keep, const std::function<RestKey()>& key, const std::function<FrameTarget()>& target,
                  const std::function<bool()>& draw, const std::function<bool()>& again = nullptr);
  // Keeps width x height pixels of framebuffer from (0 the window) under key and leaves from bound.
  // Keeps nothing when the copy cannot be made (no blits, no framebuffer of that format).
  void Store(GLuint from, int width, int height, int internal_format, int components, int type,
             const RestKey& key);
  // Puts the kept pixels back into framebuffer to and leaves it bound.
  void Restore(GLuint to) const;
  void Clear();
  bool Holds(const RestKey& key) const { return copy_ && key == key_; }

 private:
  const uint64_t* revision_;
  StrongPtr<TextureFramebuffer> copy_;
  RestKey key_;
};

// Keeps what a resting program spends on pictures that move by themselves (the visualizer with the
// music, the pulsing pause message) to a share of one core: such a picture is drawn again only once the
// wall time since the last one, times that share, covers the CPU time the last one took (taken at the
// first frame after it, so work of other threads in the long waits between pictures is not counted).
class RestBudget {
 public:
  explicit RestBudget(double share) : share_(share) {}
  // Times in microseconds: wall on a steady clock, cpu the process's CPU time.
  bool Allows(int64_t wall_us, int64_t cpu_us);
  // A moving picture is drawn now.
  void Spend(int64_t wall_us, int64_t cpu_us);
  // How long after wall_us the next moving picture is due; 0 while its cost is not known yet.
  double SecondsUntilAllowed(int64_t wall_us) const;
  // The next moving picture may be drawn at once.
  void Reset() { started_ = false; }

 private:
  double share_;
  bool started_ = false;
  bool measured_ = false;
  int64_t wall_ = 0;
  int64_t cpu_ = 0;
  int64_t cost_ = 0;
};

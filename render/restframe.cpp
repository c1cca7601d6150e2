/*
 * Shows a kept framebuffer copy while its key still matches, and otherwise draws and may keep the
 * result. ShowOrDraw compares keys through Holds, then goes either to Restore or to the drawing
 * and Store, which both copy pixels through Blit. RestBudget separately paces redraws: Spend notes
 * both clocks at a draw, and the next Allows turns the CPU clock into that draw's cost.
 */
#include "render/restframe.h"

#include <algorithm>

#include "glhelper/gl/glerror.h"

namespace {

void Blit(GLuint from, GLuint to, int width, int height) {
  // glBlitFramebuffer obeys the scissor test, so a scissor left on would cut the copy; the push
  // and pop give the caller's state back.
  glPushAttrib(GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glPopAttrib();
}

RestKey WithValues(RestKey key, uint64_t values) {
  key.values = values;
  return key;
}

}  // namespace

bool RestKey::operator==(const RestKey& o) const {
  return values == o.values && window_events == o.window_events && music_frames == o.music_frames &&
         pulse_frames == o.pulse_frames && arena_revision == o.arena_revision && world == o.world &&
         width == o.width && height == o.height && paused == o.paused && ui_pager == o.ui_pager &&
         clip == o.clip;
}

void FrameCopy::ShowOrDraw(bool keep, const std::function<RestKey()>& key,
                           const std::function<FrameTarget()>& target, const std::function<bool()>& draw,
                           const std::function<bool()>& again) {
  if (!keep) {
    draw();
    Clear();
    return;
  }
  const RestKey before = WithValues(key(), *revision_);
  if (Holds(before)) {
    Restore(target().fbo);
    if (again && !again()) Clear();
    return;
  }
  const bool keepable = draw();
  // The second key gets the old revision, so the drawing's own writes to shared values don't count
  // as a change, while a difference in another field does.
  if (!keepable || !(WithValues(key(), before.values) == before)) {
    Clear();
    return;
  }
  const RestKey after = WithValues(before, *revision_);
  const FrameTarget to = target();
  Store(to.fbo, to.width, to.height, to.internal_format, to.components, to.type, after);
}

void FrameCopy::Store(GLuint from, int width, int height, int internal_format, int components, int type,
                      const RestKey& key) {
  if (!glBlitFramebuffer || width < 1 || height < 1) {
    Clear();
    return;
  }
  try {
    if (!copy_ || copy_->width != width || copy_->height != height)
      copy_ = StrongPtr<TextureFramebuffer>(
          new TextureFramebuffer(width, height, false, internal_format, components, type));
    Blit(from, copy_->fbo, width, height);
    key_ = key;
  } catch (const GLException&) {
    copy_ = StrongPtr<TextureFramebuffer>();
  }
  // Blit left the copy bound for drawing, so from is bound again for whatever draws next, also
  // after a failure.
  glBindFramebuffer(GL_FRAMEBUFFER, from);
}

void FrameCopy::Restore(GLuint to) const {
  Blit(copy_->fbo, to, copy_->width, copy_->height);
  glBindFramebuffer(GL_FRAMEBUFFER, to);
}

void FrameCopy::Clear() {
  copy_ = StrongPtr<TextureFramebuffer>();
}

bool RestBudget::Allows(int64_t wall_us, int64_t cpu_us) {
  if (!started_) return true;
  if (!measured_) {
    cost_ = cpu_us - cpu_;
    measured_ = true;
  }
  // With a share of 0.05, a picture that cost 2000 us may be drawn again 40000 us after the last
  // one.
  return static_cast<double>(wall_us - wall_) * share_ >= static_cast<double>(cost_);
}

void RestBudget::Spend(int64_t wall_us, int64_t cpu_us) {
  started_ = true;
  measured_ = false;
  wall_ = wall_us;
  cpu_ = cpu_us;
}

double RestBudget::SecondsUntilAllowed(int64_t wall_us) const {
  if (!started_ || !measured_) return 0;
  const double due = static_cast<double>(wall_) + static_cast<double>(cost_) / share_;
  return std::max(0.0, (due - static_cast<double>(wall_us)) * 1e-6);
}

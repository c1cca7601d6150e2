#include "glhelper/window/framepacer.h"

int64_t FramePacer::WaitAfterSwap(int64_t now, int64_t swap_us, int64_t period_us, bool vsync_wanted) {
  if (!vsync_wanted || period_us <= 0 || swap_us * 4 >= period_us) {
    next_end_ = 0;
    return 0;
  }
  // With period 16000 and next_end_ 48000, now 45000 waits 3000 and now 50000 waits 0; both leave
  // 64000.
  if (next_end_ == 0 || now >= next_end_ + period_us) next_end_ = now;
  const int64_t wait = next_end_ > now ? next_end_ - now : 0;
  next_end_ += period_us;
  return wait;
}

// Frame pacing without a working vertical sync: frames end no faster than the display refreshes.
#pragma once

#include <cstdint>

class FramePacer {
 public:
  // How long to wait after a buffer swap that ended at now (microseconds on any steady clock) and took
  // swap_us, so that frames end at most once per refresh period. A swap that took a quarter of the
  // period or more was held for the retrace: the driver paces, and nothing is waited. Without vsync
  // wanted (an arbitrary frame rate) nothing is waited either. A frame that ends late shortens the next
  // wait, so the rate holds on average; one more than a period late starts the count afresh.
  int64_t WaitAfterSwap(int64_t now, int64_t swap_us, int64_t period_us, bool vsync_wanted);

 private:
  // When the next frame may end at the earliest; 0 when no frame is being paced.
  int64_t next_end_ = 0;
};

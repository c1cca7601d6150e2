// The built program's window seen from outside, as the X server shows it: found by the program's process
// id, its pixels read back.
#pragma once

#include <sys/types.h>

#include <vector>

namespace shelltest {

// The first mapped window of the process, waiting for it; 0 when none shows.
unsigned long WindowOf(pid_t pid);

// A window's pixels as the X server holds them, 8-bit RGB, top row first.
struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  // The largest channel of the pixel at (x, y).
  int Brightest(int x, int y) const;
};

// Reads the window's pixels on the display of DISPLAY; empty when it cannot be read.
WindowPixels ReadWindow(unsigned long window);

}  // namespace shelltest

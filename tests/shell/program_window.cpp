/*
 * Finds the window of a process through an external search command and copies a window's pixels
 * out of the X server. The id that WindowOf parses is the kind ReadWindow takes. ReadWindow opens
 * a display connection for the one read and closes it again, so Brightest works on the copy alone.
 */
#include "tests/shell/program_window.h"

// Xlib after the declarations above: its macros clash with common names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/support/find_window.h"

namespace shelltest {

unsigned long WindowOf(pid_t pid) {
  const std::string command = testsupport::FindWindow("--pid " + std::to_string(pid));
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  unsigned long id = 0;
  // A search that prints no number ends as 0, like a pipe that did not open.
  if (std::fscanf(pipe, "%lu", &id) != 1) id = 0;
  pclose(pipe);
  return id;
}

int WindowPixels::Brightest(int x, int y) const {
  // Rows follow each other without padding: at width 4, pixel (1, 2) starts at byte 3 * (2 * 4 +
  // 1) = 27. The caller keeps x and y inside the image.
  const unsigned char* p = rgb.data() + 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + x);
  return std::max({p[0], p[1], p[2]});
}

WindowPixels ReadWindow(unsigned long window) {
  WindowPixels pixels;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return pixels;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes)) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image) {
      pixels.width = attributes.width;
      pixels.height = attributes.height;
      pixels.rgb.reserve(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 3);
      for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
          const unsigned long pixel = XGetPixel(image, x, y);
          // The shifts suit masks of 0xff0000, 0xff00 and 0xff: pixel 0x102030 gives 16, 32, 48.
          pixels.rgb.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> 16));
          pixels.rgb.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> 8));
          pixels.rgb.push_back(static_cast<unsigned char>(pixel & image->blue_mask));
        }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return pixels;
}

}  // namespace shelltest

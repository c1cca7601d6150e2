// The desktop's video mode: read once after the window context is made, shown by the Display page.
#pragma once

struct DesktopMode {
  int width = 0;
  int height = 0;
};
extern DesktopMode desktop_mode;

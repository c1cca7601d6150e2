/*
 * Passes pointer capture and release on to the GLFW layer, sets the window's icon through Xlib and
 * Xpm directly, and wraps a few small system services. The one piece of state is the hook that
 * HideCursor runs.
 */
#include "glhelper/window/oshelpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "glhelper/window/glfw27.h"
#include "utils/log.h"
// Xlib last: its macros clash with names declared above.
// clang-format off
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xutil.h>
#include <X11/xpm.h>
// clang-format on

#include "glhelper/window/windowicon.xpm"

namespace {

const char kBuildNumber[] = "133";

// Null until a hook is registered; registering null removes it again, as HideCursor tests it
// before the call.
void (*gCursorCaptureHook)() = nullptr;

}  // namespace

void SetCursorCaptureHook(void (*hook)()) {
  gCursorCaptureHook = hook;
}

void ShowCursor() {
  VLOG("ShowCursor()");
  glfw27::EnableMouseCursor();
}

void HideCursor() {
  if (gCursorCaptureHook) gCursorCaptureHook();
  VLOG("HideCursor()");
  glfw27::DisableMouseCursor();
}

void SetWindowIcon() {
  GLFWwindow* glfw_window = glfw27::Window();
  if (!glfw_window) {
    utils::ErrLine("SetWindowIcon: no window is open");
    return;
  }
  Display* display = glfwGetX11Display();
  ::Window window = glfwGetX11Window(glfw_window);
  XWMHints* hints = XAllocWMHints();
  if (!hints) {
    utils::ErrLine("SetWindowIcon: out of memory");
    return;
  }
  hints->flags = IconPixmapHint;
  int status = XpmCreatePixmapFromData(display, window, const_cast<char**>(window_icon_xpm),
                                       &hints->icon_pixmap, nullptr, nullptr);
  if (status == XpmSuccess) {
    // The hints carry only the id of the pixmap, which stays on the server for whoever draws the
    // icon, so it is not freed here.
    XSetWMHints(display, window, hints);
  } else {
    utils::ErrLine(std::string("SetWindowIcon: ") + XpmGetErrorString(status));
  }
  // Xlib copies the hints.
  XFree(hints);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a directory counts as one.
  if (stat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode);
}

int Execv(const char* path, char* const argv[]) {
  return execv(path, argv);
}

long GetBuildNumber() {
  return std::strtol(kBuildNumber, nullptr, 10);
}

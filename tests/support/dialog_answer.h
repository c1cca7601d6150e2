// A player answering a desktop dialog with xdotool, while the dialog's own loop runs on the test's
// thread.
#pragma once

#ifndef GLFW_INCLUDE_NONE
#define GLFW_INCLUDE_NONE
#endif
#include <GLFW/glfw3.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "glhelper/window/glfw27.h"
#include "tests/support/find_window.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

// Call before the first window opens. Typed keys go to the focused window: a display of its own,
// where no other test's window opens, living as long as the program (the window and GTK stay
// connected to it, so a later call, as a repeated suite makes, keeps it). The file chooser keeps its
// recently-used list below HOME and warns when the folder is missing: HOME becomes a folder of the
// program's own.
inline void StartDialogDesktop() {
  static const bool started = [] {
    new PrivateDisplay();
    static TempDir home;
    mkdir(home.File(".local").c_str(), 0755);
    mkdir(home.File(".local/share").c_str(), 0755);
    setenv("HOME", home.Path().c_str(), 1);
    return true;
  }();
  (void)started;
}

// Runs a shell command on a thread of its own, keeping what it writes (its standard error too): the
// test's own streams may be captured meanwhile, where the command's errors would be lost.
class Player {
 public:
  explicit Player(const std::string& command)
      : thread_([this, command] {
          FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
          if (!pipe) return;
          char buffer[4096];
          for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output_.append(buffer, n);
          status_ = pclose(pipe);
        }) {}
  // The command's exit status, once it has ended.
  int Wait() {
    thread_.join();
    return status_;
  }
  // What the command wrote, once it has ended.
  const std::string& Output() const { return output_; }

 private:
  int status_ = -1;
  std::string output_;
  std::thread thread_;
};

// The command that waits for the dialog by its title, focuses it, then sends the keys; it gives up
// after a minute (a loaded machine takes long to open the dialog).
inline std::string AnswerDialog(const std::string& title, const std::string& keys) {
  return "{ " + FocusWindow("--name '^" + title + "$'") + " && " + keys + "; }";
}

// Ends a dialog nobody answers within the time by closing the game window, so the test fails rather
// than hangs; while it lives.
class DialogWatchdog {
 public:
  explicit DialogWatchdog(unsigned seconds) : seconds_(seconds) {
    source_ = g_timeout_add(seconds * 1000, &DialogWatchdog::Fire, this);
  }
  ~DialogWatchdog() {
    if (!fired_) g_source_remove(source_);
    glfwSetWindowShouldClose(glfw27::Window(), GLFW_FALSE);
  }
  DialogWatchdog(const DialogWatchdog&) = delete;
  DialogWatchdog& operator=(const DialogWatchdog&) = delete;

 private:
  static gboolean Fire(gpointer data) {
    auto* self = static_cast<DialogWatchdog*>(data);
    self->fired_ = true;
    ADD_FAILURE() << "a dialog was still open after " << self->seconds_ << " seconds";
    glfwSetWindowShouldClose(glfw27::Window(), GLFW_TRUE);
    return FALSE;
  }

  unsigned seconds_;
  guint source_ = 0;
  bool fired_ = false;
};

}  // namespace testsupport

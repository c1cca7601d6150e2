// A player answering a desktop dialog with xdotool, while the dialog's own loop runs on the test's
// thread.
#pragma once

#include <cstdlib>
#include <string>
#include <thread>

namespace testsupport {

// Runs a shell command on a thread of its own.
class Player {
 public:
  explicit Player(const std::string& command)
      : thread_([this, command] { status_ = std::system(command.c_str()); }) {}
  // The command's exit status, once it has ended.
  int Wait() {
    thread_.join();
    return status_;
  }

 private:
  int status_ = -1;
  std::thread thread_;
};

// The command that waits for the dialog by its title, focuses it, then sends the keys; it gives up
// after a minute (a loaded machine takes long to open the dialog).
inline std::string AnswerDialog(const std::string& title, const std::string& keys) {
  return "id=$(timeout 60 xdotool search --sync --name '^" + title +
         "$' | head -n 1) && [ -n \"$id\" ] && timeout 20 xdotool windowfocus --sync \"$id\" && " + keys;
}

}  // namespace testsupport

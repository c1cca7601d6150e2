// An X server of the test's own (Xvfb), for tests that move the keyboard focus: on the display the
// whole suite shares, the windows other tests open take the focus away, and typed keys go astray.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

// Starts Xvfb on a free display number and points DISPLAY at it while it lives; start it before the
// first window opens. Fails the running test when Xvfb does not come up within 20 seconds. The server
// also ends when the test program does.
class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // ":<number>", empty when the server did not start.
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string saved_;
  bool had_display_ = false;
};

}  // namespace testsupport

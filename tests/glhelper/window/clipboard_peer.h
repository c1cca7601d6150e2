// For tests of the CLIPBOARD selection: a private X server, as test processes running side by side under
// one server would take the selection from each other, and xclip as another program on it. Include it in
// one test file of a program only.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

// Starts "Xvfb -displayfd" before the first test and points DISPLAY at it. The server is told to end
// when this process ends, so it never outlives the tests; it does not reset when its last client leaves,
// which would refuse the next connection for a while.
class PrivateDisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) RunServer(fds, parent);
    close(fds[1]);
    const std::string number = ReadLine(fds[0]);
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }

 private:
  [[noreturn]] static void RunServer(const int fds[2], pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }

  // The display number Xvfb writes once it accepts connections.
  static std::string ReadLine(int fd) {
    std::string line;
    pollfd p = {fd, POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 30000) > 0 && read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
};

inline ::testing::Environment* const kPrivateDisplay =
    ::testing::AddGlobalTestEnvironment(new PrivateDisplay());

// What a shell command writes to its standard output.
inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// What another program pastes from the clipboard, asking for one target.
inline std::string XclipOut(const std::string& target = "UTF8_STRING") {
  return Shell("timeout 10 xclip -o -selection clipboard -target " + target + " 2>/dev/null");
}

// Another program copies; it stays behind as the owner until the selection is taken from it.
inline void XclipIn(const std::string& text, const std::string& target = "UTF8_STRING") {
  FILE* pipe = popen(("xclip -i -selection clipboard -target " + target + " >/dev/null 2>&1").c_str(), "w");
  if (!pipe) return;
  fwrite(text.data(), 1, text.size(), pipe);
  pclose(pipe);
}

}  // namespace testsupport

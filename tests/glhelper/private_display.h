// A private X server for tests that take the CLIPBOARD selection: test processes running side by side
// under one server would take it from each other. Include it in one test file of a program only.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace testsupport {

// Starts "Xvfb -displayfd" before the first test and points DISPLAY at it. The server is told to end
// when this process ends, so it never outlives the tests and never goes away under them.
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
           static_cast<char*>(nullptr));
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

}  // namespace testsupport
